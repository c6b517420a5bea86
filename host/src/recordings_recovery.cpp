/*
 * Merges two sources into one list, in a fixed order: the records still whole in the damaged text
 * go in first, then the files of the recordings folder fill the gaps. The first pass gathers the
 * file names its records point to, and the second skips a file named there or one whose id is
 * already a key. A kept record therefore wins over what could be derived from its file. Folder
 * errors are swallowed, so an unreadable folder just adds nothing.
 */
#include "recordings_recovery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace varno {

namespace fs = std::filesystem;
using shell::json;

namespace {

// The recorder's file names: the recording's id (a version-4 UUID) with ".mp4".
bool is_recording_file(const std::string& name) {
  static const std::regex pattern("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\.mp4");
  return std::regex_match(name, pattern);
}

// The name may be empty, but the id and source may not: the source's last part is what later ties
// a record to its file.
bool is_record(const json& v) {
  auto text = [&](const char* key, bool non_empty) {
    auto it = v.find(key);
    return it != v.end() && it->is_string() && (!non_empty || !it->get_ref<const std::string&>().empty());
  };
  if (!v.is_object() || !text("id", true) || !text("name", false) || !text("source", true)) return false;
  auto at = v.find("created_at");
  return at != v.end() && at->is_number() && std::isfinite(at->get<double>());
}

// The last part of a stored path, whichever separator it uses.
std::string file_name_of(const std::string& stored) {
  auto cut = stored.find_last_of("/\\");
  return cut == std::string::npos ? stored : stored.substr(cut + 1);
}

// "Rekaman dd-MM-yyyy, HH:mm" in local time, as the recorder names a recording.
std::string recording_name(std::int64_t epoch_ms) {
  std::time_t t = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char out[40];
  std::strftime(out, sizeof out, "Rekaman %d-%m-%Y, %H:%M", &tm);
  return out;
}

struct found_file {
  std::string name;
  std::int64_t modified_ms;
};

std::vector<found_file> recording_files(const fs::path& folder) {
  std::vector<found_file> out;
  std::error_code ec;
  // A missing folder sets `ec` and the loop never starts; an error while stepping ends it, keeping
  // the files found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code st;
    std::string name = it->path().filename().string();
    // symlink_status does not follow links, so a link named like a recording is passed over.
    if (!is_recording_file(name) || !fs::is_regular_file(it->symlink_status(st))) continue;
    auto written = fs::last_write_time(it->path(), st);
    if (st) continue;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::file_clock::to_sys(written).time_since_epoch())
                  .count();
    out.push_back({name, static_cast<std::int64_t>(ms)});
  }
  std::sort(out.begin(), out.end(), [](const found_file& a, const found_file& b) {
    return std::tie(a.modified_ms, a.name) < std::tie(b.modified_ms, b.name);
  });
  return out;
}

}  // namespace

shell::store_recovery recover_recordings(const fs::path& app_data, std::string_view damaged_text) {
  shell::store_recovery out;
  std::set<std::string> named;
  std::size_t from_list = 0;
  const json members = shell::complete_members(damaged_text);
  for (const auto& [key, value] : members.items()) {
    if (!is_record(value)) continue;
    named.insert(file_name_of(value.at("source").get<std::string>()));
    out.data[key] = value;
    ++from_list;
  }
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  std::size_t from_folder = 0;
  for (const auto& file : recording_files(app_data / "user-local" / "rekaman-layar")) {
    if (named.count(file.name)) continue;
    // The four characters dropped are ".mp4", which is_recording_file has already required.
    std::string id = file.name.substr(0, file.name.size() - 4);
    if (out.data.contains(id)) continue;
    out.data[id] = json{{"id", id},
                        {"name", recording_name(file.modified_ms)},
                        {"source", sep + "user-local" + sep + "rekaman-layar" + sep + file.name},
                        {"created_at", file.modified_ms}};
    ++from_folder;
  }
  out.notice = json{{"from_list", from_list}, {"from_folder", from_folder}};
  return out;
}

}  // namespace varno
