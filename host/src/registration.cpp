#include "registration.h"

#include "backup_jobs.h"
#include "config.h"
#include "content_writes.h"
#include "data/sql_bridge.h"
#include "data/store_bridge.h"
#include "migrations.h"
#include "pdf_pages.h"
#include "recordings_recovery.h"

namespace varno {

namespace {
// The backup's base folder: Documents on Windows, the application data folder elsewhere.
std::filesystem::path backup_base_folder(const host_setup& setup) {
#ifdef _WIN32
  return setup.files.documents();
#else
  return setup.app_data;
#endif
}
}  // namespace

shell::result<host_bridges> register_commands(shell::command_table& table, const host_setup& setup) {
  auto sql = std::make_shared<shell::sql_bridge>(setup.app_data, app_migrations(), app_open_statements());
  auto store = std::make_shared<shell::store_bridge>(setup.app_data);
  store->set_recovery(recordings_store_file, [app_data = setup.app_data](std::string_view damaged) {
    return recover_recordings(app_data, damaged);
  });
  shell::register_sql_bridge(table, sql);
  register_log_bridge(table);
  shell::register_store_bridge(table, store);
  register_own_commands(table, setup.windows, setup.pool, setup.files);
  // The page-tree reads take long on a large file: a lane of their own, so that the file commands
  // on the shared pool never wait behind them.
  register_pdf_commands(table, setup.files, shell::run_on(std::make_shared<shell::task_pool>(2)));

  // What a killed run was writing is dealt with before any page can write again.
  auto journal =
      std::make_shared<shell::write_journal>(setup.app_data / write_journal_name, setup.app_data / "content");
  recover_interrupted_writes(*journal, *sql, "sqlite:varno.db", setup.app_data);
  shell::fs_scope files = setup.files;
  files.journal_writes(journal);
  shell::register_fs_bridge(table, files, shell::run_on(setup.pool));
  shell::register_shell_modules(table, setup.desktop, app_version);
  auto recorder = std::make_shared<shell::recorder_service>(recorder_settings_for(setup.app_data, setup.test_sound));
  shell::register_recorder_bridge(table, recorder);

  auto jobs = std::make_shared<shell::job_registry>();
  shell::register_job_commands(table, jobs);
  recorder->set_jobs(jobs);
  backup_job_settings backup{
      .app_data = setup.app_data, .base = backup_base_folder(setup), .step_delay = setup.job_step_delay};
  auto backups = std::make_shared<backup_jobs>(backup, jobs, sql, store, setup.files);
  register_backup_commands(table, backups);
  backups->recover();

  if (auto unique = table.check_unique(); !unique) return shell::fail(unique.error_text());
  return host_bridges{recorder, jobs};
}

}  // namespace varno
