// Test build only: open and save dialogs answered from a file instead of being shown.
#pragma once

#include <functional>
#include <optional>

#include "bridge/commands.h"
#include "wiring.h"

namespace varno {

// When $VARNO_TEST_DIALOG_ANSWERS names a file holding a JSON array, each dialog takes (and
// removes) its first element as the answer: a path, a list of paths, or null for a cancel. With
// no such variable, file or element, the dialog is shown as usual. Window thread. The same
// answers serve the test host's dialogs (varno-bridge-server).
std::function<std::optional<shell::json>(const shell::json& args)> test_dialog_answers();

// The update check of the test build: the offer takes a true or false first element of the same
// file as its answer; $VARNO_TEST_UPDATE_ENDPOINT, when set, replaces the shipped endpoint and may
// be plain HTTP on 127.0.0.1.
update_overrides test_update_overrides();

}  // namespace varno
