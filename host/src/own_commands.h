// The host's own commands and the log bridge, registered into the command table.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bridge/commands.h"
#include "bridge/task_pool.h"
#include "data/fs_bridge.h"
#include "window.h"

namespace varno {

// Sends an event to the page of one window (by label). Any thread.
using page_event_fn =
    std::function<void(const std::string& window, const std::string& event, const shell::json& payload)>;

// Event of a running archive job, to the page that started it:
// {"job": "zip" | "unzip", "done": files done, "total": files in all}, at most every 100 ms and at the end.
inline constexpr const char* archive_progress_event = "archive://progress";

// Every path argument must lie inside `scope` (the file commands' folders and the paths picked in a
// dialog). The archive commands run one at a time on a worker of their own, off the window thread.
void register_own_commands(shell::command_table& table, const std::shared_ptr<window_ops>& windows,
                           shell::task_pool& pool, const shell::fs_scope& scope, const page_event_fn& send_event);
void register_log_bridge(shell::command_table& table);

}  // namespace varno
