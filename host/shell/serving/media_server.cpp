#include "media_server.h"

#include <fstream>
#include <thread>

#include <httplib.h>

#include "http_thread.h"

#include "bridge/access_checks.h"
#include "data/file_access.h"

namespace varno::shell {

struct media_server::impl {
  std::vector<std::filesystem::path> roots;
  std::string origin;
  std::string token = random_token();
  httplib::Server server;
  http_thread thread;
  int port = 0;
};

media_server::media_server(std::vector<std::filesystem::path> roots, std::string allowed_origin)
    : m_impl(new impl{std::move(roots), std::move(allowed_origin), random_token(), {}, {}, 0}) {
  auto* d = m_impl.get();
  d->server.set_keep_alive_max_count(1000);
  // A small fixed pool (httplib would start a thread per core): a player and its seeks need a few.
  d->server.new_task_queue = [] { return new httplib::ThreadPool(4); };
  d->server.Get(".*", [d](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", d->origin);
    std::string expected_host = "127.0.0.1:" + std::to_string(d->port);
    std::string prefix = "/" + d->token + "/";
    if (req.get_header_value("Host") != expected_host || req.path.compare(0, prefix.size(), prefix) != 0) {
      res.status = 403;
      return;
    }
    // httplib has decoded the path already.
    std::string path = req.path.substr(prefix.size());
    // The range is checked here so that an unsatisfiable one gets 416 with the size, as the asset
    // protocol answers it; httplib serves the satisfiable ones.
    file_answer plan = plan_file_answer(path, req.get_header_value("Range"), d->roots);
    if (plan.status != 200 && plan.status != 206) {
      res.status = plan.status;
      for (const auto& [name, value] : plan.headers)
        if (name == "Content-Range" || name == "Accept-Ranges") res.set_header(name.c_str(), value);
      return;
    }
    auto file = std::make_shared<std::ifstream>(plan.file, std::ios::binary);
    if (!*file) {
      res.status = 404;
      return;
    }
    // httplib answers the range over this provider of the whole file, but serves a range ending
    // past the file unclipped (and breaks off): it gets the range the plan clipped instead.
    if (plan.status == 206)
      const_cast<httplib::Request&>(req).ranges = {
          {static_cast<ssize_t>(plan.offset), static_cast<ssize_t>(plan.offset + plan.length - 1)}};
    res.set_content_provider(plan.total, plan.content_type,
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                               char buf[64 * 1024];
                               file->clear();
                               file->seekg(static_cast<std::streamoff>(offset));
                               while (length > 0) {
                                 size_t n = std::min(length, sizeof buf);
                                 file->read(buf, static_cast<std::streamsize>(n));
                                 auto got = static_cast<size_t>(file->gcount());
                                 if (got == 0) return false;
                                 if (!sink.write(buf, got)) return false;
                                 length -= got;
                               }
                               return true;
                             });
  });
}

media_server::~media_server() { stop(); }

bool media_server::start() {
  auto* d = m_impl.get();
  d->port = d->server.bind_to_any_port("127.0.0.1");
  if (d->port <= 0) return false;
  d->thread.start([d] { d->server.listen_after_bind(); });
  return true;
}

void media_server::stop() {
  if (m_impl) m_impl->thread.stop_and_join(&m_impl->server);
}

std::uint16_t media_server::port() const { return static_cast<std::uint16_t>(m_impl->port); }

std::string media_server::base_url() const {
  return "http://127.0.0.1:" + std::to_string(m_impl->port) + "/" + m_impl->token + "/";
}

}  // namespace varno::shell
