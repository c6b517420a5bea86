/*
 * Fills the command table with lambdas that fetch their arguments, call a plain function and turn
 * its result into JSON or a failure. Path rules attached to the arguments word a scope refusal to
 * suit the command. The two archive commands share one serial worker, closing the splash screen
 * goes to the task pool, and the remaining commands are added as synchronous ones. The log bridge
 * is registered separately and turns a page's log call into a record for the host's log.
 */
#include "own_commands.h"

#include <algorithm>

#include "bridge/log.h"
#include "metadata.h"
#include "unzip.h"
#include "zip_writer.h"

namespace varno {

using shell::arg_type;
using shell::call_context;
using shell::json;
using shell::result;

void register_own_commands(shell::command_table& table, const std::shared_ptr<window_ops>& windows,
                           shell::task_pool& pool, const shell::fs_scope& scope) {
  table.add_sync("get_window", {},
                 [](const call_context&, const json&) -> result<json> { return json("Hello world"); });

  table.add_sync("get_metadata",
                 {shell::path_arg("filePath", {.scope = scope.checker(),
                                               .refused =
                                                   [](const json& args, const std::string& refusal) {
                                                     // A refusal opens with the same words as a failed
                                                     // stat in get_metadata, so both read alike to the
                                                     // caller.
                                                     return "cannot read the metadata of " +
                                                            args["filePath"].get<std::string>() + ": " + refusal;
                                                   }})},
                 [](const call_context& ctx, const json&) -> result<json> {
                   auto size = get_metadata(ctx.path("filePath").string());
                   if (!size) return shell::fail(size.error_text());
                   return json(size.value());
                 });

  // Archive jobs run one at a time, in the order they arrived, so the window thread stays free.
  const shell::executor archive_worker = shell::run_on(std::make_shared<shell::serial_queue>());

  // One rule serves all three path arguments, so a refused folder, output or base gives the same
  // kind of message.
  const shell::path_rule to_pack{.scope = scope.checker(), .refused = [](const json&, const std::string& refusal) {
                                   return "Failed to zip folders: " + refusal;
                                 }};
  table.add_off_window("zip_folders",
                       {shell::path_array_arg("folderPaths", to_pack), shell::path_arg("outputPath", to_pack),
                        shell::path_arg("basePath", to_pack)},
                       archive_worker, [](const call_context& ctx, const json& args) -> result<json> {
                         // The answer repeats the output path as the page wrote it, while the
                         // archive itself is written through ctx.path.
                         const auto& output = args["outputPath"].get_ref<const std::string&>();
                         // Entry names are taken from the folder paths as given, against the base as given.
                         auto out = zip_folders(args["folderPaths"].get<std::vector<std::string>>(),
                                                ctx.path("outputPath").string(),
                                                args["basePath"].get_ref<const std::string&>());
                         if (!out) return shell::fail(out.error_text());
                         return json(output);
                       });

  // The page gets only a fixed text; both paths and the reason for the refusal go to the log.
  const shell::path_rule to_unpack{
      .scope = scope.checker(), .refused = [](const json& args, const std::string& refusal) {
        shell::log_error("unzip", "refused to extract " + args["zipPath"].get<std::string>() + " to " +
                                      args["outPath"].get<std::string>() + ": " + refusal);
        return std::string("Error can't extract");
      }};
  table.add_off_window(
      "extract_zip_to_target_dir", {shell::path_arg("zipPath", to_unpack), shell::path_arg("outPath", to_unpack)},
      archive_worker, [](const call_context& ctx, const json& args) -> result<json> {
        const auto& zip_path = args["zipPath"].get_ref<const std::string&>();
        const auto& out_path = args["outPath"].get_ref<const std::string&>();
        // Receives the detail meant for the log; the page is given error_text() instead.
        std::string cause;
        auto done = extract_zip_to_target_dir(ctx.path("zipPath").string(), ctx.path("outPath").string(), {}, &cause);
        if (!done) {
          shell::log_error("unzip", "cannot extract " + zip_path + " to " + out_path + ": " + cause);
          return shell::fail(done.error_text());
        }
        return json(nullptr);
      });

  // The handler holds its own shared_ptr, so window_ops lives at least as long as the handler.
  // Running on the pool keeps this from queueing behind a long archive job.
  table.add_off_window("close_splashscreen", {}, shell::run_on(pool),
                       [windows](const call_context&, const json&) { return close_splashscreen(*windows); });
}

namespace {
// A page must not be able to forge extra log lines through the target.
std::string one_line(std::string text) {
  // Each line break character becomes one space, so the length stays the same: "a\r\nb" turns into
  // "a", two spaces and "b".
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
                   // Read at full width, so that a huge number fails the range check below instead
                   // of being narrowed into a valid level.
                   auto level = args["level"].get<unsigned long long>();
                   if (level < 1 || level > 5)
                     return shell::fail(shell::argument_error("plugin:log|log", "level", "expected 1 to 5"));
                   shell::log_record r;
                   r.level = static_cast<shell::log_level>(level);
                   r.message = args["message"].get<std::string>();
                   // A key may be present and still hold null, hence the second test; without a
                   // string the target is "webview".
                   r.target = args.contains("location") && args["location"].is_string()
                                  ? one_line(args["location"].get<std::string>())
                                  : "webview";
                   if (args.contains("file") && args["file"].is_string()) r.file = args["file"].get<std::string>();
                   if (args.contains("line") && args["line"].is_number()) r.line = args["line"].get<unsigned>();
                   // Strings are stored as they are, since dump() would add quotes; other values
                   // become JSON text, so true is stored as "true".
                   if (args.contains("keyValues") && args["keyValues"].is_object())
                     for (auto& [k, v] : args["keyValues"].items())
                       r.key_values[k] = v.is_string() ? v.get<std::string>() : v.dump();
                   shell::log().write(r);
                   return json(nullptr);
                 });
}

}  // namespace varno
