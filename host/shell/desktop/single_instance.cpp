/*
 * Arbitrates between processes with a folder lock, and uses a local socket for the conversation
 * between the process that has the lock and one that wants it. `acquire` tries the lock first and
 * talks to the holder when it is taken; the reply decides whether it returns null, blocks for the
 * lock or tries again. `serve` then accepts callers on its own thread and parks each descriptor in
 * `waiting` until the window is forward or `set_leaving` turns the caller away. The lock decides
 * who runs; the socket merely carries messages, so failing to listen is logged and does not stop
 * the start.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "bridge/log.h"
#include "bridge/os_support.h"

namespace varno::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* log_target = "shell";
constexpr const char* leaving_reply = "leaving\n";

// An abstract socket address (no file to leave behind) named after the folder and the user.
sockaddr_un address_of(const fs::path& folder, socklen_t& length) {
  // Each byte is xored in and then multiplied, with unsigned wrap-around, so a path of any length
  // gives 16 hex digits. For user 1000 the name has 15 + 4 + 1 + 16 = 36 characters, well within
  // both `name` and `sun_path`.
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : folder.string()) hash = (hash ^ c) * 1099511628211ull;
  char name[80];
  int n = std::snprintf(name, sizeof name, "varno-instance-%u-%016llx", static_cast<unsigned>(::getuid()),
                        static_cast<unsigned long long>(hash));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copying from the second byte leaves `sun_path[0]` zero, which is what makes the address
  // abstract.
  std::memcpy(addr.sun_path + 1, name, static_cast<std::size_t>(n));
  // Abstract names are compared over their whole given length, so it must end exactly at the name:
  // trailing zeros would make a different address.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return addr;
}

constexpr const char* shown_reply = "shown\n";

void write_text(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    // MSG_NOSIGNAL turns a peer that has already gone into an error return; otherwise SIGPIPE
    // could end the process.
    ssize_t n = ::send(fd, text, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string read_line(int fd) {
  std::string line;
  char c;
  // Stops at 64 bytes without a newline; on end of stream, error or timeout the caller gets
  // whatever came before, possibly an empty line.
  while (line.size() < 64) {
    ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

// Held by shared pointer from the instance, the server thread and the `shown` callbacks, so a
// callback that runs late still finds the mutex and the set. `mutex` guards `leaving` and
// `waiting`.
struct single_instance::state {
  int lock_fd = -1;
  int listen_fd = -1;
  // Pipe that ends the server's poll: the destructor writes to [1], the thread watches [0].
  int wake[2] = {-1, -1};
  std::mutex mutex;
  bool leaving = false;
  bool stopped = false;
  std::set<int> waiting;  // clients told nothing yet
  std::thread server;

  // Tells a waiting client that the window is forward, once (that this process ends, if it does).
  void answer_shown(int fd) {
    std::lock_guard lock(mutex);
    // Whoever takes the descriptor out of the set must answer and close it; a second call, or one
    // after `set_leaving(true)` took it, finds nothing and returns.
    if (!waiting.erase(fd)) return;
    write_text(fd, leaving ? leaving_reply : shown_reply);
    ::close(fd);
  }
};

single_instance::single_instance(std::shared_ptr<state> s) : m_state(std::move(s)) {}

namespace {

// The holder's socket. Its predecessor (ended a moment ago) may still be closing its own.
int listen_on(const sockaddr_un& addr, socklen_t length) {
  // An address still in use is retried 100 times at 20 ms, about two seconds; any other error
  // gives up at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && ::listen(fd, 16) == 0) return fd;
    int err = errno;
    ::close(fd);
    if (err != EADDRINUSE) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

enum class asked { shown, ending, no_answer };

// Asks the holder to bring its window forward.
asked ask_holder(const sockaddr_un& addr, socklen_t length) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return asked::no_answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    ::close(fd);
    return asked::no_answer;
  }
  write_text(fd, "show\n");
  // The holder answers once its window is forward, or closes when it ends.
  std::string reply = read_line(fd);
  ::close(fd);
  // Anything but "shown" counts as ending, including the empty line read when the holder closes
  // without a reply.
  return reply == "shown" ? asked::shown : asked::ending;
}

}  // namespace

result<std::unique_ptr<single_instance>> single_instance::acquire(const fs::path& data_folder) {
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  auto s = std::make_shared<state>();
  // Close-on-exec matters here: a flock belongs to the open file description, so a program started
  // with this descriptor inherited would keep the folder locked after this process ended.
  s->lock_fd = ::open(data_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s->lock_fd < 0) return fail("cannot open " + data_folder.string() + ": " + errno_text(errno));
  // Resolving links and relative parts lets different spellings of one folder reach the same
  // socket; if that fails, the path is used as given.
  fs::path named = fs::canonical(data_folder, ec);
  socklen_t length = 0;
  const sockaddr_un addr = address_of(ec ? data_folder : named, length);

  auto hold = [&]() -> result<std::unique_ptr<single_instance>> {
    s->listen_fd = listen_on(addr, length);
    if (s->listen_fd < 0) log_warn(log_target, "later starts cannot reach this one: " + errno_text(errno));
    return std::unique_ptr<single_instance>(new single_instance(s));
  };
  // The deadline is checked between attempts, so it limits the retries after `no_answer`, not the
  // blocking wait for a holder that is ending.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::flock(s->lock_fd, LOCK_EX | LOCK_NB) == 0) return hold();
    if (errno != EWOULDBLOCK && errno != EINTR)
      return fail("cannot lock " + data_folder.string() + ": " + errno_text(errno));
    switch (ask_holder(addr, length)) {
      case asked::shown: return std::unique_ptr<single_instance>();
      case asked::ending:
        // The holder is handing over: wait for it to end.
        while (::flock(s->lock_fd, LOCK_EX) != 0)
          if (errno != EINTR) return fail("cannot lock " + data_folder.string() + ": " + errno_text(errno));
        return hold();
      case asked::no_answer:
        // The holder is starting (not listening yet) or ending (its socket closed first).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        break;
    }
  }
  std::fprintf(stderr, "VARNO already runs on %s and did not answer\n", data_folder.string().c_str());
  return std::unique_ptr<single_instance>();
}

void single_instance::serve(present_fn present) {
  auto s = m_state;
  // The order of the tests matters: `pipe2` runs only when there is a socket and no server yet, so
  // a repeated call leaves the running thread's pipe untouched.
  if (s->listen_fd < 0 || s->server.joinable() || ::pipe2(s->wake, O_CLOEXEC) != 0) return;
  s->server = std::thread([s, present = std::move(present)] {
    for (;;) {
      pollfd fds[2] = {{s->listen_fd, POLLIN, 0}, {s->wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The wake-up is looked at before the socket, so a stop wins over a client that arrived at
      // the same time.
      if (fds[1].revents) return;
      int fd = ::accept4(s->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ucred peer{};
      socklen_t size = sizeof peer;
      // One thread serves all clients, so a silent one may hold up each receive for two seconds at
      // most.
      timeval timeout{2, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid() ||
          read_line(fd) != "show") {
        ::close(fd);
        continue;
      }
      bool leaving;
      {
        // Reading the flag and adding the client under one lock leaves no gap: either this sees
        // `leaving`, or `set_leaving` finds the client in the set.
        std::lock_guard lock(s->mutex);
        leaving = s->leaving;
        if (!leaving) s->waiting.insert(fd);
      }
      if (leaving) {
        write_text(fd, leaving_reply);
        ::close(fd);
        continue;
      }
      log_info(log_target, "a second start on this data folder: its window is brought forward");
      present([s, fd] { s->answer_shown(fd); });
    }
  });
}

void single_instance::set_leaving(bool on) {
  std::set<int> waiting;
  {
    std::lock_guard lock(m_state->mutex);
    m_state->leaving = on;
    if (on) waiting.swap(m_state->waiting);
  }
  for (int fd : waiting) {
    write_text(fd, leaving_reply);
    ::close(fd);
  }
}

single_instance::~single_instance() {
  // Clients still waiting are answered first, then the thread is joined, and only then are the
  // descriptors it polls closed. Those never opened are still -1 and are skipped.
  set_leaving(true);
  if (m_state->server.joinable()) {
    char c = 1;
    (void)!::write(m_state->wake[1], &c, 1);
    m_state->server.join();
  }
  for (int fd : {m_state->listen_fd, m_state->wake[0], m_state->wake[1], m_state->lock_fd})
    if (fd >= 0) ::close(fd);
}

}  // namespace varno::shell
