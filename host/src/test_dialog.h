// Test build only: open and save dialogs answered from a file instead of being shown.
#pragma once

#include <functional>
#include <optional>

#include "bridge/commands.h"

namespace varno {

// When $VARNO_TEST_DIALOG_ANSWERS names a file holding a JSON array, each dialog takes (and
// removes) its first element as the answer: a path, a list of paths, or null for a cancel. With
// no such variable, file or element, the dialog is shown as usual. Window thread. The same
// answers serve the test host's dialogs (varno-bridge-server).
std::function<std::optional<shell::json>(const shell::json& args)> test_dialog_answers();

}  // namespace varno
