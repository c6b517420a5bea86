// Screen recording in the host with GStreamer: the screen (the X display, or a PipeWire stream that
// the desktop portal hands out on Wayland) and a microphone of the sound server, into one WebM file
// (VP8 and Opus) whose duration and cues are written when the recording ends.
// It exists because the web view's MediaRecorder on Debian 12 (GStreamer 1.22) writes no video;
// once the web view records video it can go, and the page's recorder object with it.
//
// Threads: start() and stop() block and may be called from any thread but the window thread
// (a portal stream waits for the window thread's dialogs); the ended callback runs on the
// recording's own bus thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/result.h"

namespace varno::shell {

struct video_source {
  enum class kind { x11, pipewire, test };
  kind type = kind::x11;
  std::string display;     // x11: the X display's name; empty: $DISPLAY
  int pipewire_fd = -1;    // pipewire: the portal's remote (the recording closes it)
  std::uint32_t node = 0;  // pipewire: the stream's node
  int test_frames = -1;    // test: frames before the source ends by itself; -1: never
};

struct audio_source {
  enum class kind { device, test };
  kind type = kind::device;
  // device: the sound server's source whose name the page showed; empty or unknown: the default source
  std::string label;
};

struct recording_options {
  std::filesystem::path output;
  video_source video;
  audio_source audio;
  int fps = 15;
};

class recording {
 public:
  // The recording ended by itself: the screen source closed (the system's own "stop sharing"), or
  // a part of the pipeline failed (`error` says what). stop() then answers what was recorded.
  using ended_fn = std::function<void(const std::string& error)>;

  // Starts and waits until the first data reaches the file; a source that cannot start fails here.
  static result<std::unique_ptr<recording>> start(const recording_options& options, ended_fn ended = {});
  ~recording();
  recording(const recording&) = delete;
  recording& operator=(const recording&) = delete;

  // Ends every stream and waits until the file is complete; answers the length recorded in
  // nanoseconds. Every capture is released, whatever the outcome. Once only.
  result<std::uint64_t> stop();

  struct impl;

 private:
  explicit recording(std::unique_ptr<impl> d);
  std::unique_ptr<impl> m_impl;
};

// The GStreamer elements of `names` that are not installed.
std::vector<std::string> missing_elements(const std::vector<std::string>& names);

}  // namespace varno::shell
