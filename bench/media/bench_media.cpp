// The media endpoint's answer to a seek, as a player makes it: on a kept-alive connection, after
// an earlier answer, ranges at 90 % of a large file. Time to the first byte of the body of a
// 16 KiB range and to the end of a 4 MiB window, against pread() of 1 byte and of the same window
// from the file.
//   bench_media [FILE] [ROUNDS]   (without FILE: 512 MiB of random bytes in the temp folder)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/file_access.h"
#include "serving/media_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "bench failed: %s\n", what.c_str());
  std::exit(1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string summary(const std::vector<double>& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%8.3f (%.3f–%.3f)", median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  return buf;
}

// One kept-alive HTTP/1.1 connection, read as a player reads it.
class connection {
 public:
  explicit connection(std::uint16_t port) : m_host("127.0.0.1:" + std::to_string(port)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) die("connect");
  }
  ~connection() { ::close(m_fd); }

  // Sends the request and reads the whole answer; the time to its first body byte and to its end.
  std::pair<double, double> get(const std::string& path, std::uint64_t from, std::uint64_t to) {
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + m_host + "\r\nRange: bytes=" + std::to_string(from) +
                          "-" + std::to_string(to) + "\r\n\r\n";
    auto start = clock_type::now();
    if (::write(m_fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) die("write");
    std::string head;
    double first = -1;
    std::uint64_t body = 0, length = 0;
    bool in_body = false;
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(m_fd, buf, sizeof buf);
      if (n <= 0) die("the endpoint closed the connection");
      std::size_t used = 0;
      if (!in_body) {
        head.append(buf, static_cast<std::size_t>(n));
        auto end = head.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        if (head.compare(0, 12, "HTTP/1.1 206") != 0) die("answer " + head.substr(0, head.find('\r')));
        auto at = head.find("Content-Length: ");
        if (at == std::string::npos) die("no Content-Length");
        length = std::stoull(head.substr(at + 16));
        used = static_cast<std::size_t>(n) - (head.size() - end - 4);
        in_body = true;
      }
      std::uint64_t got = static_cast<std::uint64_t>(n) - used;
      if (got > 0 && first < 0) first = ms_since(start);
      body += got;
      if (body >= length) return {first, ms_since(start)};
    }
  }

 private:
  std::string m_host;
  int m_fd = -1;
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path file;
  std::filesystem::path made;
  if (argc > 1) {
    file = std::filesystem::absolute(argv[1]);
  } else {
    made = std::filesystem::temp_directory_path() / "varno-bench-media.bin";
    if (!std::filesystem::exists(made) || std::filesystem::file_size(made) != (std::uint64_t{512} << 20)) {
      std::ofstream out(made, std::ios::binary);
      std::mt19937_64 random(7);
      std::vector<std::uint64_t> block(1 << 17);
      for (int i = 0; i < 512; ++i) {
        for (auto& x : block) x = random();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
      }
    }
    file = made;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  std::uint64_t size = std::filesystem::file_size(file);
  constexpr std::uint64_t window = std::uint64_t{4} << 20;
  constexpr std::uint64_t small = 16 << 10;  // a range that fits one segment: its head and body are both small
  if (size < 2 * window) die("the file is smaller than 8 MiB");

  varno::shell::media_server server({file.parent_path()}, "app://localhost");
  if (!server.start()) die("start");
  std::string base = server.base_url();
  std::string path = base.substr(base.find('/', 7)) + varno::shell::percent_encode_component(file.string());

  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(window);
  std::vector<double> first_byte, whole, pread_byte, pread_window;
  auto c = std::make_unique<connection>(server.port());
  c->get(path, 0, 64 * 1024 - 1);  // the player's first read, which leaves the connection kept alive
  for (int i = 0; i < rounds; ++i) {
    // 90 % of the file, a little further every round so the page cache is warm on both sides.
    std::uint64_t at = size / 10 * 9 - window + static_cast<std::uint64_t>(i % 7) * 4096;
    auto endpoint = [&] {
      first_byte.push_back(c->get(path, at, at + small - 1).first);
      whole.push_back(c->get(path, at, at + window - 1).second);
    };
    auto direct = [&] {
      auto t = clock_type::now();
      if (::pread(fd, buffer.data(), 1, static_cast<off_t>(at)) != 1) die("pread");
      pread_byte.push_back(ms_since(t));
      t = clock_type::now();
      if (::pread(fd, buffer.data(), window, static_cast<off_t>(at)) != static_cast<ssize_t>(window)) die("pread");
      pread_window.push_back(ms_since(t));
    };
    if (i % 2 == 0) {
      endpoint();
      direct();
    } else {
      direct();
      endpoint();
    }
  }
  ::close(fd);
  c.reset();  // the server's stop waits for its open connections
  server.stop();

  std::printf("kept-alive range at 90 %% of %llu MiB, %d rounds, sides alternating (ms: median (min–max))\n",
              static_cast<unsigned long long>(size >> 20), rounds);
  std::printf("first byte:   endpoint %s   pread of 1 byte %s   endpoint - pread %.3f ms\n",
              summary(first_byte).c_str(), summary(pread_byte).c_str(), median(first_byte) - median(pread_byte));
  std::printf("4 MiB window: endpoint %s   pread %s   ratio %.2f\n", summary(whole).c_str(),
              summary(pread_window).c_str(), median(whole) / median(pread_window));
  return 0;
}
