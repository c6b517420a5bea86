#include "wiring.h"

namespace varno {

void register_host_bridges(shell::command_table&, const std::filesystem::path&) {}

void configure_file_scope(shell::app_config&, const std::filesystem::path&) {}

void start_update_check(shell::application&, shell::task_pool&) {}

}  // namespace varno
