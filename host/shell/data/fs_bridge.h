// The page's file and folder operations ("plugin:fs|...") and its well-known folders ("plugin:path|...").
// Every path must be absolute and, once ".." and symlinks are resolved, lie inside one of the scope's
// folders: the application data folder, documents, downloads, or a path the teacher picked in a dialog.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bridge/commands.h"
#include "bridge/result.h"
#include "data/paths.h"
#include "data/write_journal.h"

namespace varno::shell {

// Where the page may read and write. Copies share one state, so the dialog code can keep a copy and
// admit picked paths after the bridge is registered. Any thread.
class fs_scope {
 public:
  // A folder that may not be a base (is_scope_base in paths.h: the home folder, above it, a
  // system folder) is left out, and answered as the empty path.
  fs_scope(std::filesystem::path app_data, std::filesystem::path documents, std::filesystem::path downloads,
           const std::filesystem::path& home = home_dir());
  // The user's folders from paths.h, the application data folder named by `identifier`.
  static fs_scope for_user(const std::string& identifier);

  // Admits a path the teacher picked (a file, or a folder with everything under it).
  void allow(const std::filesystem::path& path);

  // The resolved form of `path` when it is inside the scope; the refusal text otherwise. With
  // `follow_final` false a link in the last place is checked (and answered) as the link itself.
  result<std::filesystem::path> check(const std::string& path, bool follow_final = true) const;
  // check() as the command table's scope of path arguments (arg_type::path).
  path_scope checker() const;
  // True when `resolved` is one of the scope's base folders themselves (never removed).
  bool is_base_folder(const std::filesystem::path& resolved) const;

  // Every write of the file commands is recorded in `journal` before it begins (write_journal.h).
  void journal_writes(std::shared_ptr<write_journal> journal);
  // Records a write of `target` under the temporary name `temp`; nothing without a journal.
  status record_write(const std::filesystem::path& temp, const std::filesystem::path& target) const;

  const std::filesystem::path& app_data() const;
  const std::filesystem::path& documents() const;
  const std::filesystem::path& downloads() const;

 private:
  struct state;
  std::shared_ptr<state> m_state;
};

// Adds "plugin:path|app_data_dir|document_dir|download_dir" (an error text for a folder the scope
// lacks) and the "plugin:fs|..." commands.
// File work runs on `where`, off the window thread (reads and writes can be hundreds of megabytes);
// read_file answers and write_file takes JSON binary values. Writes and copies appear whole or not
// at all (whole_file.h) and keep an existing file until then.
void register_fs_bridge(command_table& table, fs_scope scope, executor where);

}  // namespace varno::shell
