// Wiring of the bridges and services that start-up hands to the shell.
#pragma once

#include <filesystem>

#include "application.h"
#include "commands.h"
#include "task_pool.h"

namespace varno {

// The SQL, key-value store and file bridges of the pages.
void register_host_bridges(shell::command_table& table, const std::filesystem::path& app_data);
// Folders the page's file operations and the asset protocol may reach.
void configure_file_scope(shell::app_config& config, const std::filesystem::path& app_data);
// The update check in the background, now and on the page event "updater://check".
void start_update_check(shell::application& app, shell::task_pool& pool);

}  // namespace varno
