// The page's screen recorder ("plugin:recorder|..."): one recording at a time, written by the host
// into a staging folder and moved into place by save, so its bytes never cross the bridge.
//
//   start { microphone?: label | null }      → { recording, startedAt }   the screen is chosen (portal) and capture
//                                                              runs; a recording still running is finished and kept
//                                                              first
//   status {}                                → null | { recording, state, startedAt, ended }   answered at once (not
//                                                              behind a running start or stop): state is "starting",
//                                                              "recording" or "stopping"; a reloaded page finds its
//                                                              recording here; `ended`: it ended by itself meanwhile
//   stop {}                                  → { recording, durationMs }   the file is complete; a file that could not
//                                                              be finished stays in the staging folder (see unsaved)
//   save { recording, destination }          → null   moves the file; a failed save keeps it for a retry
//   unsaved {}                               → [{ recording, finishedAt }]   files in the staging folder that
//                                                              no save took (a crash, a reload), oldest first
//   event "recorder://ended" { error }       the recording ended by itself (system controls, a failure)
//   event "recorder://stopped" { recording, durationMs | null, error | null }   a recording's capture is over
//                                                              (a stop, or a start that replaced it)
//
// Threads: the commands but status run one at a time on the recorder's own worker (status on the
// window thread); the ended notice comes from a GStreamer thread, the stopped notice from the worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/commands.h"
#include "bridge/jobs.h"
#include "recorder.h"

namespace varno::shell {

enum class screen_path { x11, portal, none };

// The screen source of the session: the portal on Wayland (the X display there shows only
// XWayland windows), the X display on X11, none without either.
screen_path pick_screen_path(const char* session_type, const char* wayland_display, const char* x_display);

struct recorder_settings {
  std::filesystem::path recordings;   // the folder that saves may write into
  std::filesystem::path staging;      // where recordings are written until they are saved
  bool test_sound = false;            // a test tone stands for the microphone (test builds)
  std::optional<video_source> video;  // fixed screen source (tests); none: by the session
  std::chrono::milliseconds finish_timeout = std::chrono::seconds(20);
};

class recorder_service {
 public:
  explicit recorder_service(recorder_settings settings);
  ~recorder_service();

  result<json> start(const json& args);
  result<json> stop();
  json status();
  result<json> save(const json& args);
  // Recordings left in the staging folder, also by an earlier run; each can then be saved.
  result<json> unsaved();

  // Told when a recording ends by itself: { "error": text or null }.
  void set_on_ended(std::function<void(const json&)> fn);
  // Told when a recording's capture is over: { "recording", "durationMs" or null, "error" or null }.
  void set_on_stopped(std::function<void(const json&)> fn);
  // Each recording is also a job of kind "recording" in `jobs` (phase "recording", then "stopping").
  void set_jobs(std::shared_ptr<job_registry> jobs);
  // Stops a running recording (its file stays in the staging folder).
  void shutdown();

 private:
  struct active;
  recorder_settings m_settings;
  std::mutex m_mutex;
  std::unique_ptr<active> m_active;
  // What status() tells; kept apart from m_active, which a stop takes out while it waits.
  struct shown {
    std::string state;  // "", "starting", "recording", "stopping"
    std::string recording;
    std::int64_t started_at = 0;
    std::shared_ptr<std::atomic<bool>> ended;
  } m_shown;
  std::function<void(const json&)> m_on_stopped;
  std::shared_ptr<job_registry> m_jobs;
  std::string m_job;                                        // the running recording's job id
  std::map<std::string, std::filesystem::path> m_finished;  // recordings stopped and not yet saved
  std::shared_ptr<std::function<void(const json&)>> m_on_ended;
};

void register_recorder_bridge(command_table& table, const std::shared_ptr<recorder_service>& service);

}  // namespace varno::shell
