/*
 * Feeds scripted answers to dialogs and to the updater's yes/no question, and can redirect the
 * updater, all switched on by environment variables. The variables are read once, when the
 * functions here are called; the closures they return keep the path and read the file afresh for
 * each answer. Both kinds of question draw on the same queue, so its order must match the order of
 * asking.
 */
#include "test_dialog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace varno {

namespace {

// Takes the queue's first element when `fits` accepts it.
std::optional<shell::json> take_answer(const std::string& path, bool (*fits)(const shell::json&)) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto queue = shell::json::parse(text.str(), nullptr, false);
  // Parsing without exceptions turns bad JSON into a value that is no array. An element that does
  // not fit stays at the front of the queue.
  if (!queue.is_array() || queue.empty() || !fits(queue.front())) return std::nullopt;
  shell::json answer = queue.front();
  queue.erase(queue.begin());
  std::ofstream(path, std::ios::trunc) << queue.dump();
  return answer;
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::function<std::optional<shell::json>(const shell::json& args)> test_dialog_answers() {
  const std::string path = env_text("VARNO_TEST_DIALOG_ANSWERS");
  if (path.empty()) return nullptr;
  return [path](const shell::json&) { return take_answer(path, [](const shell::json&) { return true; }); };
}

update_overrides test_update_overrides() {
  update_overrides o;
  const std::string endpoint = env_text("VARNO_TEST_UPDATE_ENDPOINT");
  if (!endpoint.empty())
    o.adjust = [endpoint](shell::update_config& c) {
      c.endpoint_url = endpoint;
      c.allow_loopback_http = true;
    };
  const std::string path = env_text("VARNO_TEST_DIALOG_ANSWERS");
  if (!path.empty())
    o.answer = [path]() -> std::optional<bool> {
      auto given = take_answer(path, [](const shell::json& a) { return a.is_boolean(); });
      if (!given) return std::nullopt;
      return given->get<bool>();
    };
  return o;
}

}  // namespace varno
