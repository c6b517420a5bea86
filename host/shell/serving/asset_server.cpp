#include "asset_server.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <httplib.h>

#include "bridge/os_support.h"
#include "http_thread.h"

namespace varno::shell {

struct asset_server::impl {
  asset_lookup lookup;
  std::string csp;
  httplib::Server server;
  http_thread thread;
  std::atomic<bool> failed{false};
};

asset_server::asset_server(asset_lookup lookup, std::string csp)
    : m_impl(new impl{lookup, std::move(csp), {}, {}, {}}) {
  auto* d = m_impl.get();
  // A small fixed pool: the pages seldom call this server (httplib would start a thread per core).
  d->server.new_task_queue = [] { return new httplib::ThreadPool(2); };
  d->server.Get(".*", [d](const httplib::Request& req, httplib::Response& res) {
    auto asset = d->lookup.find_decoded(req.path);  // httplib has decoded the path once
    if (!asset) {
      res.status = 404;
      return;
    }
    res.status = 200;
    if (asset->is_html) res.set_header("Content-Security-Policy", d->csp);
    res.set_content(asset->bytes, asset->content_type);
  });
}

asset_server::~asset_server() { stop(); }

void asset_server::start(std::uint16_t port) {
  auto* d = m_impl.get();
  d->thread.start([d, port] {
    // Bound first so that the cause of a failure (errno of the bind or listen) is still at hand.
    errno = 0;
    if (!d->server.bind_to_port("127.0.0.1", port)) {
      int cause = errno;
      std::fprintf(stderr, "Unable to spawn server: cannot listen on localhost:%u: %s\n", unsigned(port),
                   cause ? errno_text(cause).c_str() : "the address could not be bound");
      d->failed = true;
      return;
    }
    if (!d->server.listen_after_bind()) {
      std::fprintf(stderr, "Unable to spawn server: accepting connections on localhost:%u failed\n", unsigned(port));
      d->failed = true;
    }
  });
}

bool asset_server::wait_listening() const {
  while (!m_impl->failed && !m_impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return !m_impl->failed;
}

void asset_server::stop() {
  if (m_impl) m_impl->thread.stop_and_join(&m_impl->server);
}

}  // namespace varno::shell
