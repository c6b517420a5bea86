/*
 * Runs one screen recording at a time for the page and keeps the finished files until they are
 * saved. start() chooses a screen source, opens the portal if needed and records into a staging
 * folder under a random id; stop() closes the recording and enters its file in m_finished; save()
 * moves the file to the recordings folder; unsaved() finds staged files again by scanning. These
 * four run in turn on one worker queue, while status() answers separately from a small snapshot.
 * m_mutex guards the shared state and is not held across the blocking calls that start or stop a
 * recording.
 */
#include "recorder_bridge.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "bridge/access_checks.h"
#include "bridge/log.h"
#include "bridge/os_support.h"
#include "bridge/task_pool.h"
#include "screencast_portal.h"
#include "serving/media_server.h"

namespace varno::shell {

namespace fs = std::filesystem;

// An empty variable counts as unset. Wayland is tested first because such a session often sets
// DISPLAY too, for X programs: "wayland" with ":0" gives portal, while "x11" with ":0" and no
// Wayland display gives x11.
screen_path pick_screen_path(const char* session_type, const char* wayland_display, const char* x_display) {
  auto set = [](const char* v) { return v && *v; };
  if ((set(session_type) && std::string(session_type) == "wayland") || set(wayland_display)) return screen_path::portal;
  if (set(x_display)) return screen_path::x11;
  return screen_path::none;
}

// Members are destroyed in reverse order, so `rec` goes before the portal session that feeds it;
// stop() keeps the same order by hand.
struct recorder_service::active {
  std::string id;
  fs::path file;
  std::unique_ptr<screencast_session> cast;  // kept open while the portal's stream records
  std::unique_ptr<recording> rec;
};

recorder_service::recorder_service(recorder_settings settings)
    : m_settings(std::move(settings)), m_on_ended(std::make_shared<std::function<void(const json&)>>()) {}

recorder_service::~recorder_service() { shutdown(); }

// Replaces the function inside a shared slot that the running recording's callback reads when it
// fires, so a handler set after start() still takes effect.
void recorder_service::set_on_ended(std::function<void(const json&)> fn) {
  std::lock_guard lock(m_mutex);
  *m_on_ended = std::move(fn);
}

void recorder_service::set_on_stopped(std::function<void(const json&)> fn) {
  std::lock_guard lock(m_mutex);
  m_on_stopped = std::move(fn);
}

void recorder_service::set_jobs(std::shared_ptr<job_registry> jobs) {
  std::lock_guard lock(m_mutex);
  m_jobs = std::move(jobs);
}

// Stops a running recording without reporting it. Its file stays in the staging folder, where
// unsaved() can find it later. A second call, such as the one from the destructor, finds nothing
// active.
void recorder_service::shutdown() {
  std::unique_ptr<active> a;
  {
    std::lock_guard lock(m_mutex);
    a = std::move(m_active);
    *m_on_ended = nullptr;
    m_on_stopped = nullptr;
    m_shown = {};
  }
  // Outside the lock: stopping joins the recording's bus thread, whose callback may be waiting for
  // m_mutex.
  if (a && a->rec) (void)a->rec->stop();
}

json recorder_service::status() {
  std::lock_guard lock(m_mutex);
  // An empty state means idle, and the page gets null. While starting, started_at is 0 and is
  // answered as null too.
  if (m_shown.state.empty()) return nullptr;
  return {{"recording", m_shown.recording},
          {"state", m_shown.state},
          {"startedAt", m_shown.started_at ? json(m_shown.started_at) : json(nullptr)},
          {"ended", m_shown.ended && m_shown.ended->load()}};
}

result<json> recorder_service::start(const json& args) {
  // A page that knows of a running recording stops it instead (status); one still running here
  // when a start arrives is finished and kept, so it neither blocks nor is lost.
  bool stale;
  {
    std::lock_guard lock(m_mutex);
    stale = m_active != nullptr;
  }
  // stop() takes the mutex itself, so the check above only notes the state and lets go of the lock
  // first.
  if (stale) {
    auto kept = stop();
    log().write(log_level::warn, "recorder",
                kept ? "a recording left by a reloaded page is kept in " + m_settings.staging.string()
                     : "a recording left by a reloaded page failed: " + kept.error_text());
  }
  std::string microphone;
  // The argument is declared as optional and of any type; whatever is not a string leaves the
  // label empty, which selects the default microphone.
  if (args.contains("microphone") && args["microphone"].is_string()) microphone = args["microphone"].get<std::string>();

  auto a = std::make_unique<active>();
  a->id = random_token(16);
  // A flag of its own for each recording, so a late callback from an earlier one cannot mark the
  // new one as ended.
  auto ended_flag = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(m_mutex);
    // Published before the slow part, so a page that asks during the portal's dialogs or the wait
    // for data sees "starting".
    m_shown = {"starting", a->id, 0, ended_flag};
  }
  // Common exit for a failed start: puts the snapshot back to idle. It takes m_mutex, so it must
  // be called without the lock.
  auto refused = [this](const std::string& text) -> result<json> {
    std::lock_guard lock(m_mutex);
    m_shown = {};
    return fail(text);
  };

  recording_options options;
  options.audio.type = m_settings.test_sound ? audio_source::kind::test : audio_source::kind::device;
  options.audio.label = microphone;
  options.finish_timeout = m_settings.finish_timeout;
  // A source given in the settings replaces the choice by session type.
  if (m_settings.video) {
    options.video = *m_settings.video;
  } else {
    switch (pick_screen_path(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"))) {
      case screen_path::x11: options.video.type = video_source::kind::x11; break;
      case screen_path::portal: {
        auto cast = screencast_session::open();
        if (!cast) return refused(cast.error_text());
        auto fd = cast.value()->pipewire_fd();
        if (!fd) return refused(fd.error_text());
        options.video.type = video_source::kind::pipewire;
        options.video.pipewire_fd = fd.value();
        options.video.node = cast.value()->node();
        // The session moves into `a` so that it stays open as long as the recording; a refusal
        // further down closes it along with `a`.
        a->cast = std::move(cast.value());
        break;
      }
      case screen_path::none:
        return refused("no screen source: this session has neither an X display nor a Wayland desktop portal");
    }
  }

  std::error_code ec;
  fs::create_directories(m_settings.staging, ec);
  if (ec) return refused("cannot create the folder " + m_settings.staging.string() + ": " + ec.message());
  // unsaved() recovers the id from this name, so the file stem and the id must stay equal.
  a->file = m_settings.staging / (a->id + ".webm");
  options.output = a->file;

  auto notify = m_on_ended;
  // Points into this service, so the recording has to end before the service does; the destructor
  // sees to that through shutdown().
  std::mutex* guard = &m_mutex;
  auto rec = recording::start(options, [notify, guard, ended_flag](const std::string& error) {
    // Stored before the handler runs, so a page that reacts by asking for the status already sees
    // `ended` as true.
    ended_flag->store(true);
    std::function<void(const json&)> fn;
    {
      std::lock_guard lock(*guard);
      // Copied under the lock and called after it, so the handler may call back into the service
      // without a deadlock.
      fn = *notify;
    }
    log().write(log_level::info, "recorder", "the recording ended by itself" + (error.empty() ? "" : ": " + error));
    if (fn) fn({{"error", error.empty() ? json(nullptr) : json(error)}});
  });
  if (!rec) return refused(rec.error_text());
  a->rec = std::move(rec.value());
  std::string id = a->id;
  // Locked only now that the blocking start is over; until here status() could answer freely.
  std::lock_guard lock(m_mutex);
  m_active = std::move(a);
  m_shown.state = "recording";
  m_shown.started_at = now_ms();
  if (m_jobs) {
    auto job = m_jobs->start("recording", "recording", "recorder");
    // A job that could not be registered leaves m_job empty, and stop() then skips the job steps.
    m_job = job ? job.value() : std::string();
    if (job) m_jobs->set_detail(m_job, {{"recording", id}, {"startedAt", m_shown.started_at}});
  }
  return json{{"recording", id}, {"startedAt", m_shown.started_at}};
}

result<json> recorder_service::stop() {
  std::unique_ptr<active> a;
  {
    std::lock_guard lock(m_mutex);
    // Taking the recording out under the lock makes a second stop() find nothing and fail cleanly,
    // instead of stopping the same recording twice.
    a = std::move(m_active);
    if (a) m_shown.state = "stopping";
    if (a && m_jobs && !m_job.empty()) m_jobs->update(m_job, "stopping");
  }
  if (!a) return fail("no recording is running");
  // Runs unlocked, because it waits for the bus thread, whose callback takes m_mutex.
  auto length = a->rec->stop();
  a->rec.reset();
  a->cast.reset();  // the portal session ends with the recording
  std::function<void(const json&)> tell;
  std::shared_ptr<job_registry> jobs;
  std::string job;
  {
    std::lock_guard lock(m_mutex);
    m_shown = {};
    // Kept either way: a file that could not be finished is offered by unsaved() like any other.
    m_finished[a->id] = a->file;
    tell = m_on_stopped;
    jobs = m_jobs;
    // Emptied as it is read, so the job is finished once.
    job = std::exchange(m_job, {});
  }
  if (jobs && !job.empty())
    jobs->finish(job, length ? shell::status{} : shell::status{fail(length.error_text())},
                 {{"recording", a->id}, {"durationMs", length ? json(length.value() / 1000000) : json(nullptr)}});
  if (!length)
    log().write(log_level::warn, "recorder",
                "the recording " + a->id + " is kept unfinished in " + m_settings.staging.string() + ": " +
                    length.error_text());
  // Told on failure as well, with a null duration and the error text. The handler was copied under
  // the lock and runs outside it.
  if (tell)
    tell({{"recording", a->id},
          {"durationMs", length ? json(length.value() / 1000000) : json(nullptr)},
          {"error", length ? json(nullptr) : json(length.error_text())}});
  if (!length) return fail(length.error_text());
  // Nanoseconds become whole milliseconds, rounded down: 7500900000 gives 7500.
  return json{{"recording", a->id}, {"durationMs", length.value() / 1000000}};
}

// Moves a finished recording into the recordings folder under the name the page chose. Both
// arguments must be present as text, as the command table declares them.
result<json> recorder_service::save(const json& args) {
  const std::string id = args["recording"].get<std::string>();
  const fs::path destination(args["destination"].get<std::string>());
  fs::path source;
  {
    // Held just for the lookup, so a long copy does not block status().
    std::lock_guard lock(m_mutex);
    auto it = m_finished.find(id);
    if (it == m_finished.end()) return fail("no finished recording " + id);
    source = it->second;
  }
  std::error_code ec;
  if (!destination.is_absolute() || destination.filename().empty() || destination.filename() == "." ||
      destination.filename() == "..")
    return fail("not a file path: " + destination.string());
  // Created before the comparison below, so that both paths resolve against a folder that exists.
  fs::create_directories(m_settings.recordings, ec);
  if (ec) return fail("cannot create the folder " + m_settings.recordings.string() + ": " + ec.message());
  // Comparing resolved folders sees through ".." and symbolic links. With recordings in /r and an
  // existing /r/sub, /r/sub/../a.webm is accepted, but /r/sub/a.webm is refused because the file
  // must lie directly in the folder.
  fs::path folder = fs::weakly_canonical(destination.parent_path(), ec);
  fs::path allowed = fs::weakly_canonical(m_settings.recordings, ec);
  if (ec || folder != allowed) return fail("recordings are saved only in " + m_settings.recordings.string());
  // symlink_status does not follow links, so even a dangling link counts as an existing file. The
  // check is needed because rename would replace a file silently.
  if (fs::exists(fs::symlink_status(destination, ec))) return fail("a file already exists at " + destination.string());
  fs::rename(source, destination, ec);
  // A rename cannot cross file systems, so the file is copied instead, and the source is removed
  // only after the copy succeeded.
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    fs::copy_file(source, destination, ec);
    if (!ec) fs::remove(source, ec);
  }
  if (ec) return fail("cannot save the recording to " + destination.string() + ": " + ec.message());
  std::lock_guard lock(m_mutex);
  // Forgotten only after success, so a failed save can be tried again with the same id.
  m_finished.erase(id);
  return json(nullptr);
}

// Lists staged recordings, oldest first, and enters them in m_finished, so that save() also
// accepts files left by an earlier run of the application.
result<json> recorder_service::unsaved() {
  std::lock_guard lock(m_mutex);
  // An empty path when nothing is running, which equals no file in the folder.
  const fs::path running = m_active ? m_active->file : fs::path();
  std::vector<std::pair<std::int64_t, std::string>> left;
  std::error_code ec;
  // A staging folder that does not exist sets `ec`, so the loop is skipped and the answer is an
  // empty array.
  for (fs::directory_iterator it(m_settings.staging, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    std::error_code entry_ec;
    // An empty file holds nothing to keep (a start that failed before any data).
    if (file.extension() != ".webm" || file == running || !it->is_regular_file(entry_ec) ||
        it->file_size(entry_ec) == 0)
      continue;
    auto written = it->last_write_time(entry_ec);
    if (entry_ec) continue;
    // The file clock may have an epoch of its own, so the time is converted to the system clock
    // before milliseconds are counted.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::file_clock::to_sys(written).time_since_epoch())
                  .count();
    // Same key and path as stop() uses, so listing a recording again changes nothing.
    m_finished[file.stem().string()] = file;
    left.emplace_back(ms, file.stem().string());
  }
  // Pairs compare by time first and by id when the times are equal, which keeps the order stable
  // between calls.
  std::sort(left.begin(), left.end());
  json answer = json::array();
  for (const auto& [ms, id] : left) answer.push_back({{"recording", id}, {"finishedAt", ms}});
  return answer;
}

// The handlers hold shared pointers, so the service lives at least as long as they do. The shared
// worker keeps start, stop, save and unsaved from overlapping, which start() counts on when it
// checks for a leftover recording.
void register_recorder_bridge(command_table& table, const std::shared_ptr<recorder_service>& service) {
  // One at a time, in the order the calls arrived.
  const executor worker = run_on(std::make_shared<serial_queue>());
  table.add_off_window("plugin:recorder|start", {{"microphone", arg_type::any, true}}, worker,
                       [service](const call_context&, const json& args) { return service->start(args); });
  table.add_off_window("plugin:recorder|stop", {}, worker,
                       [service](const call_context&, const json&) { return service->stop(); });
  // Not on the worker: a reloaded page asks while a start or a stop may still be running there.
  table.add_sync("plugin:recorder|status", {},
                 [service](const call_context&, const json&) -> result<json> { return service->status(); });
  table.add_off_window("plugin:recorder|save", {{"recording", arg_type::text}, {"destination", arg_type::text}}, worker,
                       [service](const call_context&, const json& args) { return service->save(args); });
  table.add_off_window("plugin:recorder|unsaved", {}, worker,
                       [service](const call_context&, const json&) { return service->unsaved(); });
}

}  // namespace varno::shell
