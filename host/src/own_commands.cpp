#include "own_commands.h"

#include <algorithm>

#include "bridge/log.h"
#include "metadata.h"
#include "unzip.h"
#include "zip.h"

namespace varno {

using shell::arg_type;
using shell::call_context;
using shell::json;
using shell::result;

namespace {

using archive_job = std::function<result<json>(const call_context&, const json& args)>;

// Archive jobs run one at a time, in the order they arrived, so the window thread stays free.
void add_archive_job(shell::command_table& table, const std::shared_ptr<shell::serial_queue>& worker,
                     const std::string& name, std::vector<shell::arg_spec> args, archive_job job) {
  table.add_async(name, std::move(args),
                  [worker, name, job](const call_context& ctx, const json& args, shell::reply_fn reply) {
                    worker->submit([name, job, ctx, args, reply = std::move(reply)] {
                      try {
                        reply(job(ctx, args));
                      } catch (const std::exception& e) {
                        reply(shell::fail(name + " failed: " + e.what()));
                      }
                    });
                  });
}

}  // namespace

void register_own_commands(shell::command_table& table, std::shared_ptr<window_ops> windows, shell::task_pool& pool,
                           shell::fs_scope scope) {
  table.add_sync("get_window", {},
                 [](const call_context&, const json&) -> result<json> { return json("Hello world"); });

  table.add_sync("get_metadata", {{"filePath", arg_type::text}},
                 [scope](const call_context&, const json& args) -> result<json> {
                   const auto& path = args["filePath"].get_ref<const std::string&>();
                   auto inside = scope.check(path);
                   if (!inside) return shell::fail("cannot read the metadata of " + path + ": " + inside.error_text());
                   auto size = get_metadata(inside.value().string());
                   if (!size) return shell::fail(size.error_text());
                   return json(size.value());
                 });

  auto archive_worker = std::make_shared<shell::serial_queue>();

  add_archive_job(table, archive_worker, "zip_folders",
                  {{"folderPaths", arg_type::text_array}, {"outputPath", arg_type::text}, {"basePath", arg_type::text}},
                  [scope](const call_context&, const json& args) -> result<json> {
                    const std::string prefix = "Failed to zip folders: ";
                    auto folders = args["folderPaths"].get<std::vector<std::string>>();
                    const auto& output = args["outputPath"].get_ref<const std::string&>();
                    const auto& base = args["basePath"].get_ref<const std::string&>();
                    for (const auto& folder : folders)
                      if (auto inside = scope.check(folder); !inside) return shell::fail(prefix + inside.error_text());
                    if (auto inside = scope.check(base); !inside) return shell::fail(prefix + inside.error_text());
                    auto target = scope.check(output);
                    if (!target) return shell::fail(prefix + target.error_text());
                    auto out = zip_folders(folders, target.value().string(), base);
                    if (!out) return shell::fail(out.error_text());
                    return json(output);
                  });

  add_archive_job(
      table, archive_worker, "extract_zip_to_target_dir", {{"zipPath", arg_type::text}, {"outPath", arg_type::text}},
      [scope](const call_context&, const json& args) -> result<json> {
        const auto& zip_path = args["zipPath"].get_ref<const std::string&>();
        const auto& out_path = args["outPath"].get_ref<const std::string&>();
        auto archive = scope.check(zip_path);
        auto target = archive ? scope.check(out_path) : archive;
        if (!target) {
          shell::log_error("unzip", "refused to extract " + zip_path + " to " + out_path + ": " + target.error_text());
          return shell::fail("Error can't extract");
        }
        std::string cause;
        auto done = extract_zip_to_target_dir(archive.value().string(), target.value().string(), {}, &cause);
        if (!done) {
          shell::log_error("unzip", "cannot extract " + zip_path + " to " + out_path + ": " + cause);
          return shell::fail(done.error_text());
        }
        return json(nullptr);
      });

  table.add_async("close_splashscreen", {}, [windows, &pool](const call_context&, const json&, shell::reply_fn reply) {
    pool.submit([windows, reply = std::move(reply)] { reply(close_splashscreen(*windows)); });
  });
}

namespace {
// A page must not be able to forge extra log lines through the target.
std::string one_line(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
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
                   if (level < 1 || level > 5)
                     return shell::fail(shell::argument_error("plugin:log|log", "level", "expected 1 to 5"));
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
