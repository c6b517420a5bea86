// The page's file and folder operations ("plugin:fs|...") and its well-known folders ("plugin:path|...").
// Every path must be absolute and, once ".." and symlinks are resolved, lie inside one of the scope's
// folders: the application data folder, documents, downloads, or a path the teacher picked in a dialog.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bridge/commands.h"
#include "bridge/result.h"

namespace varno::shell {

// Where the page may read and write. Copies share one state, so the dialog code can keep a copy and
// admit picked paths after the bridge is registered. Any thread.
class fs_scope {
 public:
  fs_scope(std::filesystem::path app_data, std::filesystem::path documents, std::filesystem::path downloads);
  // The user's folders from paths.h, the application data folder named by `identifier`.
  static fs_scope for_user(const std::string& identifier);

  // Admits a path the teacher picked (a file, or a folder with everything under it).
  void allow(const std::filesystem::path& path);

  // The resolved form of `path` when it is inside the scope; the refusal text otherwise. With
  // `follow_final` false a link in the last place is checked (and answered) as the link itself.
  result<std::filesystem::path> check(const std::string& path, bool follow_final = true) const;
  // True when `resolved` is one of the scope's base folders themselves (never removed).
  bool is_base_folder(const std::filesystem::path& resolved) const;

  const std::filesystem::path& app_data() const;
  const std::filesystem::path& documents() const;
  const std::filesystem::path& downloads() const;

 private:
  struct state;
  std::shared_ptr<state> m_state;
};

// Adds "plugin:path|app_data_dir|document_dir|download_dir" and the "plugin:fs|..." commands.
// File work runs on task_pool::shared(); read_file answers and write_file takes JSON binary values.
void register_fs_bridge(command_table& table, fs_scope scope);

}  // namespace varno::shell
