// The page's screen recorder ("plugin:recorder|..."): one recording at a time, written by the host
// into a staging folder and moved into place by save, so its bytes never cross the bridge.
//
//   start { microphone?: label | null }      → { recording }   the screen is chosen (portal) and capture runs;
//                                                              a recording still running is finished and kept first
//   stop {}                                  → { recording, durationMs }   the file is complete
//   save { recording, destination }          → null   moves the file; a failed save keeps it for a retry
//   unsaved {}                               → [{ recording, finishedAt }]   files in the staging folder that
//                                                              no save took (a crash, a reload), oldest first
//   event "recorder://ended" { error }       the recording ended by itself (system controls, a failure)
//
// Threads: the commands run one at a time on the recorder's own worker; the ended notice comes from
// a GStreamer thread.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/commands.h"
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
};

class recorder_service {
 public:
  explicit recorder_service(recorder_settings settings);
  ~recorder_service();

  result<json> start(const json& args);
  result<json> stop();
  result<json> save(const json& args);
  // Recordings left in the staging folder, also by an earlier run; each can then be saved.
  result<json> unsaved();

  // Told when a recording ends by itself: { "error": text or null }.
  void set_on_ended(std::function<void(const json&)> fn);
  // Stops a running recording (its file stays in the staging folder).
  void shutdown();

 private:
  struct active;
  recorder_settings m_settings;
  std::mutex m_mutex;
  std::unique_ptr<active> m_active;
  std::map<std::string, std::filesystem::path> m_finished;  // recordings stopped and not yet saved
  std::shared_ptr<std::function<void(const json&)>> m_on_ended;
};

void register_recorder_bridge(command_table& table, std::shared_ptr<recorder_service> service);

}  // namespace varno::shell
