// Backup export and import as host jobs (jobs.h): everything that writes (the job folder, the file
// copies and moves, the one transaction of rows, the archive, the last-backup date, the clean-up)
// happens here, from a plan the page hands over, so that a reload or a crash of the web process
// cannot split it. The page keeps what only reads: it collects the export's record, and it checks
// the unpacked archive against the database and answers the import's plan.
//
// Export: start_export(plan) → phases "list" (each file checked), "pack" (straight from the content
// files); ends with the archive at the chosen path, or with none there (the archive is written
// beside it and renamed into place when whole; a start after a kill removes that temporary file).
// Import: start_import(archive) → "unpack" → "check" (waits for a page: when_checkable, then
// apply_import or refuse_import) → "move" → "rows" → ended. Until the rows commit, a failure undoes
// every moved file; a journal in the job folder lets recover() do the same after the host died.
//
// One backup job at a time; all steps run on one worker thread of their own. Any thread may call.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/commands.h"
#include "bridge/jobs.h"
#include "bridge/task_pool.h"
#include "data/fs_bridge.h"
#include "data/sql_bridge.h"
#include "data/store_bridge.h"

namespace varno {

struct zip_item;

struct backup_job_settings {
  std::filesystem::path app_data;
  std::filesystem::path base;  // where export jobs keep their folder: Documents on Windows, else app_data
  std::string database = "sqlite:varno.db";
  std::chrono::milliseconds step_delay{0};  // test builds only: each step of a job waits this long
};

// Parent folder of every job's private folder, in app_data (import) and in the base folder (export).
inline constexpr const char* jobs_folder_name = ".varno-jobs";
inline constexpr const char* import_journal_name = "journal.json";

class backup_jobs {
 public:
  backup_jobs(backup_job_settings settings, std::shared_ptr<shell::job_registry> registry,
              std::shared_ptr<shell::sql_bridge> sql, std::shared_ptr<shell::store_bridge> store,
              shell::fs_scope scope);
  ~backup_jobs();

  // Undoes what jobs of an earlier run of the host left behind (moved files whose rows never
  // committed, job folders). Queued before any job; call once at start.
  void recover();

  // plan: {outputPath, record: the text of backup.json, files: [{from: absolute path in the content
  // folder, to: the stored path}], stamp?: {store: store file, key}} → the job id. Read once, here: a
  // plan that is not even {outputPath, record, files} is refused; a fault in its files fails the job.
  shell::result<std::string> start_export(const shell::json& plan);
  // → the job id; the archive is unpacked into the job's folder.
  shell::result<std::string> start_import(const std::string& archive);
  // Calls back once the import `id` waits for its plan, with {folder: the unpacked archive, files:
  // every file in it as parts below the folder, taken: those parts below its "backup" folder whose
  // place in the data folder holds something already}; with an error when it is unknown or past that
  // point. An archive that unpacked to a link or a special file ends the job instead.
  void when_checkable(const std::string& id, std::function<void(shell::result<shell::json>)> done);
  // plan: {statements: [{query, values}], files: [{table, id, parts: [...]}], detail?: {...}}; parts
  // are the file's path under the data folder and under the archive's "backup" folder. Accepted once;
  // read once, here, like the export's plan.
  shell::status apply_import(const std::string& id, const shell::json& plan);
  // The page found the archive unfit: the job ends with `why`, nothing written.
  shell::status refuse_import(const std::string& id, const std::string& why);

 private:
  struct export_plan;
  struct import_plan;
  struct file_move;
  struct import_state {
    std::filesystem::path folder;
    bool checkable = false;
    bool applied = false;
    // The unpacked archive's files, as parts below its folder; listed once the unpack has ended.
    std::vector<std::vector<std::string>> files;
    std::vector<std::function<void(shell::result<shell::json>)>> waiters;
  };
  void pace() const;

  void run_export(const std::string& id, const export_plan& plan);
  shell::result<std::vector<zip_item>> list_export_files(const std::string& id, const export_plan& plan,
                                                         const std::filesystem::path& record);
  shell::status pack_export(const std::string& id, const std::vector<zip_item>& entries,
                            const std::filesystem::path& output, const std::filesystem::path& folder);
  shell::status stamp_backup_date(const export_plan& plan);

  void run_unpack(const std::string& id, const std::string& archive);
  shell::json checkable_answer(const std::filesystem::path& folder,
                               const std::vector<std::vector<std::string>>& files) const;
  void run_import(const std::string& id, const import_plan& plan);
  shell::status move_files(const std::string& id, const std::vector<file_move>& moves,
                           std::vector<std::filesystem::path>& moved);
  shell::status write_rows(const std::string& id, const shell::json& statements);
  void end_import(const std::string& id, const shell::status& outcome, const shell::json& detail = {});

  shell::result<bool> row_exists(const std::string& table, const std::string& id);
  void recover_folder(const std::filesystem::path& folder);

  backup_job_settings m_settings;
  std::shared_ptr<shell::job_registry> m_registry;
  std::shared_ptr<shell::sql_bridge> m_sql;
  std::shared_ptr<shell::store_bridge> m_store;
  shell::fs_scope m_scope;
  std::mutex m_mutex;
  std::map<std::string, import_state> m_imports;
  // Last: destroyed first, it waits for the step in progress while everything it uses is still there.
  shell::serial_queue m_worker;
};

// "plugin:backup|export" {plan} → job id; "plugin:backup|import" {archive} → job id;
// "plugin:backup|import_folder" {id} → {folder, files, taken} once the import waits for its plan;
// "plugin:backup|import_plan" {id, plan} → null; "plugin:backup|import_refused" {id, error} → null.
void register_backup_commands(shell::command_table& table, const std::shared_ptr<backup_jobs>& jobs);

}  // namespace varno
