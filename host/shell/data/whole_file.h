// Files that appear whole or not at all: written under a temporary name in the target's folder
// (".<name>.XXXXXX"), synced, and renamed over the target only when complete. A write that fails
// removes its temporary file. Any thread; one object per file being written.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "bridge/result.h"

namespace varno::shell {

class whole_file {
 public:
  // Told the temporary name before the file exists (so a journal can name it before any byte is
  // written); its failure refuses the write.
  using record_fn = std::function<status(const std::filesystem::path& temp)>;

  // A new temporary file beside `target`. `mode` is masked by the umask as for any new file.
  static result<whole_file> create(const std::filesystem::path& target, const record_fn& record = {},
                                   mode_t mode = 0666);

  whole_file(whole_file&& other) noexcept;
  whole_file& operator=(whole_file&&) = delete;
  whole_file(const whole_file&) = delete;
  // Not committed: the temporary file goes.
  ~whole_file();

  int fd() const { return m_fd; }
  const std::filesystem::path& temp() const { return m_temp; }
  const std::filesystem::path& target() const { return m_target; }

  status write(const void* data, std::size_t size);
  // Syncs the file, renames it over the target and syncs the folder. Once only.
  status commit();
  // Closes and removes the temporary file (also done by the destructor).
  void discard();

 private:
  whole_file(std::filesystem::path target, std::filesystem::path temp, int fd);

  std::filesystem::path m_target, m_temp;
  int m_fd = -1;
  bool m_done = false;
};

// The temporary name the writer uses for `target`, with `suffix` in place of the random letters.
std::filesystem::path whole_file_temp_name(const std::filesystem::path& target, const std::string& suffix);

}  // namespace varno::shell
