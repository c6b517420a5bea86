// The job registry, and the backup jobs that write from a page's plan: real files, real SQLite with
// the app's schema, the host's own ZIP writer and reader.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "backup_jobs.h"
#include "bridge/jobs.h"
#include "content_writes.h"
#include "migrations.h"
#include "test_support.h"
#include "unzip.h"

namespace fs = std::filesystem;
using namespace varno;
using shell::job_registry;
using shell::job_state;
using shell::json;
using test::make_deep_tree;
using test::open_file_limit;
using test::read_text;
using test::temp_dir;
using test::write_text;

namespace {

// Keeps the events a registry tells, in order. The mutex lets the sink be called on one thread
// while another reads the summary.
struct heard {
  std::mutex mutex;
  std::vector<std::pair<std::string, json>> events;
  void operator()(const std::string& e, const json& p) {
    std::lock_guard lock(mutex);
    events.emplace_back(e, p);
  }
  std::vector<std::string> summary() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& [e, p] : events)
      out.push_back(e + " " + p["phase"].get<std::string>() + " " + std::to_string(p["done"].get<int>()) + "/" +
                    std::to_string(p["total"].get<int>()) + " " + p["state"].get<std::string>());
    return out;
  }
};

}  // namespace

// Eight calls on one job lead to four events: progress is throttled, while a new phase, a full
// count and the end are told at once.
TEST(JobRegistry, TellsStartPhasesProgressAndTheEndOnce) {
  job_registry jobs;
  auto events = std::make_shared<heard>();
  // The lambda holds its own shared_ptr, so the recorder lives as long as the registry may call
  // it.
  jobs.set_event_sink([events](const std::string& e, const json& p) { (*events)(e, p); });
  auto id = jobs.start("export", "copy", "backup").value();
  jobs.update(id, "copy", 1, 3);  // within 100 ms of the start: not told
  jobs.update(id, "copy", 3, 3);  // done reaches total: told
  jobs.update(id, "pack", 0, 2);  // a new phase: told
  jobs.set_detail(id, {{"outputPath", "/x.bvx"}});
  jobs.finish(id, shell::fail("disk full"));
  // A default result means success; coming second, it must not turn the failure into one.
  jobs.finish(id, {});  // once only
  jobs.update(id, "copy", 1, 1);
  // The first line is the start itself, with 0/0 because no total is known yet. Neither set_detail
  // nor the update after the end adds a line.
  EXPECT_EQ(events->summary(), (std::vector<std::string>{
                                   "jobs://changed copy 0/0 running",
                                   "jobs://changed copy 3/3 running",
                                   "jobs://changed pack 0/2 running",
                                   "jobs://ended pack 0/2 failed",
                               }));
  auto ended = jobs.find(id).value();
  EXPECT_EQ(ended.error, "disk full");
  EXPECT_EQ(ended.detail["outputPath"], "/x.bvx");
  // Equal times are allowed, since the job may start and end within one tick of the clock.
  EXPECT_GE(ended.ended_at, ended.started_at);
}

// Follows one job from running to ended to taken, with a second group beside it, and then checks
// the limit on outcomes that nobody collects.
TEST(JobRegistry, OneJobPerGroupAndOutcomesKeptUntilTaken) {
  job_registry jobs;
  auto a = jobs.start("import", "unpack", "backup").value();
  EXPECT_FALSE(jobs.start("export", "copy", "backup").ok());
  auto rec = jobs.start("recording", "recording", "recorder").value();  // another group runs beside it
  EXPECT_FALSE(jobs.take(a));                                           // running: nothing to take
  jobs.finish(a, {});
  auto b = jobs.start("export", "copy", "backup");  // the group is free again
  ASSERT_TRUE(b.ok());

  std::vector<std::string> listed;
  for (auto& j : jobs.list()) listed.push_back(j.id);
  // The jobs were started in the order a, rec, b; a has ended and so moves behind the two that
  // still run.
  EXPECT_EQ(listed, (std::vector<std::string>{rec, b.value(), a}));  // running first, then ended
  // Taking an outcome removes it, so the second take finds nothing and the list falls from three
  // to two.
  EXPECT_TRUE(jobs.take(a));
  EXPECT_FALSE(jobs.take(a));
  EXPECT_EQ(jobs.list().size(), 2u);

  // Outcomes nobody takes do not pile up.
  for (std::size_t i = 0; i < job_registry::kept_outcomes + 5; ++i) {
    // Started without the "backup" group, which b still holds. Each job ends before the next
    // begins, so just the number of outcomes grows.
    auto id = jobs.start("export", "copy").value();
    jobs.finish(id, {});
  }
  // The 2 are rec and b, still running: the limit counts ended jobs and must not push out a
  // running one.
  EXPECT_EQ(jobs.list().size(), 2u + job_registry::kept_outcomes);
}

// A waiter may register before or after the end and is told once either way. The second half asks
// the same of the page's commands, where a wait has to block until another thread finishes the
// job.
TEST(JobRegistry, WaitersHearTheEndWhenEverItComes) {
  job_registry jobs;
  auto id = jobs.start("import", "unpack").value();
  std::vector<std::string> told;
  EXPECT_TRUE(jobs.when_ended(id, [&](const shell::job_info& j) { told.push_back("early " + j.error); }));
  // The join puts this thread's write to `told` before the next one below, so the vector needs no
  // lock. It relies on finish calling the waiter before it returns.
  std::thread([&] { jobs.finish(id, shell::fail("bad")); }).join();
  EXPECT_TRUE(jobs.when_ended(id, [&](const shell::job_info& j) { told.push_back("late " + j.error); }));
  // An unknown id is refused by the return value, and the callback is dropped without a call.
  EXPECT_FALSE(jobs.when_ended("nope", [&](const shell::job_info&) { told.push_back("never"); }));
  EXPECT_EQ(told, (std::vector<std::string>{"early bad", "late bad"}));

  shell::command_table table;
  auto registry = std::make_shared<job_registry>();
  shell::register_job_commands(table, registry);
  auto running = registry->start("export", "copy").value();
  EXPECT_EQ(test::call(table, "plugin:jobs|list", json::object()).value()[0]["state"], "running");
  std::thread later([&] {
    // The pause makes it likely that the wait begins while the job still runs. The expected answer
    // is the same if the job ends first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    registry->finish(running, {}, {{"outputPath", "/a.bvx"}});
  });
  auto waited = test::call(table, "plugin:jobs|wait", {{"id", running}});
  later.join();
  EXPECT_EQ(waited.value()["state"], "succeeded");
  EXPECT_EQ(waited.value()["detail"]["outputPath"], "/a.bvx");
  EXPECT_EQ(test::call(table, "plugin:jobs|take", {{"id", running}}).value(), true);
  EXPECT_EQ(test::call(table, "plugin:jobs|list", json::object()).value(), json::array());
  EXPECT_EQ(test::error_of(test::call(table, "plugin:jobs|wait", {{"id", "gone"}})), "no job gone");
}

// ---- backup jobs -------------------------------------------------------------------------------

namespace {

// K is the id of the class row and B that of the exported book. The content files carry the book's
// id in their names, which ties each file to its row.
const std::string K = "11111111-1111-4111-8111-111111111111";
const std::string B = "22222222-2222-4222-8222-222222222222";

// A whole backup set-up in a temporary data folder. The order of the members matters: `data` comes
// first because the others take their paths from it, and it is destroyed last, after the jobs and
// the database have let go of their files.
struct backup_host {
  temp_dir data;
  std::shared_ptr<job_registry> registry = std::make_shared<job_registry>();
  std::shared_ptr<shell::sql_bridge> sql = std::make_shared<shell::sql_bridge>(data.path(), app_migrations());
  std::shared_ptr<shell::store_bridge> store = std::make_shared<shell::store_bridge>(data.path());
  shell::fs_scope scope{data.path(), data / "Documents", data / "Downloads"};
  std::shared_ptr<backup_jobs> jobs;

  // The jobs are made last, because they take the registry, the database, the store and the scope.
  // The load comes before them so that the tables exist when a job or a test first uses them.
  backup_host() {
    fs::create_directories(data / "Downloads");
    EXPECT_TRUE(sql->load("sqlite:varno.db").ok());
    jobs = std::make_shared<backup_jobs>(backup_job_settings{.app_data = data.path(), .base = data.path()}, registry,
                                         sql, store, scope);
  }
  // Blocks until the job ends, for 30 seconds at most. After a timeout the caller gets a blank
  // job_info beside the failed expectation.
  shell::job_info wait(const std::string& id) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<shell::job_info> ended;
    // The mutex is not held here: for a job that has ended already the callback runs at once on
    // this thread, and locking `m` a second time would hang.
    registry->when_ended(id, [&](const shell::job_info& j) {
      std::lock_guard lock(m);
      ended = j;
      cv.notify_all();
    });
    std::unique_lock lock(m);
    // The predicate covers an end that came before this wait began, whose notification nobody
    // heard.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return ended.has_value(); }));
    return ended.value_or(shell::job_info{});
  }
  json rows(const std::string& table) {
    return sql->select("sqlite:varno.db", "SELECT * FROM " + table + " ORDER BY id", json::array()).value();
  }
  // The parent folder may stay behind, empty; what must be gone is each job's own folder in it.
  bool no_job_folders() {
    auto jobs_dir = data / jobs_folder_name;
    return !fs::exists(jobs_dir) || fs::is_empty(jobs_dir);
  }
};

// A statement in the form that both a transaction and an import plan take: the SQL, and the values
// for its $1, $2 and so on.
json class_row() {
  return {{"query", "INSERT INTO classes VALUES ($1, 'Kelas 7A', 'null', 1, 1, 'true', 'd')"}, {"values", {K}}};
}
// The second value names the class K, so the tests put class_row() ahead of it. The two paths are
// the ones book_files() gives as parts, which lets a file be checked against its row.
json book_row(const std::string& id) {
  return {
      {"query", "INSERT INTO books VALUES ($1, $2, 'Buku', $3, $4, 1, 1, 'true')"},
      {"values", {id, K, "/content/buku-digital/cover/" + id + ".png", "/content/buku-digital/zip/" + id + ".zip"}}};
}
// Each entry pairs a file, as path parts below the data folder, with the table and id of the row
// it belongs to. Import plans and the recovery journal share this form.
json book_files(const std::string& id) {
  return json::array({{{"table", "books"}, {"id", id}, {"parts", {"content", "buku-digital", "cover", id + ".png"}}},
                      {{"table", "books"}, {"id", id}, {"parts", {"content", "buku-digital", "zip", id + ".zip"}}}});
}

// An archive of the class's book as the export writes it.
std::string export_book(backup_host& host, const fs::path& output) {
  // The length 6 is given because the bytes include a zero: built from the literal alone, the
  // string would stop after the 4 bytes before it.
  write_text(host.data / "content/buku-digital/cover" / (B + ".png"), std::string("\x89PNG\0\x01", 6));
  // 70,000 bytes do not fit a 16-bit size, which would come out as 4,464.
  write_text(host.data / "content/buku-digital/zip" / (B + ".zip"), std::string(70000, 'z'));
  // `from` is the absolute path on disk and `to` the path below the archive's backup folder.
  // `record` is the text of backup.json, kept as it stands, line breaks included. `stamp` names
  // the store and the key that receive the time of the backup.
  json plan = {
      {"outputPath", output.string()},
      {"record", "{\n  \"class_info\": {}\n}"},
      {"files",
       {{{"from", (host.data / "content/buku-digital/cover" / (B + ".png")).string()},
         {"to", "/content/buku-digital/cover/" + B + ".png"}},
        {{"from", (host.data / "content/buku-digital/zip" / (B + ".zip")).string()},
         {"to", "/content/buku-digital/zip/" + B + ".zip"}}}},
      {"stamp", {{"store", (host.data / "local-cache/user_local_setting.dat").string()}, {"key", "last_backup_date"}}}};
  auto id = host.jobs->start_export(plan);
  EXPECT_TRUE(id.ok());
  auto ended = host.wait(id.value());
  EXPECT_EQ(ended.state, job_state::succeeded) << ended.error;
  return id.value();
}

// Brings an import to the point where it waits for the page's verdict. Callers must still end it
// with apply_import or refuse_import.
std::string unpack_import(backup_host& host, const fs::path& archive) {
  auto id = host.jobs->start_import(archive.string()).value();
  std::promise<shell::result<json>> folder;
  host.jobs->when_checkable(id, [&](shell::result<json> r) { folder.set_value(std::move(r)); });
  // get() blocks until the callback has delivered, so the promise it captured by reference is
  // still there when it is called.
  auto answer = folder.get_future().get();
  EXPECT_TRUE(answer.ok()) << answer.error_text();
  return id;
}

}  // namespace

TEST(BackupJobs, ExportWritesTheRecordAndTheFilesByteForByteAndLeavesNoFolder) {
  backup_host host;
  const auto output = host.data / "Downloads" / "kelas.bvx";
  export_book(host, output);
  // Unpacked into a folder of its own, so that the comparison reads the archive and not the
  // content files it was made from.
  temp_dir out;
  ASSERT_TRUE(extract_zip_to_target_dir(output.string(), out.path().string()).ok());
  EXPECT_EQ(read_text(out / "backup/backup.json"), "{\n  \"class_info\": {}\n}");
  EXPECT_EQ(read_text(out / "backup/content/buku-digital/cover" / (B + ".png")), std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(read_text(out / "backup/content/buku-digital/zip" / (B + ".zip")), std::string(70000, 'z'));
  EXPECT_TRUE(host.store->get((host.data / "local-cache/user_local_setting.dat").string(), "last_backup_date")
                  .value()
                  .is_number());
  EXPECT_TRUE(host.no_job_folders());
}

// Each case gets a fresh host and a plan with one fault in it, so nothing left by one case can
// hide or cause a failure in the next.
TEST(BackupJobs, AFailedExportLeavesNoArchiveAndNoFolder) {
  struct failing {
    const char* name;
    std::function<json(backup_host&)> files;
  };
  const std::vector<failing> cases = {
      {"a missing content file",
       [](backup_host& h) {
         return json::array({{{"from", (h.data / "content/pembelajaran/media/x.mp4").string()},
                              {"to", "/content/pembelajaran/media/x.mp4"}}});
       }},
      {"a file outside the content folder",
       [](backup_host& h) {
         // The file exists and lies in the data folder, which the scope covers; what rules it out
         // is that it is not below content/.
         write_text(h.data / "varno-secret.txt", "x");
         return json::array({{{"from", (h.data / "varno-secret.txt").string()}, {"to", "/content/x.txt"}}});
       }},
      {"a target that leaves the job folder",
       [](backup_host& h) {
         // The source is a valid content file, so the target alone can fail the job:
         // `/content/../../a.txt` climbs two steps and ends one level above the folder that holds
         // content/.
         write_text(h.data / "content/a.txt", "x");
         return json::array({{{"from", (h.data / "content/a.txt").string()}, {"to", "/content/../../a.txt"}}});
       }},
  };
  for (const auto& c : cases) {
    backup_host host;
    const auto output = host.data / "Downloads" / "kelas.bvx";
    json plan = {{"outputPath", output.string()}, {"record", "{}"}, {"files", c.files(host)}};
    auto ended = host.wait(host.jobs->start_export(plan).value());
    EXPECT_EQ(ended.state, job_state::failed) << c.name;
    EXPECT_FALSE(fs::exists(output)) << c.name;
    // An empty folder says more than the missing archive does: a temporary file left beside the
    // target, such as `.kelas.bvx.Ab12Cd`, would show up here.
    EXPECT_TRUE(fs::is_empty(host.data / "Downloads")) << c.name;
    EXPECT_TRUE(host.no_job_folders()) << c.name;
    EXPECT_FALSE(fs::exists(host.data / "a.txt")) << c.name;
  }
}

// Runs the full round trip: export, clear the content folder, unpack, apply the plan, and compare
// the files with what was exported.
TEST(BackupJobs, ImportMovesTheFilesAndWritesTheRowsFromThePlan) {
  backup_host host;
  const auto archive = host.data / "Downloads" / "kelas.bvx";
  export_book(host, archive);
  const auto cover = read_text(host.data / "content/buku-digital/cover" / (B + ".png"));
  // The export's own files have to go, or the import would find their places taken and fail.
  fs::remove_all(host.data / "content");

  auto id = unpack_import(host, archive);
  EXPECT_EQ(host.registry->find(id)->phase, "check");
  json plan = {{"statements", {class_row(), book_row(B)}}, {"files", book_files(B)}, {"detail", {{"kelas_id", K}}}};
  // An accepted plan is not yet a finished import: the answer says that the job took it, and the
  // outcome comes from the wait below.
  ASSERT_TRUE(host.jobs->apply_import(id, plan).ok());
  EXPECT_FALSE(host.jobs->apply_import(id, plan).ok());  // one plan per job
  auto ended = host.wait(id);
  EXPECT_EQ(ended.state, job_state::succeeded) << ended.error;
  // The plan's `detail` comes back with the ended job, so a page that did not start the import can
  // still learn which class it brought.
  EXPECT_EQ(ended.detail["kelas_id"], K);
  EXPECT_EQ(host.rows("books").size(), 1u);
  EXPECT_EQ(read_text(host.data / "content/buku-digital/cover" / (B + ".png")), cover);
  EXPECT_EQ(read_text(host.data / "content/buku-digital/zip" / (B + ".zip")), std::string(70000, 'z'));
  EXPECT_TRUE(host.no_job_folders());
}

// The page checks the unpacked archive from one answer: every file in it, and those whose place in
// the data folder is taken already (looked at when asked, so a later page sees the folder as it is).
TEST(BackupJobs, AWaitingImportAnswersTheArchivesFilesAndThoseWhosePlaceIsTaken) {
  backup_host host;
  const auto archive = host.data / "Downloads" / "kelas.bvx";
  export_book(host, archive);
  // Only the zip is removed, so the cover's place stays taken and the first answer has one of
  // each.
  fs::remove(host.data / "content/buku-digital/zip" / (B + ".zip"));
  auto id = unpack_import(host, archive);
  // Asks the same waiting job again each time; an answer does not use up the job's turn or move it
  // on.
  const auto ask = [&] {
    std::promise<shell::result<json>> answer;
    host.jobs->when_checkable(id, [&](shell::result<json> r) { answer.set_value(std::move(r)); });
    return answer.get_future().get();
  };
  const std::vector<std::string> cover = {"content", "buku-digital", "cover", B + ".png"};
  const std::vector<std::string> zip = {"content", "buku-digital", "zip", B + ".zip"};
  auto first = ask();
  ASSERT_TRUE(first.ok()) << first.error_text();
  EXPECT_EQ(first.value()["folder"], (host.data / jobs_folder_name / id / "archive").string());
  EXPECT_EQ(first.value()["files"], json::array({{"backup", "backup.json"},
                                                 {"backup", "content", "buku-digital", "cover", B + ".png"},
                                                 {"backup", "content", "buku-digital", "zip", B + ".zip"}}));
  // Both files are in the archive, but the cover alone is in the data folder as well.
  EXPECT_EQ(first.value()["taken"], json::array({cover}));

  write_text(host.data / "content/buku-digital/zip" / (B + ".zip"), "mine");
  auto second = ask();
  ASSERT_TRUE(second.ok()) << second.error_text();
  EXPECT_EQ(second.value()["taken"], json::array({cover, zip}));

  // The page's own words become the error of the job. Once refused, the job has no archive left to
  // check, so asking again fails.
  ASSERT_TRUE(host.jobs->refuse_import(id, "a file exists already").ok());
  EXPECT_EQ(host.wait(id).error, "a file exists already");
  EXPECT_FALSE(ask().ok());
}

// Each answer is accepted at first, and the failure shows in the ended job. Whatever the job had
// done by then, moved files and inserted rows alike, has to be undone.
TEST(BackupJobs, AFailedOrRefusedImportLeavesNothing) {
  struct failing {
    const char* name;
    std::function<void(backup_host&, const std::string& id)> answer;
  };
  const std::vector<failing> cases = {
      {"a statement fails after the files moved",
       [](backup_host& h, const std::string& id) {
         // One value for a table of eight columns makes SQLite refuse the statement. It stands
         // last, so the class and book rows before it are already inserted in the same transaction
         // and must roll back.
         json bad = {{"query", "INSERT INTO books VALUES ('x')"}, {"values", json::array()}};
         ASSERT_TRUE(
             h.jobs->apply_import(id, {{"statements", {class_row(), book_row(B), bad}}, {"files", book_files(B)}})
                 .ok());
       }},
      {"a file is already there",
       [](backup_host& h, const std::string& id) {
         // The zip is second in the plan and the cover's place is free, so the cover must not stay
         // behind when the zip cannot be placed.
         write_text(h.data / "content/buku-digital/zip" / (B + ".zip"), "mine");
         ASSERT_TRUE(
             h.jobs->apply_import(id, {{"statements", {class_row(), book_row(B)}}, {"files", book_files(B)}}).ok());
       }},
      {"a file the archive lacks",
       [](backup_host& h, const std::string& id) {
         // The absent file follows two that the archive does have, so the failure must not leave
         // those two in the content folder.
         auto files = book_files(B);
         files.push_back({{"table", "books"}, {"id", B}, {"parts", {"content", "buku-digital", "zip", "absent.zip"}}});
         ASSERT_TRUE(h.jobs->apply_import(id, {{"statements", {class_row(), book_row(B)}}, {"files", files}}).ok());
       }},
      {"a path out of the content folder",
       [](backup_host& h, const std::string& id) {
         // The path begins with `content` yet ends outside the data folder: one `..` leaves
         // content/, the next leaves the folder above it. Looking at the first part alone would
         // let it through.
         json files = {{{"table", "books"}, {"id", B}, {"parts", {"content", "..", "..", "x"}}}};
         ASSERT_TRUE(h.jobs->apply_import(id, {{"statements", {class_row()}}, {"files", files}}).ok());
       }},
      {"the page refuses the archive",
       [](backup_host& h, const std::string& id) {
         ASSERT_TRUE(h.jobs->refuse_import(id, "backup.json is not JSON").ok());
       }},
  };
  for (const auto& c : cases) {
    backup_host host;
    const auto archive = host.data / "Downloads" / "kelas.bvx";
    export_book(host, archive);
    // With the places free, each case fails for its own reason and not because the exported files
    // are still there.
    fs::remove_all(host.data / "content");
    auto id = unpack_import(host, archive);
    c.answer(host, id);
    auto ended = host.wait(id);
    EXPECT_EQ(ended.state, job_state::failed) << c.name;
    // The class row is the first statement of the plans that have rows, so an empty table shows
    // that nothing at all was committed.
    EXPECT_EQ(host.rows("classes"), json::array()) << c.name;
    EXPECT_FALSE(fs::exists(host.data / "content/buku-digital/cover" / (B + ".png"))) << c.name;
    EXPECT_TRUE(host.no_job_folders()) << c.name;
  }
}

TEST(BackupJobs, RecoveryRemovesALeftoverTreeDeeperThanTheOpenFileLimit) {
  backup_host host;
  make_deep_tree(host.data / jobs_folder_name / "import-1-deep" / "archive", 2'000);
  // Set after the tree is built, and lifted before the host cleans up. A removal that keeps one
  // folder open per level would run out near level 128 of 2,000.
  open_file_limit limit(128);
  host.jobs->recover();
  // The recovery runs before any job: the first job's end proves it has run.
  auto id = host.jobs->start_import((host.data / "Downloads/absent.bvx").string());
  ASSERT_TRUE(id.ok());
  // The archive does not exist, so no import comes of it; its state is not checked, because only
  // the moment of its end matters.
  host.wait(id.value());
  EXPECT_TRUE(host.no_job_folders());
}

// The database decides: a journalled file whose row exists belongs to a finished import and stays,
// and one without a row is taken back.
TEST(BackupJobs, RecoveryUndoesMovedFilesWhoseRowsNeverCommitted) {
  backup_host host;
  const std::string committed = "33333333-3333-4333-8333-333333333333";
  // This book's rows are in the database before the recovery, while book B has none.
  ASSERT_TRUE(host.sql->transaction("sqlite:varno.db", json::array({class_row(), book_row(committed)})).ok());
  // A job of an earlier run: both books' files moved, only one book's rows committed.
  const auto folder = host.data / jobs_folder_name / "import-1-abc";
  // The journal names four files, two of each book, so the recovery must judge them one by one and
  // cannot keep or drop the journal as a whole.
  json journal = {{"files", book_files(B)}};
  for (auto& f : book_files(committed)) journal["files"].push_back(f);
  write_text(folder / import_journal_name, journal.dump());
  write_text(folder / "archive/backup/backup.json", "{}");
  for (const auto& id : {B, committed}) {
    write_text(host.data / "content/buku-digital/cover" / (id + ".png"), "c");
    write_text(host.data / "content/buku-digital/zip" / (id + ".zip"), "z");
  }
  // A leftover export folder without a journal has nothing to undo, but it has to go as well.
  write_text(host.data / jobs_folder_name / "export-2-def/backup/backup.json", "{}");

  host.jobs->recover();
  // The recovery runs before any job: the first job's end proves it has run.
  auto id = host.jobs->start_import((host.data / "Downloads/absent.bvx").string());
  ASSERT_TRUE(id.ok());
  host.wait(id.value());
  EXPECT_FALSE(fs::exists(host.data / "content/buku-digital/cover" / (B + ".png")));
  EXPECT_FALSE(fs::exists(host.data / "content/buku-digital/zip" / (B + ".zip")));
  EXPECT_EQ(read_text(host.data / "content/buku-digital/cover" / (committed + ".png")), "c");
  EXPECT_EQ(read_text(host.data / "content/buku-digital/zip" / (committed + ".zip")), "z");
  EXPECT_TRUE(host.no_job_folders());
}

// A damaged journal never leads the recovery outside the content folder: an entry that names any
// other file of the data folder is passed over, whatever its row.
TEST(BackupJobs, RecoveryRemovesOnlyContentFilesThatAJournalNames) {
  backup_host host;
  const auto folder = host.data / jobs_folder_name / "import-1-abc";
  const fs::path photo = host.data / "user-local/profile/profile.png";
  write_text(photo, "me");
  write_text(host.data / "varno.key", "k");
  // No rows exist here, so a missing row alone would condemn all four entries. The first lies
  // outside content/, the second climbs out of it, and the third is a content file tied to a table
  // other than its own; just the fourth is an entry to act on.
  json journal = {{"files",
                   {{{"table", "books"}, {"id", B}, {"parts", {"user-local", "profile", "profile.png"}}},
                    {{"table", "books"}, {"id", B}, {"parts", {"content", "..", "varno.key"}}},
                    {{"table", "classes"}, {"id", B}, {"parts", {"content", "buku-digital", "zip", B + ".zip"}}},
                    book_files(B)[0]}}};
  write_text(folder / import_journal_name, journal.dump());
  write_text(host.data / "content/buku-digital/cover" / (B + ".png"), "c");
  write_text(host.data / "content/buku-digital/zip" / (B + ".zip"), "z");

  host.jobs->recover();
  auto id = host.jobs->start_import((host.data / "Downloads/absent.bvx").string());
  ASSERT_TRUE(id.ok());
  host.wait(id.value());
  EXPECT_EQ(read_text(photo), "me");
  EXPECT_EQ(read_text(host.data / "varno.key"), "k");
  EXPECT_EQ(read_text(host.data / "content/buku-digital/zip" / (B + ".zip")), "z");
  // The proof that the journal was read: without it, a recovery that did nothing would pass the
  // checks above.
  EXPECT_FALSE(fs::exists(host.data / "content/buku-digital/cover" / (B + ".png")));
  EXPECT_TRUE(host.no_job_folders());
}

// A data disk with no room for a copy of the class still backs the class up to another drive: the
// archive is packed straight from the content files (here a file may not grow past 100 KB, the
// medium alone is 400 KB, and the archive of its compressible bytes is far smaller).
TEST(BackupJobs, ExportNeedsNoRoomForACopyOfTheClass) {
  backup_host host;
  const std::string medium(400000, 'm');
  write_text(host.data / "content/pembelajaran/media/v.mp4", medium);
  const auto output = host.data / "Downloads" / "kelas.bvx";
  json plan = {{"outputPath", output.string()},
               {"record", "{}"},
               {"files",
                {{{"from", (host.data / "content/pembelajaran/media/v.mp4").string()},
                  {"to", "/content/pembelajaran/media/v.mp4"}}}}};
  // Declared outside the block so that the limit is lifted before the archive is unpacked: writing
  // the 400,000-byte medium back would itself break the limit of 100,000.
  shell::job_info ended;
  {
    test::file_size_limit full(100000);
    // The wait stays inside the block, since the job writes on after start_export has returned and
    // must be under the limit to its end.
    ended = host.wait(host.jobs->start_export(plan).value());
  }
  EXPECT_EQ(ended.state, job_state::succeeded) << ended.error;
  temp_dir out;
  ASSERT_TRUE(extract_zip_to_target_dir(output.string(), out.path().string()).ok());
  EXPECT_EQ(read_text(out / "backup/content/pembelajaran/media/v.mp4"), medium);
  EXPECT_EQ(read_text(out / "backup/backup.json"), "{}");
  EXPECT_TRUE(host.no_job_folders());
}

// An export killed while packing left its archive's temporary file beside the chosen target; its
// journal names it, and the next start removes it (and nothing else there).
TEST(BackupJobs, RecoveryRemovesTheTemporaryArchiveOfAKilledExport) {
  backup_host host;
  const auto temp = host.data / "Downloads" / ".kelas.bvx.Ab12Cd";
  write_text(temp, "half an archive");
  // The name differs from the journalled one in its last six characters only, so a clean-up that
  // went by the pattern of the name would delete it and fail the test.
  write_text(host.data / "Downloads" / ".kelas.bvx.Zz99Zz", "not named by any journal");
  // An export's journal has a `temp` path where an import's has `files`.
  write_text(host.data / jobs_folder_name / "export-1-abc" / import_journal_name, json{{"temp", temp.string()}}.dump());
  host.jobs->recover();
  auto id = host.jobs->start_import((host.data / "Downloads/absent.bvx").string());
  ASSERT_TRUE(id.ok());
  host.wait(id.value());
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(host.data / "Downloads" / ".kelas.bvx.Zz99Zz"));
  EXPECT_TRUE(host.no_job_folders());
}

// What a killed run was writing: its temporary names go; a content file it wrote goes unless a row
// names it; files the journal does not name stay, whatever they are.
TEST(ContentWrites, AStartRemovesWhatAnInterruptedWriteLeftAndKeepsWhatRowsName) {
  backup_host host;
  // The book's row names the cover and the zip by path, which is what saves these two below.
  ASSERT_TRUE(host.sql->transaction("sqlite:varno.db", json::array({class_row(), book_row(B)})).ok());
  const auto d = host.data.path();
  const fs::path cover = d / "content/buku-digital/cover" / (B + ".png");
  const fs::path named_zip = d / "content/buku-digital/zip" / (B + ".zip");
  const fs::path orphan = d / "content/pembelajaran/media/orphan.mp4";
  const fs::path unjournalled = d / "content/pembelajaran/media/teacher.mp4";
  const fs::path photo = d / "user-local/profile/profile.png";
  const fs::path temp = d / "content/pembelajaran/media/.big.mp4.Qw3Rt5";
  for (const auto& f : {cover, named_zip, orphan, unjournalled, photo, temp}) write_text(f, "x");
  // The journal is given the content folder, the one place where a target without a row may be
  // removed.
  shell::write_journal journal(d / write_journal_name, d / "content");
  // The first four pairs stand for writes stopped after the rename: the target is there and the
  // temporary name is gone. The last was stopped before it, so `.big.mp4.Qw3Rt5` exists and
  // big.mp4 does not.
  for (const auto& [t, target] :
       std::vector<std::pair<fs::path, fs::path>>{{d / "content/buku-digital/cover/.c.Aa1111", cover},
                                                  {d / "content/buku-digital/zip/.z.Bb2222", named_zip},
                                                  {d / "content/pembelajaran/media/.o.Cc3333", orphan},
                                                  {d / "user-local/profile/.profile.png.Dd4444", photo},
                                                  {temp, d / "content/pembelajaran/media/big.mp4"}})
    ASSERT_TRUE(journal.record(t, target).ok());

  // The database has to be loaded by now, because its rows decide which of the written files stay.
  recover_interrupted_writes(journal, *host.sql, "sqlite:varno.db", d);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(orphan));
  // Each is kept for its own reason: a row names the cover and the zip, no journal entry names
  // teacher.mp4, and the photo, though journalled and without a row, lies outside content/.
  for (const auto& kept : {cover, named_zip, unjournalled, photo}) EXPECT_TRUE(fs::exists(kept)) << kept;
  // The entries are dropped once dealt with, and the file with them, so the next start does not
  // judge the same targets again.
  EXPECT_TRUE(journal.entries().empty());
  EXPECT_FALSE(fs::exists(d / write_journal_name));
}
