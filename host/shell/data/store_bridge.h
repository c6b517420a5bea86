// Key-value stores kept as JSON files in the "local-cache" folder of the application data folder.
//
// One store per file path for the life of the process, read at its first use (a missing file gives an
// empty store). set and delete change only the copy in memory; save writes the whole store as one JSON
// object, atomically (temporary file, fsync, rename), so a crash leaves either the old or the new file.
// A file that cannot be read or parsed is moved aside ("<name>.corrupt-<UTC time>") and logged, never
// overwritten. A store may have a recovery: it then starts from what the recovery makes of the damaged
// text (saved at once), and the page is told once. Keys keep their insertion order.
//
// Thread rule: every public member may be called from any thread; one mutex orders them.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/commands.h"
#include "bridge/result.h"

namespace varno::shell {

// Writes the bytes to a temporary file beside `target`, flushes it to disk and renames it over `target`
// (then syncs the folder). `before_rename` runs between the two steps; tests use it to die there.
status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             const std::function<void()>& before_rename = {});

// The members of a JSON object text that are complete, in order: a text cut short or damaged after
// some members still gives those before the damage. Anything but an object gives an empty object.
json complete_members(std::string_view text);

// What a recovery makes of a damaged store file: the store's new entries and what the page is told.
struct store_recovery {
  json data = json::object();
  json notice;
};
using store_recovery_fn = std::function<store_recovery(std::string_view damaged_text)>;

class store_bridge {
 public:
  // Stores may only live under <data_folder>/local-cache.
  explicit store_bridge(const std::filesystem::path& data_folder);
  ~store_bridge();
  store_bridge(const store_bridge&) = delete;
  store_bridge& operator=(const store_bridge&) = delete;

  // `path` is the store file's absolute path. get answers null for an absent key.
  result<json> get(const std::string& path, const std::string& key);
  status set(const std::string& path, const std::string& key, json value);
  // Answers whether the key was there.
  result<bool> remove(const std::string& path, const std::string& key);
  result<json> values(const std::string& path);
  result<std::size_t> length(const std::string& path);
  // Creates missing folders; on failure the changes stay in memory.
  status save(const std::string& path);

  // The recovery of the store files named `file_name` (in the store folder), run when such a file is
  // found damaged and has been moved aside. Set before the first command runs.
  void set_recovery(std::string file_name, store_recovery_fn recovery);
  // The notice of this run's recovery of the store, handed out once; null when there is none (left).
  result<json> take_recovery(const std::string& path);

 private:
  struct store;
  result<store*> open(const std::string& path);

  std::filesystem::path m_root;
  std::map<std::filesystem::path, std::unique_ptr<store>> m_stores;
  std::map<std::string, store_recovery_fn> m_recoveries;
  std::mutex m_mutex;
};

// Adds the async commands, run in arrival order on a worker of their own (`path` is the absolute
// store file path in every one):
//   "plugin:store|get"    {path, key}        → the value, or null
//   "plugin:store|set"    {path, key, value} → null
//   "plugin:store|delete" {path, key}        → whether the key was there
//   "plugin:store|values" {path}             → array of the values, in key order
//   "plugin:store|length" {path}             → number of keys
//   "plugin:store|save"   {path}             → null
//   "plugin:store|recovery" {path}           → the notice of the store's recovery in this run, once; or null
void register_store_bridge(command_table& table, std::shared_ptr<store_bridge> bridge);

}  // namespace varno::shell
