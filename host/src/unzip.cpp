/*
 * Unpacks a ZIP archive in two stages: it first checks the declared sizes and names of the whole
 * archive, then writes the entries, on several threads when that pays. Names are decoded and
 * reduced to relative parts, and each part is opened from its parent's descriptor without
 * following links, so writing stays below the target folder. Inner functions report failure as a
 * text, empty meaning success, and the public entry point turns it into a status. A failure during
 * writing leaves the entries already finished in place.
 */
#include "unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "bridge/os_support.h"
#include "utf8.h"
#include "zip_reader.h"

namespace varno {

namespace {

constexpr uint16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Has no four-byte form, because callers pass ASCII or 16-bit table values. For example 0xE9
// becomes 0xC3 0xA9: the top bits give 3, the low six give 0x29.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Sole owner of a descriptor, with -1 for none. Copying is barred because two owners would close
// the same number twice, perhaps after another thread had reused it.
class unique_fd {
 public:
  explicit unique_fd(int fd = -1) : m_fd(fd) {}
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  ~unique_fd() { reset(); }
  void reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int get() const { return m_fd; }
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  explicit operator bool() const { return m_fd >= 0; }

 private:
  int m_fd;
};

// Keeps empty parts: "a//b" gives "a", "", "b", and an empty path gives one empty part, so the
// result always has a first element.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Opens (creating where missing) the folder `parts` below `root`, refusing any part that is a link.
std::optional<int> open_folder(int root, const std::vector<std::string>& parts, size_t count) {
  // The walk closes each folder as it moves on, so it starts from a duplicate and leaves the
  // caller's `root` open. With a count of 0 that duplicate is the result; the caller must close
  // what it gets.
  int dir = ::dup(root);
  if (dir < 0) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    const char* part = parts[i].c_str();
    // EEXIST may also mean a file or a link of that name; the open below refuses both through
    // O_DIRECTORY and O_NOFOLLOW.
    if (::mkdirat(dir, part, 0777) != 0 && errno != EEXIST) {
      ::close(dir);
      return std::nullopt;
    }
    int next = ::openat(dir, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (next < 0) return std::nullopt;
    dir = next;
  }
  return dir;
}

// One generator per thread, so the writers need no lock for it.
std::string temp_suffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return std::to_string(random() % 1000000000000ull);
}

// The entry goes to a temporary name beside its place and takes that place only when it is
// whole, so a refused entry leaves no partial file (and an older file of that name stays).
std::string write_entry(const zip_reader& archive, size_t index, int folder, const std::string& leaf) {
  if (!archive.readable(index)) return "entry " + std::to_string(index) + " is encrypted or uses an unknown method";
  // An existing link in place of the file is refused, not replaced; so is anything but a file.
  struct stat existing;
  // When the lookup fails, usually because nothing is there, the work goes on and a real problem
  // shows up in the calls below.
  if (::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(existing.st_mode))
    return leaf + " exists and is not a regular file";
  std::string temp;
  unique_fd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    // The leaf is cut to 200 bytes to leave room for the additions: 1 + 200 + 6 + at most 12
    // digits is 219 bytes, within the usual limit of 255 for a name.
    temp = "." + leaf.substr(0, 200) + ".part-" + temp_suffix();
    // O_EXCL means a temporary file is never shared with another thread or an earlier run. A taken
    // name gets a new suffix; another error ends the attempts.
    fd.reset(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) return "cannot create a file beside " + leaf + ": " + shell::errno_text(errno);
  bool copied = archive.copy(index, fd.get());
  // Closing can report a write error that came late, so its result counts before the rename.
  // Releasing first keeps the destructor from closing the number again.
  bool closed = ::close(fd.release()) == 0;
  if (copied && closed && ::renameat(folder, temp.c_str(), folder, leaf.c_str()) == 0) return {};
  // The text is built before the unlink, which could overwrite errno.
  std::string why = !copied ? "the data of " + leaf + " is damaged, longer than declared or cannot be written"
                            : std::string("cannot finish ") + leaf + ": " + shell::errno_text(errno);
  ::unlinkat(folder, temp.c_str(), 0);
  return why;
}

// Free space of the file system that will hold `path` (its nearest existing folder).
std::optional<std::uint64_t> free_space(std::filesystem::path path) {
  // The target may not exist yet, so the path is shortened until a folder answers. No result makes
  // unpack_refusal skip the free-space test.
  struct statvfs vfs;
  while (::statvfs(path.c_str(), &vfs) != 0) {
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

struct planned_entry {
  std::string name;  // decoded
  bool folder;
  std::uint64_t size;
};

// A file entry to write: where it goes below the target folder.
struct file_job {
  // The entry's number in the archive, kept here because sorting changes the order of the jobs.
  size_t index;
  std::vector<std::string> parts;  // the folders, then the file's own name
  std::uint64_t size;
};

// Writes file entries on one thread or several, each with a reader of its own. The first failure
// stops the others from taking more entries.
class parallel_writer {
 public:
  // The path and the progress callback are held by reference and `root` is only borrowed, so all
  // three must outlive run().
  parallel_writer(const std::string& zip_path, int root, std::vector<file_job> jobs, const unzip_progress& progress)
      : m_zip_path(zip_path), m_root(root), m_jobs(std::move(jobs)), m_progress(progress) {}

  // One thread writes in archive order; more take the largest entries first.
  std::string run(const zip_reader& first, size_t threads) {
    // Starting with the largest keeps one big entry from being left to a single thread at the end
    // while the others idle.
    if (threads > 1)
      std::stable_sort(m_jobs.begin(), m_jobs.end(),
                       [](const file_job& a, const file_job& b) { return a.size > b.size; });
    // Every reader is opened here, before any thread starts (opening reads the time zone).
    std::vector<std::unique_ptr<zip_reader>> readers;
    // Counts from 1 because the calling thread works with `first`.
    for (size_t t = 1; t < threads; ++t) {
      auto own = zip_reader::open(m_zip_path);
      if (!own) return "the archive cannot be opened again: " + m_zip_path;
      readers.push_back(std::move(own));
    }
    std::vector<std::thread> helpers;
    for (auto& reader : readers) {
      try {
        // The reference into `readers` stays valid: the vector no longer grows, and the threads
        // are joined before it goes.
        helpers.emplace_back([this, &reader] { work(*reader); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there do the work
      }
    }
    // The calling thread takes jobs too, so the work completes even if no helper could be started.
    work(first);
    for (auto& h : helpers) h.join();
    return m_failure;
  }

 private:
  void work(const zip_reader& archive) {
    std::string last_folder;
    unique_fd last;
    for (;;) {
      // Each fetch_add hands out a different index, so no job is taken twice. A failure elsewhere
      // is seen here, between entries; an entry already begun is finished.
      size_t next = m_next.fetch_add(1);
      if (next >= m_jobs.size() || m_failed.load()) return;
      const file_job& job = m_jobs[next];
      std::string parent;
      for (size_t i = 0; i + 1 < job.parts.size(); ++i) parent += job.parts[i] + '/';
      // The folder stays open across neighbouring entries of the same parent. The test of `last`
      // is needed for a first entry at the top level, whose parent "" equals the initial
      // last_folder.
      if (!last || parent != last_folder) {
        last.reset();
        auto dir = open_folder(m_root, job.parts, job.parts.size() - 1);
        if (!dir)
          return stop("cannot make the folder of " + parent + job.parts.back() + " (or a link stands in its way)");
        last.reset(*dir);
        last_folder = parent;
      }
      if (auto why = write_entry(archive, job.index, last.get(), job.parts.back()); !why.empty()) return stop(why);
      // The lock makes progress calls come one at a time with rising counts, though from whichever
      // thread finished. A slow callback holds up the other writers.
      std::lock_guard lock(m_mutex);
      ++m_done;
      if (m_progress && !m_failed.load()) m_progress(m_done, m_jobs.size());
    }
  }

  void stop(const std::string& why) {
    std::lock_guard lock(m_mutex);
    // Only the first caller finds the flag unset, so later failures do not replace its reason.
    if (!m_failed.exchange(true)) m_failure = why;
  }

  const std::string& m_zip_path;
  int m_root;
  std::vector<file_job> m_jobs;
  const unzip_progress& m_progress;
  std::atomic<size_t> m_next{0};
  std::atomic<bool> m_failed{false};
  std::mutex m_mutex;
  size_t m_done = 0;
  std::string m_failure;
};

// Threads for writing `jobs`: one per core up to 8, fewer for few or small entries. Two entries of
// one path keep their archive order, on one thread.
size_t writer_threads(const std::vector<file_job>& jobs, std::uint64_t total) {
  constexpr std::uint64_t bytes_per_thread = std::uint64_t{4} << 20;
  std::set<std::vector<std::string>> paths;
  // A repeated path means a later entry replaces an earlier one, which only archive order on one
  // thread gets right.
  for (const auto& job : jobs)
    if (!paths.insert(job.parts).second) return 1;
  // hardware_concurrency may return 0 when the count is unknown.
  size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // Each thread should have at least 4 MiB to write: 10 MiB in 50 entries on 8 cores gives 2
  // threads, and a total below 4 MiB gives 0, raised to 1.
  return std::max<size_t>(1, std::min({cores, size_t{8}, jobs.size(), static_cast<size_t>(total / bytes_per_thread)}));
}

std::string extract(const std::string& zip_path, const std::string& out_path, const unzip_progress& progress) {
  struct stat st;
  if (::stat(zip_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return "not an archive file: " + zip_path;
  auto archive = zip_reader::open(zip_path);
  if (!archive) return "not a readable ZIP archive: " + zip_path;

  // The whole archive is looked at before anything is written: names, and the total it unpacks to.
  std::vector<planned_entry> plan;
  plan.reserve(archive->size());
  std::uint64_t total = 0;
  for (size_t index = 0; index < archive->size(); ++index) {
    auto raw = archive->raw_name(index);
    if (!raw) return "entry " + std::to_string(index) + " has no name";
    std::string name = decode_entry_name(*raw);
    bool folder = !name.empty() && name.back() == '/';
    std::uint64_t size = 0;
    if (!folder) {
      auto declared = archive->declared_size(index);
      if (!declared) return "entry " + std::to_string(index) + " declares no size";
      size = *declared;
      // `total` never exceeds the limit, so the subtraction cannot wrap, whereas adding a huge
      // declared size first could.
      if (size > unpack_limits::max_total - total) return "the archive declares more data than can be unpacked";
      total += size;
    }
    plan.push_back({std::move(name), folder, size});
  }
  if (auto why = unpack_refusal(total, static_cast<std::uint64_t>(st.st_size), free_space(out_path)); !why.empty())
    return why;

  std::vector<file_job> jobs;
  std::vector<std::vector<std::string>> folders;
  for (size_t index = 0; index < plan.size(); ++index) {
    const auto& [name, folder, size] = plan[index];
    // A folder entry such as "../" reduces to nothing and stands for the target folder itself,
    // which is acceptable; a file needs a name of its own.
    std::string safe = safe_entry_name(name);
    if (!folder && safe.empty()) return "entry " + std::to_string(index) + " names the target folder itself";
    std::vector<std::string> parts = safe.empty() ? std::vector<std::string>{} : split(safe);
    if (parts.size() > unpack_limits::max_depth)
      return "entry " + std::to_string(index) + " lies " + std::to_string(parts.size()) +
             " folders deep, deeper than any real content";
    if (folder) folders.push_back(std::move(parts));
    else jobs.push_back({index, std::move(parts), size});
  }

  std::error_code ec;
  // The error code is not looked at, since the open that follows fails if the folder is not there.
  std::filesystem::create_directories(out_path, ec);
  unique_fd root(::open(out_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return "cannot open the target folder " + out_path;
  // Folder entries first (a file's own folders are made as it is written).
  for (const auto& parts : folders) {
    auto dir = open_folder(root.get(), parts, parts.size());
    if (!dir)
      return "cannot make the folder " + (parts.empty() ? std::string(".") : parts.back()) +
             " (or a link stands in its way)";
    ::close(*dir);
  }
  if (progress) progress(0, jobs.size());
  // Must be worked out before the jobs are moved into the writer.
  size_t threads = writer_threads(jobs, total);
  return parallel_writer(zip_path, root.get(), std::move(jobs), progress).run(*archive, threads);
}

}  // namespace

std::string unpack_refusal(std::uint64_t total, std::uint64_t archive_size, std::optional<std::uint64_t> free) {
  if (total > unpack_limits::max_total) return "the archive declares more data than can be unpacked";
  // Dividing the total avoids the overflow that multiplying the archive size could bring. Totals
  // up to the floor are not judged by ratio.
  if (total > unpack_limits::ratio_floor && total / unpack_limits::max_ratio >= archive_size)
    return "the archive of " + std::to_string(archive_size) + " bytes declares " + std::to_string(total) +
           " bytes, a compression ratio no real content has";
  if (free && total > *free)
    return "the archive unpacks to " + std::to_string(total) + " bytes, more than the " + std::to_string(*free) +
           " bytes free";
  return {};
}

std::string decode_entry_name(std::string_view raw) {
  // The bytes alone decide: a name that is valid UTF-8 is kept, otherwise each byte from 0x80 up
  // goes through the table.
  if (valid_utf8(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size() * 2);
  for (char ch : raw) {
    auto c = static_cast<unsigned char>(ch);
    append_utf8(out, c < 0x80 ? c : cp437_high[c - 0x80]);
  }
  return out;
}

std::string safe_entry_name(std::string_view name) {
  // The name ends at its first NUL, as it would in a system call; without one, find gives npos and
  // the whole name stays.
  name = name.substr(0, name.find('\0'));
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::vector<std::string> parts = split(path);
  size_t skip = 0;
#ifdef _WIN32
  // Only Windows has drive and network-share prefixes; elsewhere "C:" is an ordinary name.
  if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
    // Splitting "//server/share/a" gives "", "", "server", "share", "a", so index 4 is the first
    // part below the share. A shorter path leaves nothing.
    skip = 4;  // "//server/share/...": the share prefix goes with the root
  } else if (parts[0].size() >= 2 && parts[0][1] == ':' && std::isalpha(static_cast<unsigned char>(parts[0][0]))) {
    parts[0].erase(0, 2);  // drive prefix "C:"
  }
#endif
  std::string safe;
  for (size_t i = skip; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // ".." is dropped, not resolved: "a/../b" becomes "a/b" and "../../x" becomes "x". Dropping
    // empty parts also makes "/x" relative.
    if (part.empty() || part == "." || part == "..") continue;
    if (!safe.empty()) safe += '/';
    safe += part;
  }
  return safe;
}

shell::status extract_zip_to_target_dir(const std::string& zip_path, const std::string& out_path,
                                        const unzip_progress& progress, std::string* cause) {
  // The status carries one fixed text whatever went wrong; the detailed reason reaches only a
  // caller that passes `cause`.
  if (auto why = extract(zip_path, out_path, progress); !why.empty()) {
    if (cause) *cause = why;
    return shell::fail("Error can't extract");
  }
  return {};
}

}  // namespace varno
