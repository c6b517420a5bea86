// The host's own commands and the log bridge, registered into the command table.
#pragma once

#include <memory>
#include <string>

#include "bridge/commands.h"
#include "bridge/task_pool.h"
#include "data/fs_bridge.h"
#include "window.h"

namespace varno {

// Every path argument must lie inside `scope` (the file commands' folders and the paths picked in a
// dialog). The archive commands run one at a time on a worker of their own, off the window thread.
void register_own_commands(shell::command_table& table, const std::shared_ptr<window_ops>& windows,
                           shell::task_pool& pool, const shell::fs_scope& scope);
void register_log_bridge(shell::command_table& table);

}  // namespace varno
