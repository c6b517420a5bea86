// The screen recorder against real GStreamer: recordings of the X display (a virtual one, started by
// xvfb-run) with a test tone, checked by GStreamer's discoverer; failures; the bridge's save rules.
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "recorder/recorder.h"
#include "recorder/recorder_bridge.h"
#include "recorder/screencast_portal.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace varno::shell;
using varno::test::call;
using varno::test::read_text;
using varno::test::temp_dir;
using varno::test::write_text;

namespace {

// What the discoverer found in one file. The defaults stand for a file that could not be read: no
// streams, and a length of -1, which no real recording can have.
struct media_info {
  bool video = false;
  bool audio = false;
  double seconds = -1;
  int width = 0;
  int height = 0;
  double fps = 0;
  bool seekable = false;
};

// Waits ten seconds at most. A failure gives the defaults back instead of failing the test here,
// so it shows in the caller's expectations, such as the one on video.
media_info discover(const fs::path& file) {
  media_info info;
  GError* err = nullptr;
  GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &err);
  if (!discoverer) {
    if (err) g_error_free(err);
    return info;
  }
  gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
  GstDiscovererInfo* d = gst_discoverer_discover_uri(discoverer, uri, &err);
  g_free(uri);
  // The error is only freed: an information object can come together with an error, and its result
  // code below decides whether it is used.
  if (err) g_error_free(err);
  if (d && gst_discoverer_info_get_result(d) == GST_DISCOVERER_OK) {
    GstClockTime duration = gst_discoverer_info_get_duration(d);
    // A GstClockTime counts nanoseconds, so 3200000000 divided by GST_SECOND gives 3.2 seconds. An
    // unknown duration leaves the -1.
    if (GST_CLOCK_TIME_IS_VALID(duration)) info.seconds = static_cast<double>(duration) / GST_SECOND;
    info.seekable = gst_discoverer_info_get_seekable(d);
    GList* videos = gst_discoverer_info_get_video_streams(d);
    if (videos) {
      info.video = true;
      auto* v = GST_DISCOVERER_VIDEO_INFO(videos->data);
      info.width = static_cast<int>(gst_discoverer_video_info_get_width(v));
      info.height = static_cast<int>(gst_discoverer_video_info_get_height(v));
      // The frame rate is a fraction, 15/1 giving 15.0. A denominator of 0 leaves fps at 0 instead
      // of making it infinite or not a number.
      unsigned den = gst_discoverer_video_info_get_framerate_denom(v);
      if (den) info.fps = static_cast<double>(gst_discoverer_video_info_get_framerate_num(v)) / den;
    }
    GList* audios = gst_discoverer_info_get_audio_streams(d);
    info.audio = audios != nullptr;
    // These lists hold references to their stream infos, which this call drops together with the
    // list, so `v` must not be used after it. A file without such streams has a null list, which
    // is accepted.
    gst_discoverer_stream_info_list_free(videos);
    gst_discoverer_stream_info_list_free(audios);
  }
  if (d) g_object_unref(d);
  g_object_unref(discoverer);
  return info;
}

// The display is left at its default, so a test that starts these options unchanged needs an X
// server. The test sound takes the place of a microphone.
recording_options x11_with_tone(const fs::path& out) {
  recording_options o;
  o.output = out;
  o.video.type = video_source::kind::x11;
  o.audio.type = audio_source::kind::test;
  return o;
}

}  // namespace

TEST(Recorder, RecordsTheXDisplayWithSoundIntoASeekableWebmOfTheRecordedLength) {
  // Stops here with a hint, since without a display the X source could only fail later with a less
  // telling message.
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  temp_dir dir;
  auto out = dir.path() / "rec.webm";
  auto began = std::chrono::steady_clock::now();
  auto rec = recording::start(x11_with_tone(out));
  ASSERT_TRUE(rec) << rec.error_text();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto length = rec.value()->stop();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ASSERT_TRUE(length) << length.error_text();

  media_info info = discover(out);
  EXPECT_TRUE(info.video);
  EXPECT_TRUE(info.audio);
  EXPECT_TRUE(info.seekable);
  // It holds the three seconds it ran at least, and no more than the time from the start's call to
  // the stop's answer (a busy machine stretches both ends, never the recording beyond them).
  EXPECT_GE(info.seconds, 3.0 - 0.5);
  EXPECT_LE(info.seconds, wall + 0.5);
  // stop answers in nanoseconds: 3100000000 / 1e9 is 3.1 seconds. The recorder's own count and the
  // length written in the file may differ by one second.
  EXPECT_NEAR(static_cast<double>(length.value()) / 1e9, info.seconds, 1.0);
  EXPECT_GE(info.fps, 15.0);
  // The whole screen, at its size (the test's virtual screen is 1280 by 800).
  EXPECT_EQ(info.width, 1280);
  EXPECT_EQ(info.height, 800);
}

// Two starts fail for different causes, the source and the output file, and each cause has its own
// beginning of the message. `rfind(text, 0) == 0` is a starts-with check, so the details after the
// beginning may vary.
TEST(Recorder, ASourceThatCannotStartFailsAndLeavesNoFile) {
  temp_dir dir;
  auto out = dir.path() / "rec.webm";
  auto o = x11_with_tone(out);
  o.video.display = ":987";  // no such display
  auto rec = recording::start(o);
  ASSERT_FALSE(rec);
  EXPECT_EQ(rec.error_text().rfind("no screen source: ", 0), 0u) << rec.error_text();
  EXPECT_FALSE(fs::exists(out));

  // No folder can be created under /proc, not even by root, so this output fails whichever user
  // runs the tests.
  auto unwritable = x11_with_tone("/proc/no-such-folder/rec.webm");
  auto rec2 = recording::start(unwritable);
  ASSERT_FALSE(rec2);
  EXPECT_EQ(rec2.error_text().rfind("the recording cannot start: ", 0), 0u) << rec2.error_text();
}

// Points the sound servers' clients at an empty folder for the test's life, as on a system where none runs.
struct no_sound_server {
  // Outlives the restoring of the variables: the destructor's body runs first and the members are
  // destroyed after it, so no variable points at a removed folder.
  temp_dir runtime;
  // The name and former value of each changed variable. nullopt means it was not set at all, which
  // is kept apart from an empty value so that the destructor can remove it again.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  no_sound_server() {
    const std::string nowhere = (runtime.path() / "none").string();
    // All three are needed: a client finds its server by an explicit address or, without one, by a
    // socket in the runtime folder.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"PULSE_SERVER", "unix:" + nowhere},
                                                          {"PIPEWIRE_REMOTE", nowhere},
                                                          {"XDG_RUNTIME_DIR", runtime.path().string()}}) {
      // The old value is copied before setenv runs, because the text getenv points at may not
      // survive the change.
      const char* old = std::getenv(name.c_str());
      saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~no_sound_server() {
    for (const auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
};

TEST(Recorder, WithoutASoundServerTheMicrophoneIsRefusedNamingThatCause) {
  no_sound_server none;
  temp_dir dir;
  auto out = dir.path() / "rec.webm";
  // Without a label and with one, the missing server has to be named as the cause, not the
  // microphone that cannot be found. The picture comes from the test source, so sound alone can
  // fail, and the audio type keeps its default because the test kind would not need a server.
  for (const std::string label : {"", "Mikrofon Kelas"}) {
    SCOPED_TRACE(label);
    recording_options o;
    o.output = out;
    o.video.type = video_source::kind::test;
    o.audio.label = label;
    auto rec = recording::start(o);
    ASSERT_FALSE(rec);
    EXPECT_EQ(rec.error_text().rfind("no sound server: ", 0), 0u) << rec.error_text();
    EXPECT_FALSE(fs::exists(out));
  }
}

// Only the picture is given a length here. Its end has to end the whole recording, sound included,
// without a call of stop.
TEST(Recorder, ASourceEndingByItselfFinishesTheFileAndTellsSo) {
  temp_dir dir;
  auto out = dir.path() / "rec.webm";
  recording_options o;
  o.output = out;
  o.video.type = video_source::kind::test;
  o.video.test_frames = 30;  // two seconds at 15 frames per second
  o.audio.type = audio_source::kind::test;
  // The callback may run on another thread while this one polls, so the counter is atomic.
  // `reason` is a plain string and is therefore written before the increment: whoever reads 1 here
  // also sees the finished text.
  std::atomic<int> ended{0};
  std::string reason = "unset";
  auto rec = recording::start(o, [&](const std::string& error) {
    reason = error;
    ++ended;
  });
  ASSERT_TRUE(rec) << rec.error_text();
  // 100 rounds of 100 ms wait ten seconds at most, and the loop ends as soon as the callback has
  // counted.
  for (int i = 0; i < 100 && ended == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(ended, 1);
  // An empty text means an orderly end. The starting value "unset" shows that the callback really
  // wrote it.
  EXPECT_EQ(reason, "");
  // A recording that ended by itself still takes one stop, which tells its length.
  auto length = rec.value()->stop();
  ASSERT_TRUE(length) << length.error_text();
  media_info info = discover(out);
  EXPECT_TRUE(info.video);
  EXPECT_TRUE(info.audio);
  EXPECT_NEAR(info.seconds, 2.0, 1.0);
  EXPECT_FALSE(rec.value()->stop()) << "a second stop is refused";
}

TEST(Recorder, ScreenPathFollowsTheSession) {
  struct row {
    const char* type;
    const char* wayland;
    const char* x;
    screen_path expected;
  };
  // A Wayland session often has an X display as well, so Wayland comes first when either the
  // session type or the Wayland display tells of it. An empty variable counts as an unset one: an
  // empty Wayland name with X display ":1" gives x11, and an empty X name alone gives none.
  for (const row& r :
       {row{"wayland", nullptr, ":0", screen_path::portal}, row{nullptr, "wayland-0", ":0", screen_path::portal},
        row{"x11", nullptr, ":0", screen_path::x11}, row{nullptr, "", ":1", screen_path::x11},
        row{"tty", nullptr, nullptr, screen_path::none}, row{nullptr, nullptr, "", screen_path::none}})
    EXPECT_EQ(pick_screen_path(r.type, r.wayland, r.x), r.expected)
        << (r.type ? r.type : "-") << " " << (r.x ? r.x : "-");
}

// The path holds the caller's bus name without its colon and with each dot turned into an
// underscore, then the token: ":1.1234.5" becomes "1_1234_5". Since the path is known beforehand,
// a caller can listen for the answer before it sends the request.
TEST(Recorder, PortalRequestPathsNameTheCaller) {
  EXPECT_EQ(portal_request_path(":1.42", "varno7_1"), "/org/freedesktop/portal/desktop/request/1_42/varno7_1");
  EXPECT_EQ(portal_request_path(":1.1234.5", "t"), "/org/freedesktop/portal/desktop/request/1_1234_5/t");
}

// Gives each test a fresh folder, command table and recorder service, and the tests drive the
// service through its commands by name, as a page would. Picture and sound come from test sources,
// so neither a screen nor a microphone is needed.
class RecorderBridge : public ::testing::Test {
 protected:
  temp_dir dir;
  // Built from `dir`, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  fs::path recordings = dir.path() / "user-local" / "rekaman-layar";
  command_table table;
  std::shared_ptr<recorder_service> service;

  void SetUp() override {
    recorder_settings s;
    s.recordings = recordings;
    // The tests build this path again to look at the staged files, which are named after the
    // recording's id with ".webm", so a change here has to be made there too.
    s.staging = recordings / ".recording";
    s.test_sound = true;
    video_source v;
    v.type = video_source::kind::test;
    s.video = v;
    service = std::make_shared<recorder_service>(s);
    register_recorder_bridge(table, service);
  }
};

TEST_F(RecorderBridge, OneRecordingAtATimeAndAFailedSaveKeepsTheFileForARetry) {
  // A start while one runs (its page was reloaded) finishes and keeps the first.
  auto lost = call(table, "plugin:recorder|start", {{"microphone", nullptr}});
  ASSERT_TRUE(lost) << lost.error_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto started = call(table, "plugin:recorder|start", json::object());
  ASSERT_TRUE(started) << started.error_text();
  EXPECT_NE(started.value()["recording"], lost.value()["recording"]);
  // No stop was called for the first recording, yet its file is complete enough to be read, under
  // its own id in the staging folder.
  EXPECT_TRUE(discover(recordings / ".recording" / (lost.value()["recording"].get<std::string>() + ".webm")).video);

  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto stopped = call(table, "plugin:recorder|stop", json::object());
  ASSERT_TRUE(stopped) << stopped.error_text();
  std::string id = stopped.value()["recording"];
  EXPECT_EQ(id, started.value()["recording"]);
  // The second recording ran for about 1500 ms, which leaves room for a slow start above the limit
  // of 1000.
  EXPECT_GT(stopped.value()["durationMs"].get<long>(), 1000);
  EXPECT_FALSE(call(table, "plugin:recorder|stop", json::object())) << "nothing runs any more";

  // Refused destinations: outside the recordings folder, through "..", onto an existing file.
  fs::create_directories(recordings);
  std::ofstream(recordings / "taken.mp4") << "x";
  // The path with ".." begins with the recordings folder as text but lies beside it, so comparing
  // the beginnings of paths would not be enough. Each refusal also has to leave the staged file
  // where it is, because the accepted save below uses the same id.
  for (const std::string& bad : {(dir.path() / "elsewhere.mp4").string(), (recordings / ".." / "up.mp4").string(),
                                 (recordings / "taken.mp4").string(), std::string("relative.mp4")}) {
    auto saved = call(table, "plugin:recorder|save", {{"recording", id}, {"destination", bad}});
    EXPECT_FALSE(saved) << bad;
  }
  // The single byte written above is still there, so the refused save did not overwrite the
  // existing file.
  EXPECT_EQ(std::ifstream(recordings / "taken.mp4").get(), 'x');

  auto target = recordings / "a.mp4";
  auto saved = call(table, "plugin:recorder|save", {{"recording", id}, {"destination", target.string()}});
  ASSERT_TRUE(saved) << saved.error_text();
  EXPECT_TRUE(discover(target).video);
  EXPECT_FALSE(fs::exists(recordings / ".recording" / (id + ".webm")));
  EXPECT_FALSE(
      call(table, "plugin:recorder|save", {{"recording", id}, {"destination", (recordings / "b.mp4").string()}}))
      << "a saved recording is gone from the staging folder";
}

TEST_F(RecorderBridge, RecordingsLeftUnsavedByAnEarlierRunAreOfferedAndCanBeSaved) {
  // What a crash leaves: finished files in the staging folder, beside things that are not recordings.
  const fs::path staging = recordings / ".recording";
  // The contents are plain text and not media, since listing does not have to decode them and a
  // save has to carry the bytes over unchanged. The times are set by hand because files written in
  // a row would be nearly the same age.
  const auto written = [&](const std::string& name, const std::string& bytes, int minutes_ago) {
    write_text(staging / name, bytes);
    fs::last_write_time(staging / name, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
  };
  written("newer.webm", "webm-b", 5);
  written("older.webm", "webm-a", 50);
  // From here on come things that must not be offered: a file without content, one with another
  // ending, and a folder named like a recording.
  written("empty.webm", "", 1);
  written("notes.txt", "x", 1);
  fs::create_directories(staging / "folder.webm");

  // The running recording is not offered.
  auto running = call(table, "plugin:recorder|start", json::object());
  ASSERT_TRUE(running) << running.error_text();
  auto left = call(table, "plugin:recorder|unsaved", json::object());
  ASSERT_TRUE(left) << left.error_text();
  // Two of the five entries prepared above count, and the file of the running recording is not
  // among them.
  ASSERT_EQ(left.value().size(), 2u) << left.value().dump();
  // The oldest comes first: 50 minutes before 5 minutes.
  EXPECT_EQ(left.value()[0]["recording"], "older");
  EXPECT_EQ(left.value()[1]["recording"], "newer");
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // finishedAt is in milliseconds since 1970 and follows the file's modification time. 50 minutes
  // are 3000000 ms, and five seconds are allowed for the steps in between.
  EXPECT_NEAR(left.value()[0]["finishedAt"].get<double>(), now_ms - 50 * 60 * 1000, 5000);

  auto saved =
      call(table, "plugin:recorder|save", {{"recording", "older"}, {"destination", (recordings / "a.mp4").string()}});
  ASSERT_TRUE(saved) << saved.error_text();
  EXPECT_EQ(read_text(recordings / "a.mp4"), "webm-a");
  EXPECT_FALSE(fs::exists(staging / "older.webm"));

  // A stopped recording that no save took is offered too.
  ASSERT_TRUE(call(table, "plugin:recorder|stop", json::object()));
  left = call(table, "plugin:recorder|unsaved", json::object());
  ASSERT_TRUE(left);
  std::vector<std::string> ids;
  for (const auto& r : left.value()) ids.push_back(r["recording"]);
  // "older" left the list with its save. The recording stopped just now is the youngest and so
  // comes last, under the id its start answered.
  EXPECT_EQ(ids, (std::vector<std::string>{"newer", running.value()["recording"].get<std::string>()}));

  // Without a staging folder there is nothing to offer, and no error.
  fs::remove_all(staging);
  left = call(table, "plugin:recorder|unsaved", json::object());
  ASSERT_TRUE(left) << left.error_text();
  EXPECT_TRUE(left.value().empty());
}

TEST_F(RecorderBridge, ArgumentsAreChecked) {
  // A number is refused as an id because of its type. The second call has the right types and an
  // acceptable destination, and is refused because no staged recording has that id.
  EXPECT_FALSE(call(table, "plugin:recorder|save", {{"recording", 3}, {"destination", "/x"}}));
  EXPECT_FALSE(
      call(table, "plugin:recorder|save", {{"recording", "nope"}, {"destination", (recordings / "x.mp4").string()}}));
}

TEST_F(RecorderBridge, StatusTellsTheRunningRecordingAndEachStopIsAnnounced) {
  std::vector<json> stopped;
  std::mutex m;
  // The callback refers to locals of this test while the service belongs to the fixture and lives
  // longer, so the recording has to be stopped before the test returns. The lock covers a notice
  // that comes from another thread.
  service->set_on_stopped([&](const json& notice) {
    std::lock_guard lock(m);
    stopped.push_back(notice);
  });
  auto idle = call(table, "plugin:recorder|status", json::object());
  ASSERT_TRUE(idle) << idle.error_text();
  // Nothing running is answered with null and not with an error, so a page can ask at any time.
  EXPECT_TRUE(idle.value().is_null());

  auto started = call(table, "plugin:recorder|start", json::object());
  ASSERT_TRUE(started) << started.error_text();
  const std::string id = started.value()["recording"];
  auto running = call(table, "plugin:recorder|status", json::object());
  ASSERT_TRUE(running);
  EXPECT_EQ(running.value()["recording"], id);
  EXPECT_EQ(running.value()["state"], "recording");
  // Status repeats the time from the start's answer exactly instead of reading the clock again, so
  // a page that asks later counts from the same moment.
  EXPECT_EQ(running.value()["startedAt"], started.value()["startedAt"]);
  EXPECT_EQ(running.value()["ended"], false);
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_NEAR(running.value()["startedAt"].get<double>(), now_ms, 2000);

  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  auto done = call(table, "plugin:recorder|stop", json::object());
  ASSERT_TRUE(done) << done.error_text();
  EXPECT_TRUE(call(table, "plugin:recorder|status", json::object()).value().is_null());
  // Held while the vector is read, since the callback writes to it under the same lock. Nothing
  // waits for the notice here, so it must have been given by the time stop answers, and exactly
  // once.
  std::lock_guard lock(m);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0]["recording"], id);
  EXPECT_EQ(stopped[0]["durationMs"], done.value()["durationMs"]);
  EXPECT_TRUE(stopped[0]["error"].is_null());
}

TEST_F(RecorderBridge, EachRecordingIsAJobThatEndsWithItsStop) {
  auto jobs = std::make_shared<job_registry>();
  // Handed over before the first start, so that this recording already gets a job.
  service->set_jobs(jobs);
  auto started = call(table, "plugin:recorder|start", json::object());
  ASSERT_TRUE(started) << started.error_text();
  auto running = jobs->list();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].kind, "recording");
  EXPECT_EQ(running[0].state, job_state::running);
  EXPECT_EQ(running[0].detail["recording"], started.value()["recording"]);
  EXPECT_EQ(running[0].detail["startedAt"], started.value()["startedAt"]);

  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto done = call(table, "plugin:recorder|stop", json::object());
  ASSERT_TRUE(done) << done.error_text();
  // Found by the id it had while running: a job stays in the registry after its end, and its
  // detail then holds the length as well.
  auto ended = jobs->find(running[0].id);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->state, job_state::succeeded);
  EXPECT_EQ(ended->detail["durationMs"], done.value()["durationMs"]);
  // The next recording is a job of its own, listed before the ended one.
  ASSERT_TRUE(call(table, "plugin:recorder|start", json::object()));
  auto next = jobs->list();
  ASSERT_EQ(next.size(), 2u);
  EXPECT_NE(next[0].id, running[0].id);
  EXPECT_EQ(next[0].state, job_state::running);
  EXPECT_EQ(next[1].id, running[0].id);
  // Leaves no recording running when the fixture is destroyed.
  ASSERT_TRUE(call(table, "plugin:recorder|stop", json::object()));
}

// Makes its own service instead of using the fixture's, because the timeout belongs to the
// settings a service is constructed with.
TEST(RecorderService, ARecordingThatCannotBeFinishedInTimeIsKeptAndOfferedUnsaved) {
  temp_dir dir;
  const fs::path recordings = dir.path() / "rekaman-layar";
  recorder_settings s;
  s.recordings = recordings;
  s.staging = recordings / ".recording";
  s.test_sound = true;
  s.video = video_source{};
  s.video->type = video_source::kind::test;
  s.finish_timeout = std::chrono::milliseconds(0);  // no stop can wait for the file's end
  auto service = std::make_shared<recorder_service>(s);
  command_table table;
  register_recorder_bridge(table, service);
  json notice;
  service->set_on_stopped([&](const json& n) { notice = n; });

  auto started = call(table, "plugin:recorder|start", json::object());
  ASSERT_TRUE(started) << started.error_text();
  const std::string id = started.value()["recording"];
  const fs::path file = s.staging / (id + ".webm");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  auto stopped = call(table, "plugin:recorder|stop", json::object());
  ASSERT_FALSE(stopped) << "the file was not finished";
  // The notice goes out although the stop failed. It carries the same error text as the stop's
  // answer, and the length is null because none is known.
  EXPECT_EQ(notice["recording"], id);
  EXPECT_TRUE(notice["durationMs"].is_null());
  EXPECT_EQ(notice["error"], stopped.error_text());

  ASSERT_TRUE(fs::exists(file)) << "a recording is never deleted by its stop";
  // Taken once here and compared after half a second: a source still writing would have made the
  // file grow by then. The lower limit of 1000 bytes shows that there is captured data to lose.
  const auto size = fs::file_size(file);
  EXPECT_GT(size, 1000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(fs::file_size(file), size) << "nothing is captured after the stop";
  auto left = call(table, "plugin:recorder|unsaved", json::object());
  ASSERT_TRUE(left) << left.error_text();
  ASSERT_EQ(left.value().size(), 1u) << left.value().dump();
  EXPECT_EQ(left.value()[0]["recording"], id);

  // Read before the save, which takes the file out of the staging folder. The file was never
  // properly finished, so it is compared byte by byte and not given to the discoverer.
  const std::string bytes = read_text(file);
  auto saved =
      call(table, "plugin:recorder|save", {{"recording", id}, {"destination", (recordings / "a.mp4").string()}});
  ASSERT_TRUE(saved) << saved.error_text();
  EXPECT_EQ(read_text(recordings / "a.mp4"), bytes);
}
