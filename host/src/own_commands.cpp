#include "own_commands.h"

#include <algorithm>

#include "log.h"
#include "metadata.h"
#include "unzip.h"
#include "zip.h"

namespace varno {

using shell::arg_type;
using shell::call_context;
using shell::json;
using shell::result;

void register_own_commands(shell::command_table& table, std::shared_ptr<window_ops> windows, shell::task_pool& pool) {
  table.add_sync("get_window", {}, [](const call_context&, const json&) -> result<json> { return json("Hello world"); });

  table.add_sync("get_metadata", {{"filePath", arg_type::text}}, [](const call_context&, const json& args) -> result<json> {
    auto size = get_metadata(args["filePath"].get<std::string>());
    if (!size) return shell::fail(size.error_text());
    return json(size.value());
  });

  table.add_sync("zip_folders",
                 {{"folderPaths", arg_type::text_array}, {"outputPath", arg_type::text}, {"basePath", arg_type::text}},
                 [](const call_context&, const json& args) -> result<json> {
                   auto out = zip_folders(args["folderPaths"].get<std::vector<std::string>>(),
                                          args["outputPath"].get<std::string>(), args["basePath"].get<std::string>());
                   if (!out) return shell::fail(out.error_text());
                   return json(out.value());
                 });

  table.add_sync("extract_zip_to_target_dir", {{"zipPath", arg_type::text}, {"outPath", arg_type::text}},
                 [](const call_context&, const json& args) -> result<json> {
                   auto done = extract_zip_to_target_dir(args["zipPath"].get<std::string>(), args["outPath"].get<std::string>());
                   if (!done) return shell::fail(done.error_text());
                   return json(nullptr);
                 });

  table.add_async("close_splashscreen", {}, [windows, &pool](const call_context&, const json&, shell::reply_fn reply) {
    pool.submit([windows, reply = std::move(reply)] { reply(close_splashscreen(*windows)); });
  });
}

namespace {
// A page must not be able to forge extra log lines through the target.
std::string one_line(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}
}  // namespace

void register_log_bridge(shell::command_table& table) {
  table.add_sync("plugin:log|log",
                 {{"level", arg_type::unsigned_number},
                  {"message", arg_type::text},
                  {"location", arg_type::text, true},
                  {"file", arg_type::text, true},
                  {"line", arg_type::unsigned_number, true},
                  {"keyValues", arg_type::object, true}},
                 [](const call_context&, const json& args) -> result<json> {
                   auto level = args["level"].get<unsigned long long>();
                   if (level < 1 || level > 5) return shell::fail(shell::argument_error("plugin:log|log", "level", "expected 1 to 5"));
                   shell::log_record r;
                   r.level = static_cast<shell::log_level>(level);
                   r.message = args["message"].get<std::string>();
                   r.target = args.contains("location") && args["location"].is_string()
                                  ? one_line(args["location"].get<std::string>())
                                  : "webview";
                   if (args.contains("file") && args["file"].is_string()) r.file = args["file"].get<std::string>();
                   if (args.contains("line") && args["line"].is_number()) r.line = args["line"].get<unsigned>();
                   if (args.contains("keyValues") && args["keyValues"].is_object())
                     for (auto& [k, v] : args["keyValues"].items())
                       r.key_values[k] = v.is_string() ? v.get<std::string>() : v.dump();
                   shell::log().write(r);
                   return json(nullptr);
                 });
}

}  // namespace varno
