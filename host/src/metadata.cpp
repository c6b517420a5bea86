/*
 * Asks the system for a file's size with one stat call, reporting a failure with the path and the
 * system's reason.
 */
#include "metadata.h"

#include <sys/stat.h>

#include <cerrno>

#include "bridge/os_support.h"

namespace varno {

shell::result<std::uint64_t> get_metadata(const std::string& file_path) {
  struct stat st {};
  if (::stat(file_path.c_str(), &st) != 0)
    return shell::fail("cannot read the metadata of " + file_path + ": " + shell::os_error_text(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace varno
