// The host's own commands and the log bridge, registered into the command table.
#pragma once

#include "commands.h"
#include "task_pool.h"
#include "window.h"

namespace varno {

#include <memory>

void register_own_commands(shell::command_table& table, std::shared_ptr<window_ops> windows, shell::task_pool& pool);
void register_log_bridge(shell::command_table& table);

}  // namespace varno
