// Test-only host: serves every command of the pages, registered by the app's own registration
// (registration.h) with stand-ins where the app has windows and a desktop, over loopback HTTP so the
// page's tests run against the real dispatcher and real SQLite.
//
//   varno-bridge-server DATA_FOLDER
//
// Listens on 127.0.0.1 on a port the system picks and prints "PORT TOKEN" on one line. Every request
// must carry the token in X-Varno-Token. Ends when standard input closes (the test runner went away).
//   POST /invoke/<command>   body: the JSON arguments          → 200 JSON result | 400 error text
//   POST /binary/<command>   X-Varno-Args: percent-encoded JSON, body: raw bytes (argument `bytes`)
//                            → 200 raw bytes for a binary result, JSON otherwise | 400 error text
//   GET  /names              → the registered command names (the app registers the same)
//   GET  /events             → {toPages, fromPages}: the names of the events the host sends and hears
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "bridge/access_checks.h"
#include "bridge/commands.h"
#include "bridge/events.h"
#include "bridge/json_text.h"
#include "bridge/task_pool.h"
#include "data/file_access.h"
#include "data/fs_bridge.h"
#include "desktop/desktop.h"
#include "registration.h"
#include "test_dialog.h"
#include "window.h"

namespace fs = std::filesystem;
using namespace varno::shell;

namespace {

// One caller at a time, as on the window thread; async work still runs on the bridges' own threads.
result<json> run(const command_table& table, std::mutex& window_thread, const std::string& name, const json& args) {
  std::promise<result<json>> answer;
  auto future = answer.get_future();
  {
    std::lock_guard lock(window_thread);
    table.dispatch(name, args, call_context{"main"}, [&answer](result<json> r) { answer.set_value(std::move(r)); });
  }
  return future.get();
}

void answer(httplib::Response& res, const result<json>& r) {
  if (!r.ok()) {
    res.status = 400;
    res.set_content(r.error_text(), "text/plain; charset=utf-8");
  } else if (r.value().is_binary() && !is_json_text(r.value())) {
    const auto& bytes = r.value().get_binary();
    res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
  } else {
    res.set_content(answer_json(r.value()), "application/json");
  }
}

// No windows in this host: the splash hand-over answers that "main" is gone.
struct no_windows : varno::window_ops {
  bool exists(const std::string&) override { return false; }
  bool close(const std::string&) override { return false; }
  bool set_fullscreen(const std::string&, bool) override { return false; }
  bool show(const std::string&) override { return false; }
};

// No desktop either: dialogs answer from the test's list (see test_dialog.h) and cancel without
// one; links, the clipboard and a relaunch are refused; window requests and page events go nowhere.
class test_desktop final : public desktop_ops {
 public:
  explicit test_desktop(fs_scope files) : m_files(std::move(files)), m_answers(varno::test_dialog_answers()) {}

  void page_event(const std::string&, const json&) override {}
  void minimize_window(const std::string&) override {}
  void close_window(const std::string&) override {}
  status open_url(const std::string&) override { return fail("the test host opens no links"); }
  status write_clipboard(const std::string&) override { return fail("no clipboard"); }
  status relaunch() override { return fail("the test host cannot start again"); }

  void file_dialog(const call_context&, const json& args, bool, reply_fn reply) override {
    auto answer = m_answers ? m_answers(args) : std::nullopt;
    if (!answer) return reply(json(nullptr));
    for (const auto& p : answer->is_array() ? *answer : json::array({*answer}))
      if (p.is_string()) m_files.allow(p.get<std::string>());
    reply(*answer);
  }

 private:
  fs_scope m_files;
  std::function<std::optional<json>(const json&)> m_answers;
};

// Tests that stop the host in the middle of a backup job slow its steps down.
std::chrono::milliseconds job_step_delay() {
  const char* ms = std::getenv("VARNO_TEST_JOB_STEP_MS");
  return std::chrono::milliseconds(ms ? std::atoi(ms) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: varno-bridge-server DATA_FOLDER\n";
    return 2;
  }
  const fs::path data = fs::absolute(argv[1]);
  std::error_code ec;
  for (const char* sub : {"", "Documents", "Downloads"}) fs::create_directories(data / sub, ec);

  command_table table;
  fs_scope files(data, data / "Documents", data / "Downloads");
  auto bridges = varno::register_commands(table, {.app_data = data,
                                                  .files = files,
                                                  .windows = std::make_shared<no_windows>(),
                                                  .desktop = std::make_shared<test_desktop>(files),
                                                  .pool = task_pool::shared(),
                                                  .test_sound = true,
                                                  .job_step_delay = job_step_delay()});
  if (!bridges) {
    std::cerr << bridges.error_text() << '\n';
    return 1;
  }

  const std::string token = random_token();
  std::mutex window_thread;
  httplib::Server server;
  server.set_tcp_nodelay(true);  // small answers must not wait for delayed acknowledgements
  // One request a connection. A kept-alive connection is closed by the server after its idle
  // time while the test's client, late on a busy machine, may be sending on it again ("other
  // side closed"); a fresh loopback connection per request costs next to nothing.
  server.set_keep_alive_max_count(1);

  server.set_pre_routing_handler([&token](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("X-Varno-Token") == token) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("forbidden", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post(R"(/invoke/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    json args = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (args.is_discarded()) return answer(res, fail("the arguments are not JSON"));
    answer(res, run(table, window_thread, req.matches[1], args));
  });

  server.Post(R"(/binary/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    auto decoded = percent_decode(req.get_header_value("X-Varno-Args"));
    json args =
        decoded ? json::parse(decoded->empty() ? "{}" : *decoded, nullptr, false) : json(json::value_t::discarded);
    if (args.is_discarded() || !args.is_object()) return answer(res, fail("the arguments are not a JSON object"));
    args["bytes"] = json::binary(std::vector<std::uint8_t>(req.body.begin(), req.body.end()));
    answer(res, run(table, window_thread, req.matches[1], args));
  });

  server.Get("/names", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(json(table.names()).dump(), "application/json");
  });

  server.Get("/events", [](const httplib::Request&, httplib::Response& res) {
    auto names = [](const auto& list) {
      json out = json::array();
      for (const auto& e : list) out.push_back(std::string(e));
      return out;
    };
    json all = {{"toPages", names(events::to_pages)}, {"fromPages", names(events::from_pages)}};
    res.set_content(all.dump(), "application/json");
  });

  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::thread watcher([&server] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.stop();
  });
  // One write, so a log line that a start-up job writes meanwhile stays on its own line.
  const std::string first_line = std::to_string(port) + ' ' + token + '\n';
  std::fwrite(first_line.data(), 1, first_line.size(), stdout);
  std::fflush(stdout);
  server.listen_after_bind();
  watcher.join();
  return 0;
}
