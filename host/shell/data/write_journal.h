// What the host is about to write, recorded before the first byte: the temporary name of every
// whole-file write (whole_file.h) and, for a file of the content folder, its final name as well.
// After a kill the next start reads it back: temporary names go, and content files that no row
// names go (the application wrote them; the job that wrote them never finished). Any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "bridge/result.h"

namespace varno::shell {

class write_journal {
 public:
  // `file` holds the journal; `content_root` is the folder whose finished files are recorded too.
  write_journal(std::filesystem::path file, const std::filesystem::path& content_root);

  // Before `temp` is created for `target` (both resolved). Synced before it answers.
  status record(const std::filesystem::path& temp, const std::filesystem::path& target);

  struct entry {
    std::filesystem::path temp;
    std::optional<std::filesystem::path> target;  // set for a file of the content folder
  };
  // Everything recorded since the journal was last cleared; unreadable lines are skipped.
  std::vector<entry> entries() const;
  // Starts the journal afresh (after the start-up clean-up has dealt with its entries).
  status clear();

  const std::filesystem::path& file() const { return m_file; }
  // True when `path` (resolved) lies under the content folder.
  bool in_content(const std::filesystem::path& path) const;

 private:
  std::filesystem::path m_file, m_content_root;
  mutable std::mutex m_mutex;
};

}  // namespace varno::shell
