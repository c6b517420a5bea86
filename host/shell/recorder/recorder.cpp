/*
 * Records one picture source and one sound source into a WebM file through a GStreamer pipeline
 * whose two branches meet at the muxer. recording::start() builds and plays it, then blocks until
 * a pad probe sees the first buffer reach the file sink. A bus thread then watches for errors and
 * ended streams, and sends end-of-stream into both branches so that the muxer can complete the
 * file. stop() asks for the same end, waits for the bus thread to see it, and joins that thread.
 * Streaming threads, bus thread and callers share the flags in recording::impl under its mutex and
 * condition variable.
 */
#include "recorder.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gst/gst.h>

#include "bridge/log.h"

namespace varno::shell {

namespace {

// Bounds the wait in start() for the first buffer, so a source that stays silent without an error
// still ends in a failure.
constexpr auto start_timeout = std::chrono::seconds(8);

// The static initializer runs once, even with several threads calling, and a failure is remembered
// for the life of the process. gst_init_check reports failure, where gst_init would end the
// program.
bool gst_ready() {
  static const bool ok = [] {
    GError* err = nullptr;
    bool done = gst_init_check(nullptr, nullptr, &err);
    if (err) g_error_free(err);
    return done;
  }();
  return ok;
}

// Null when the factory is not installed. Otherwise the element has a floating reference, which
// the pipeline takes over when the element is added, and a generated name such as "pulsesrc0".
GstElement* make(const char* factory) { return gst_element_factory_make(factory, nullptr); }

// Lets optional settings be skipped on plugin versions that lack them.
bool has_property(GstElement* e, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(e), name) != nullptr;
}

// Puts the failing element's name first, as in "pulsesrc0: ...". start() relies on that prefix to
// tell a microphone failure from a screen failure.
std::string message_text(GstMessage* msg) {
  GError* err = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(msg, &err, &debug);
  std::string text = err ? err->message : "unknown error";
  const char* from = GST_MESSAGE_SRC_NAME(msg);
  if (from) text = std::string(from) + ": " + text;
  if (err) g_error_free(err);
  g_free(debug);
  return text;
}

// Whether a sound server's source can reach its server: it connects when it gets ready, as it would
// in the pipeline.
bool reaches_its_server(GstElement* source) {
  // READY is enough to open the connection without any data flowing. The element goes back to NULL
  // so that it can join the pipeline unstarted, or be released.
  bool ok = gst_element_set_state(source, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  gst_element_set_state(source, GST_STATE_NULL);
  return ok;
}

// The sound server's source named `label`, or its default source. Null with `why` set when none
// can be made: no sound source installed, or no sound server running to take it.
GstElement* microphone_element(const std::string& label, std::string& why) {
  if (!label.empty()) {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GstElement* found = nullptr;
    if (gst_device_monitor_start(monitor)) {
      GList* devices = gst_device_monitor_get_devices(monitor);
      // Stops at the first device whose display name equals the label, so with two devices of the
      // same name the first listed is used.
      for (GList* l = devices; l && !found; l = l->next) {
        GstDevice* device = GST_DEVICE(l->data);
        gchar* name = gst_device_get_display_name(device);
        if (name && label == name) found = gst_device_create_element(device, nullptr);
        g_free(name);
      }
      g_list_free_full(devices, gst_object_unref);
      gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    if (found) return found;
    log().write(log_level::warn, "recorder", "no microphone named \"" + label + "\"; the default one records");
  }
  // The sound servers' own sources first; one whose server does not answer is no use.
  std::string unreachable;
  for (const char* factory : {"pulsesrc", "pipewiresrc"}) {
    GstElement* e = make(factory);
    if (!e) continue;
    if (reaches_its_server(e)) return e;  // still floating: the pipeline takes it
    // Nothing has taken the floating reference yet; sinking it first makes it an ordinary one,
    // which the unref then releases.
    gst_object_ref_sink(e);
    gst_object_unref(e);
    unreachable += (unreachable.empty() ? "" : ", ") + std::string(factory);
  }
  // At least one sound server source is installed but none reached its server. This ends in an
  // error without trying autoaudiosrc, which is used only when neither factory exists.
  if (!unreachable.empty()) {
    why = "no sound server: neither PulseAudio nor PipeWire answers (" + unreachable + ")";
    return nullptr;
  }
  if (GstElement* e = make("autoaudiosrc")) return e;
  why = "no microphone: no sound source of GStreamer is installed (gstreamer1.0-pulseaudio)";
  return nullptr;
}

}  // namespace

// When GStreamer cannot start, all names count as missing.
std::vector<std::string> missing_elements(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  if (!gst_ready()) return names;
  for (const auto& n : names) {
    // A found factory comes with a reference of its own, which has to be given back.
    GstElementFactory* f = gst_element_factory_find(n.c_str());
    if (f) gst_object_unref(f);
    else out.push_back(n);
  }
  return out;
}

// State of one recording. The pipeline, the entry elements, `ended` and `finish_timeout` are set
// before the bus thread starts and stay as they are; the plain fields below the mutex are guarded
// by it. `length` is in nanoseconds.
struct recording::impl {
  GstElement* pipeline = nullptr;
  // Borrowed like audio_entry: the pipeline owns the elements.
  GstElement* video_entry = nullptr;  // first element after each source: end-of-stream goes in here
  GstElement* audio_entry = nullptr;
  ended_fn ended;
  std::thread bus_thread;
  std::atomic<bool> quit{false};
  std::chrono::milliseconds finish_timeout{0};

  std::mutex mutex;
  std::condition_variable changed;
  bool data_seen = false;  // the first buffer reached the file
  bool stopping = false;   // stop() asked for the end
  bool finishing = false;  // the end-of-stream is on its way through every branch
  bool done = false;       // the file is complete
  std::string failure;     // a part of the pipeline failed before the file was complete
  std::string end_reason;  // why the recording ended by itself
  std::uint64_t length = 0;
  bool stopped = false;

  // The order matters: the bus thread uses the pipeline, so it is joined first. Going to NULL then
  // stops the streaming threads, whose probes hold a raw pointer to this object, before its
  // members go.
  ~impl() {
    quit = true;
    if (bus_thread.joinable()) bus_thread.join();
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
    }
  }

  // Time since the pipeline began to play, in nanoseconds: a clock at 12.5 s with a base time of 5
  // s gives 7500000000. Without a clock, or with a clock not past the base time, it is 0.
  std::uint64_t running_time() {
    GstClock* clock = gst_element_get_clock(pipeline);
    if (!clock) return 0;
    GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    GstClockTime base = gst_element_get_base_time(pipeline);
    return now > base ? now - base : 0;
  }

  // Sends end-of-stream into both branches behind their sources, so the file is finished even
  // when a source can no longer end its own stream (it failed, or the other one ended first).
  void finish_branches() {
    // The muxer completes the file only after end-of-stream has arrived on both of its inputs,
    // hence both branches, even if one has already ended.
    for (GstElement* entry : {video_entry, audio_entry}) {
      GstPad* pad = gst_element_get_static_pad(entry, "sink");
      if (!pad) continue;
      gst_pad_send_event(pad, gst_event_new_eos());
      gst_object_unref(pad);
    }
  }

  // Body of the bus thread, and the one place where `done` and `failure` are set. It notifies
  // `changed` after each message it handles, which wakes start() and stop().
  void watch_bus() {
    GstBus* bus = gst_element_get_bus(pipeline);
    while (!quit) {
      // The 100 ms limit lets the loop notice `quit` when no message comes, so joining this thread
      // may take about that long.
      GstMessage* msg = gst_bus_timed_pop_filtered(
          bus, 100 * GST_MSECOND,
          static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_APPLICATION));
      if (!msg) continue;
      bool end_self = false;
      std::string reason;
      {
        std::unique_lock lock(mutex);
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
          if (!done) {
            done = true;
            // The length is normally taken when the end is requested. It can still be 0 here if
            // both sources ended before a branch message was handled, and then the present time
            // serves.
            if (!stopping && length == 0) length = running_time();
            end_self = !stopping;
            reason = end_reason;
          }
        } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
          std::string text = message_text(msg);
          // Before the first buffer there is nothing to keep, and during finishing a second
          // attempt would not help, so the error becomes `failure`. Before data has been seen the
          // callback stays quiet, because start() reports that failure itself.
          if (!data_seen || finishing || done) {
            if (failure.empty() && !done) failure = text;
            end_self = !stopping && data_seen && !done;
            reason = text;
          } else {
            // A source failed mid-recording: keep what was recorded.
            end_reason = text;
            // Set before the lock is released: the end-of-stream sent below passes
            // on_branch_event, which would otherwise take it for a source that ended by itself.
            finishing = true;
            // Taken before the branches drain, so the time spent finishing the file is not
            // counted.
            length = running_time();
            // The probes take this mutex on streaming threads, and pushing the event can wait for
            // those threads; holding the lock across the call could deadlock.
            lock.unlock();
            finish_branches();
            lock.lock();
          }
        } else if (gst_message_has_name(msg, "varno-branch-ended")) {
          // One source ended by itself (a closed screen cast): end the other one as well.
          if (!stopping && !finishing) {
            finishing = true;
            length = running_time();
            lock.unlock();
            finish_branches();
            lock.lock();
          }
        }
        changed.notify_all();
      }
      gst_message_unref(msg);
      // Called without the lock, so the callback may take locks of its own. It must not call
      // stop() directly, since stop() joins this very thread.
      if (end_self && ended) ended(reason);
    }
    gst_object_unref(bus);
  }
};

namespace {

// Removes itself after the first buffer, so later buffers pass without taking the mutex.
GstPadProbeReturn on_first_buffer(GstPad*, GstPadProbeInfo*, gpointer data) {
  auto* d = static_cast<recording::impl*>(data);
  std::lock_guard lock(d->mutex);
  d->data_seen = true;
  d->changed.notify_all();
  return GST_PAD_PROBE_REMOVE;
}

// End-of-stream reaching the muxer on one branch before stop() asked for it.
GstPadProbeReturn on_branch_event(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* d = static_cast<recording::impl*>(data);
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (event && GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
    bool tell;
    {
      std::lock_guard lock(d->mutex);
      tell = !d->stopping && !d->finishing;
    }
    // A streaming thread should not drive the shutdown itself, so it only posts a message, and
    // watch_bus ends the other branch. During stop() or finishing the event is expected and
    // nothing is posted.
    if (tell) {
      GstElement* parent = GST_ELEMENT(gst_pad_get_parent(pad));
      if (parent) {
        gst_element_post_message(
            parent, gst_message_new_application(GST_OBJECT(parent), gst_structure_new_empty("varno-branch-ended")));
        gst_object_unref(parent);
      }
    }
  }
  // The event goes on to the muxer, which needs it to close this branch.
  return GST_PAD_PROBE_OK;
}

// Returns a floating element, or null with `why` set.
GstElement* video_source_element(const video_source& v, int fps, std::string& why) {
  GstElement* src = nullptr;
  switch (v.type) {
    case video_source::kind::x11:
      src = make("ximagesrc");
      if (!src) {
        why = "no screen source: the X11 capture of GStreamer (gstreamer1.0-x) is not installed";
        return nullptr;
      }
      // Left unset when empty, so that ximagesrc falls back to $DISPLAY.
      if (!v.display.empty()) g_object_set(src, "display-name", v.display.c_str(), nullptr);
      g_object_set(src, "use-damage", FALSE, "show-pointer", TRUE, nullptr);
      break;
    case video_source::kind::pipewire: {
      src = make("pipewiresrc");
      if (!src) {
        why = "no screen source: the PipeWire capture of GStreamer (gstreamer1.0-pipewire) is not installed";
        // No element exists to take the descriptor over, so it is closed here.
        if (v.pipewire_fd >= 0) close(v.pipewire_fd);
        return nullptr;
      }
      std::string node = std::to_string(v.node);
      // The node number is passed as text because "path" is a string property.
      g_object_set(src, "fd", v.pipewire_fd, "path", node.c_str(), "do-timestamp", TRUE, nullptr);
      // A still screen sends no frames; the source repeats the last one so the video keeps its rate.
      if (has_property(src, "keepalive-time")) g_object_set(src, "keepalive-time", 1000 / std::max(1, fps), nullptr);
      if (has_property(src, "always-copy")) g_object_set(src, "always-copy", TRUE, nullptr);
      break;
    }
    case video_source::kind::test:
      src = make("videotestsrc");
      if (!src) {
        why = "no test video source";
        return nullptr;
      }
      // A live source produces frames at real speed, as a screen would, instead of as fast as the
      // encoder accepts them.
      g_object_set(src, "is-live", TRUE, "num-buffers", v.test_frames, nullptr);
      break;
  }
  return src;
}

GstElement* caps_filter(const std::string& caps_text) {
  GstElement* f = make("capsfilter");
  GstCaps* caps = gst_caps_from_string(caps_text.c_str());
  g_object_set(f, "caps", caps, nullptr);
  // The filter holds its own reference to the caps, so the local one is given back.
  gst_caps_unref(caps);
  return f;
}

}  // namespace

recording::recording(std::unique_ptr<impl> d) : m_impl(std::move(d)) {}
// Defined here because unique_ptr needs the complete impl to delete it.
recording::~recording() = default;

result<std::unique_ptr<recording>> recording::start(const recording_options& o, ended_fn ended) {
  if (!gst_ready()) return fail("no screen source: GStreamer cannot start");
  // Checked up front so that the error can name every absent element of this list and the make()
  // calls for them below can count on a result.
  auto missing = missing_elements({"videoconvert", "videorate", "vp8enc", "audioconvert", "audioresample", "opusenc",
                                   "webmmux", "filesink", "queue", "capsfilter"});
  if (!missing.empty()) {
    std::string names;
    for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
    return fail("the GStreamer elements " + names + " are not installed (gstreamer1.0-plugins-good, -base)");
  }
  // Keeps the frame rate valid for the caps and divisions that use it: 0 becomes 1, and 120
  // becomes 60.
  const int fps = std::clamp(o.fps, 1, 60);
  std::string why;
  GstElement* vsrc = video_source_element(o.video, fps, why);
  if (!vsrc) return fail(why);
  GstElement* asrc =
      o.audio.type == audio_source::kind::test ? make("audiotestsrc") : microphone_element(o.audio.label, why);
  if (!asrc) {
    // There is no pipeline yet to own the video source, so it is released by hand.
    gst_object_unref(vsrc);
    return fail(why);
  }
  if (o.audio.type == audio_source::kind::test) g_object_set(asrc, "is-live", TRUE, "volume", 0.2, nullptr);

  auto d = std::make_unique<impl>();
  d->ended = std::move(ended);
  d->finish_timeout = o.finish_timeout;
  d->pipeline = gst_pipeline_new("varno-recording");
  gst_object_ref_sink(d->pipeline);

  // Video: source → (rate) → convert → constant rate → VP8.
  GstElement* vcaps = o.video.type == video_source::kind::x11
                          ? caps_filter("video/x-raw,framerate=" + std::to_string(fps) + "/1")
                          : make("identity");
  GstElement* vconv = make("videoconvert");
  GstElement* vrate = make("videorate");
  GstElement* vout = caps_filter("video/x-raw,format=I420,framerate=" + std::to_string(fps) + "/1");
  GstElement* vqueue = make("queue");
  GstElement* venc = make("vp8enc");
  GstElement* vqueue2 = make("queue");
  // Real-time encoding: a recording must never fall behind the screen. One encoder thread: more
  // threads measured several times slower on a busy machine.
  gst_util_set_object_arg(G_OBJECT(venc), "end-usage", "cbr");
  // deadline 1 (a microsecond per frame) selects VP8's real-time mode. A key frame comes at least
  // every two seconds of video, which is 30 frames at 15 fps, so that seeking stays quick.
  g_object_set(venc, "deadline", G_GINT64_CONSTANT(1), "cpu-used", 8, "target-bitrate", 3000000, "keyframe-max-dist",
               fps * 2, nullptr);
  // Setting buffers and bytes to 0 turns those limits off, leaving three seconds as the sole
  // bound. Raw frames are large, 1920 x 1080 x 1.5 = 3110400 bytes in I420 at that size, so a byte
  // limit would be reached after a few frames.
  g_object_set(vqueue, "max-size-time", G_GUINT64_CONSTANT(3) * GST_SECOND, "max-size-buffers", 0u, "max-size-bytes",
               0u, nullptr);

  // Sound: source → convert → resample → Opus.
  GstElement* aconv = make("audioconvert");
  GstElement* ares = make("audioresample");
  GstElement* aqueue = make("queue");
  GstElement* aenc = make("opusenc");
  GstElement* aqueue2 = make("queue");

  GstElement* mux = make("webmmux");
  GstElement* sink = make("filesink");
  g_object_set(sink, "location", o.output.c_str(), nullptr);

  // From here the pipeline owns the elements, and an early return releases them through ~impl.
  gst_bin_add_many(GST_BIN(d->pipeline), vsrc, vcaps, vconv, vrate, vout, vqueue, venc, vqueue2, asrc, aconv, ares,
                   aqueue, aenc, aqueue2, mux, sink, nullptr);
  bool linked = gst_element_link_many(vsrc, vcaps, vconv, vrate, vout, vqueue, venc, vqueue2, nullptr) &&
                gst_element_link_many(asrc, aconv, ares, aqueue, aenc, aqueue2, nullptr) &&
                gst_element_link_pads(vqueue2, "src", mux, "video_%u") &&
                gst_element_link_pads(aqueue2, "src", mux, "audio_%u") && gst_element_link(mux, sink);
  if (!linked) return fail("the recording pipeline cannot be linked");
  // The element right behind the source, here a caps filter or a plain identity, gives
  // finish_branches a sink pad that works without the source's help.
  d->video_entry = vcaps;
  d->audio_entry = aconv;

  for (GstElement* tail : {vqueue2, aqueue2}) {
    GstPad* pad = gst_element_get_static_pad(tail, "src");
    // These queues are the last elements before the muxer, so an end-of-stream seen here has
    // already passed the encoder.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, on_branch_event, d.get(), nullptr);
    gst_object_unref(pad);
  }
  GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
  gst_pad_add_probe(sink_pad, GST_PAD_PROBE_TYPE_BUFFER, on_first_buffer, d.get(), nullptr);
  gst_object_unref(sink_pad);

  // The result is not examined here: a failure arrives as an error message, which waits on the bus
  // until the thread below reads it.
  gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
  impl* raw = d.get();
  d->bus_thread = std::thread([raw] { raw->watch_bus(); });
  {
    std::unique_lock lock(d->mutex);
    // Woken by on_first_buffer or by an error recorded in watch_bus; otherwise it gives up after
    // start_timeout.
    d->changed.wait_for(lock, start_timeout, [&] { return d->data_seen || !d->failure.empty(); });
    if (!d->data_seen) {
      std::string text = d->failure.empty() ? "no data from the screen or the microphone" : d->failure;
      // The failing element names the capture that is missing.
      auto from = [&](GstElement* e) { return text.rfind(std::string(GST_ELEMENT_NAME(e)) + ":", 0) == 0; };
      // Worked out before d.reset(), which destroys the elements it asks about. A timeout without
      // any error counts as a missing screen source.
      std::string kind = from(asrc) ? "no microphone: " : from(vsrc) || d->failure.empty() ? "no screen source: " : "";
      // The mutex lives inside `d`, so it has to be unlocked before `d` is destroyed.
      lock.unlock();
      d.reset();  // releases every capture
      std::error_code ec;
      std::filesystem::remove(o.output, ec);
      return fail(kind.empty() ? "the recording cannot start: " + text : kind + text);
    }
  }
  return std::unique_ptr<recording>(new recording(std::move(d)));
}

result<std::uint64_t> recording::stop() {
  impl* d = m_impl.get();
  std::unique_lock lock(d->mutex);
  if (d->stopped) return fail("the recording has already stopped");
  d->stopped = true;
  // When the file is already complete or has failed, there is nothing to request or wait for, and
  // the length noted earlier stands.
  if (!d->done && d->failure.empty()) {
    if (!d->finishing) {
      // Set before the event goes out, so that the probes and watch_bus treat the coming end as
      // requested and do not call `ended` for it.
      d->stopping = true;
      d->length = d->running_time();
      // Unlocked for the same reason as in watch_bus: the event may reach code that takes this
      // mutex.
      lock.unlock();
      gst_element_send_event(d->pipeline, gst_event_new_eos());
      lock.lock();
    }
    d->changed.wait_for(lock, d->finish_timeout, [&] { return d->done || !d->failure.empty(); });
  }
  bool complete = d->done;
  std::string failure = d->failure;
  std::uint64_t length = d->length;
  lock.unlock();
  // Done on success and failure alike, so the captures are released even when the file could not
  // be completed.
  d->quit = true;
  if (d->bus_thread.joinable()) d->bus_thread.join();
  gst_element_set_state(d->pipeline, GST_STATE_NULL);
  if (!complete)
    return fail(failure.empty() ? "the recording did not finish in time" : "the recording failed: " + failure);
  return length;
}

}  // namespace varno::shell
