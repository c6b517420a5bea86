// Start-up: pick the port, wire the bridges, build the windows, run the event loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bridge/events.h"
#include "bridge/log.h"
#include "bridge/task_pool.h"
#include "config.h"
#include "data/paths.h"
#include "data_folder_check.h"
#include "desktop/application.h"
#include "desktop/single_instance.h"
#include "own_commands.h"
#include "registration.h"
#include "serving/asset_server.h"
#include "serving/media_server.h"
#include "serving/port.h"
#ifdef VARNO_AUTOMATION
#include "test_dialog.h"
#endif
#include "window.h"
#include "wiring.h"

namespace {

// The window operations of the running application; none after it has gone.
struct app_windows : varno::window_ops {
  std::shared_ptr<varno::app_link> link;
  template <class F>
  bool on_app(F f) {
    bool done = false;
    return link && link->with([&](varno::shell::application& a) { done = f(a); }) && done;
  }
  bool exists(const std::string& label) override {
    return on_app([&](auto& a) { return a.window_exists(label); });
  }
  bool close(const std::string& label) override {
    return on_app([&](auto& a) { return a.close_window(label); });
  }
  bool set_fullscreen(const std::string& label, bool on) override {
    return on_app([&](auto& a) { return a.set_fullscreen(label, on); });
  }
  bool show(const std::string& label) override {
    return on_app([&](auto& a) { return a.show_window(label); });
  }
};

int fail_start(const std::string& why) {
  std::fprintf(stderr, "error while running the application: %s\n", why.c_str());
  return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  namespace shell = varno::shell;
  const auto app_data = shell::app_data_dir(varno::app_identifier);
  // One host per data folder: a second start brings the first one's window forward and ends. The
  // instance is kept until the process ends (never destroyed), so the lock outlives every job.
  auto locked = shell::single_instance::acquire(app_data);
  if (locked && !locked.value()) return EXIT_SUCCESS;
  shell::single_instance* instance = locked ? locked.value().release() : nullptr;
  if (!locked) std::fprintf(stderr, "%s; starting without the data folder's lock\n", locked.error_text().c_str());

  auto port = shell::pick_unused_port();
  if (!port) {
    std::fprintf(stderr, "failed to find unused port\n");
    return EXIT_FAILURE;
  }
  shell::init_platform(&argc, &argv);

  if (!varno::data_folder_writable(app_data)) return EXIT_FAILURE;
  shell::task_pool& pool = shell::task_pool::shared();

  shell::media_server media({app_data}, "app://localhost");
  const bool media_up = media.start();
  const std::string media_origin = media_up ? "http://127.0.0.1:" + std::to_string(media.port()) : "";
  auto config = varno::make_app_config(app_data, media_origin);
  if (media_up) config.media_base = media.base_url();
  if (instance) config.handing_over = [instance](bool on) { instance->set_leaving(on); };
  shell::fs_scope files(app_data, shell::documents_dir(), shell::downloads_dir());
  varno::configure_file_scope(config, files);
#ifdef VARNO_AUTOMATION
  config.automation = true;
  config.test_open_dialog = varno::test_dialog_answers();
  constexpr bool test_sound = true;  // the virtual display of the tests has no sound server
  // Lets the end-to-end tests catch a backup job in each of its phases.
  const char* step_ms = std::getenv("VARNO_TEST_JOB_STEP_MS");
  const std::chrono::milliseconds job_step_delay{step_ms ? std::atoi(step_ms) : 0};
#else
  constexpr bool test_sound = false;
  constexpr std::chrono::milliseconds job_step_delay{0};
#endif

  // The builder: the application is filled with its commands here and creates its windows below.
  shell::asset_lookup assets(shell::embedded_assets());
  shell::asset_server server(assets, config.csp);
  shell::command_table commands;
  shell::application app(config, assets, commands);
  auto windows = std::make_shared<app_windows>();

  // 1. the local asset server; 2. SQL, 3. log, 4. store, 5. the own commands, then the shell's
  // page modules and the recorder (registration.h).
  server.start(*port);
  auto bridges = varno::register_commands(commands, {.app_data = app_data,
                                                     .files = files,
                                                     .windows = windows,
                                                     .desktop = app.desktop(),
                                                     .pool = pool,
                                                     .test_sound = test_sound,
                                                     .job_step_delay = job_step_delay});
  if (!bridges) return fail_start(bridges.error_text());
  auto recorder = bridges.value().recorder;

  if (auto s = shell::log().prepare(app_data / "logs", std::string(varno::product_name) + ".log"); !s)
    return fail_start(s.error_text());

  auto link = std::make_shared<varno::app_link>(app);
  windows->link = link;
  shell::log().set_page_sink([link, &pool](const std::string& line, shell::log_level level) {
    pool.submit([link, line, level] {
      link->with([&](shell::application& a) {
        a.emit(shell::events::log_line, {{"message", line}, {"level", static_cast<int>(level)}});
      });
    });
  });
  varno::connect_recorder(*recorder, link);
  // Every page hears of every job, so a page that replaced the one that started a job still does.
  bridges.value().jobs->set_event_sink([link](shell::event_name event, const shell::json& payload) {
    link->with([&](shell::application& a) { a.emit(event, payload); });
  });
  app.on_window_closed([windows](const std::string& label) { varno::on_window_closed(*windows, label); });

  if (auto s = app.create_windows(); !s) return fail_start(s.error_text());
  if (instance)
    instance->serve([link](std::function<void()> shown) {
      if (!link->with([&](shell::application& a) { a.bring_forward(shown); })) shown();
    });
#ifdef VARNO_AUTOMATION
  varno::start_update_check(app, link, pool, varno::test_update_overrides());
#else
  varno::start_update_check(app, link, pool);
#endif
  int rc = app.run();
  if (instance) instance->set_leaving(true);  // a start from now on waits for this one to end
  shell::log().set_page_sink(nullptr);
  recorder->shutdown();
  link->release();
  media.stop();
  server.stop();
  return rc;
}
