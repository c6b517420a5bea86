#include "registration.h"

#include "config.h"
#include "data/sql_bridge.h"
#include "data/store_bridge.h"
#include "migrations.h"

namespace varno {

shell::result<host_bridges> register_commands(shell::command_table& table, const host_setup& setup) {
  shell::register_sql_bridge(
      table, std::make_shared<shell::sql_bridge>(setup.app_data, app_migrations(), app_open_statements()));
  register_log_bridge(table);
  shell::register_store_bridge(table, std::make_shared<shell::store_bridge>(setup.app_data));
  register_own_commands(table, setup.windows, setup.pool, setup.files, setup.send_event);

  shell::register_fs_bridge(table, setup.files);
  shell::register_shell_modules(table, setup.desktop, app_version);
  auto recorder = std::make_shared<shell::recorder_service>(recorder_settings_for(setup.app_data, setup.test_sound));
  shell::register_recorder_bridge(table, recorder);

  if (auto unique = table.check_unique(); !unique) return shell::fail(unique.error_text());
  return host_bridges{recorder};
}

}  // namespace varno
