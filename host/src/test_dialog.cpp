#include "test_dialog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace varno {

std::function<std::optional<shell::json>(const shell::json& args)> test_dialog_answers() {
  const char* file = std::getenv("VARNO_TEST_DIALOG_ANSWERS");
  if (!file || !*file) return nullptr;
  std::string path = file;
  return [path](const shell::json&) -> std::optional<shell::json> {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto queue = shell::json::parse(text.str(), nullptr, false);
    if (!queue.is_array() || queue.empty()) return std::nullopt;
    shell::json answer = queue.front();
    queue.erase(queue.begin());
    std::ofstream(path, std::ios::trunc) << queue.dump();
    return answer;
  };
}

}  // namespace varno
