/*
 * Connects the page's shell commands to a desktop_ops object. The handlers unpack the checked
 * arguments, call one operation and turn its outcome into JSON. They hold their own shared pointer
 * to the desktop, so it lives at least as long as they do. The dialogs are the asynchronous
 * commands here; the others answer on return.
 */
#include "desktop.h"

namespace varno::shell {

namespace {
// A success carries no value, so the page gets null; a failure passes on its text.
result<json> done(const status& s) {
  if (!s) return fail(s.error_text());
  return json(nullptr);
}
}  // namespace

void register_shell_modules(command_table& table, const std::shared_ptr<desktop_ops>& desktop,
                            const std::string& version) {
  table.add_sync("plugin:event|emit", {{"event", arg_type::text}, {"payload", arg_type::any, true}},
                 [desktop](const call_context&, const json& args) -> result<json> {
                   // The payload may be left out; the desktop then receives null.
                   desktop->page_event(args["event"].get<std::string>(),
                                       args.contains("payload") ? args["payload"] : json(nullptr));
                   return json(nullptr);
                 });
  table.add_sync("plugin:window|minimize", {}, [desktop](const call_context& ctx, const json&) -> result<json> {
    // The label comes from the call context, not from an argument, so a page can only name the
    // window it called from.
    desktop->minimize_window(ctx.window_label);
    return json(nullptr);
  });
  table.add_sync("plugin:window|close", {}, [desktop](const call_context& ctx, const json&) -> result<json> {
    desktop->close_window(ctx.window_label);
    return json(nullptr);
  });
  // The version is captured by value, so the caller's string need not outlive the table.
  table.add_sync("plugin:app|version", {},
                 [version](const call_context&, const json&) -> result<json> { return json(version); });
  table.add_sync("plugin:shell|open", {{"url", arg_type::text}},
                 [desktop](const call_context&, const json& args) -> result<json> {
                   std::string url = args["url"].get<std::string>();
                   if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
                     return fail("only http and https links can be opened");
                   return done(desktop->open_url(url));
                 });
  table.add_sync("plugin:clipboard|write_text", {{"text", arg_type::text}},
                 [desktop](const call_context&, const json& args) -> result<json> {
                   return done(desktop->write_clipboard(args["text"].get<std::string>()));
                 });
  const std::vector<arg_spec> dialog_args = {{"title", arg_type::text, true},
                                             {"multiple", arg_type::boolean, true},
                                             {"directory", arg_type::boolean, true},
                                             {"defaultPath", arg_type::text, true},
                                             {"filters", arg_type::array, true}};
  // Both dialogs take the same arguments; each handler keeps its own copy of save, false for open
  // and true for save.
  for (bool save : {false, true})
    table.add_async(save ? "plugin:dialog|save" : "plugin:dialog|open", dialog_args,
                    [desktop, save](const call_context& ctx, const json& args, reply_fn reply) {
                      // The answer travels through reply, which is handed over here, so the
                      // handler can return before the user has chosen.
                      desktop->file_dialog(ctx, args, save, std::move(reply));
                    });
  table.add_sync("plugin:process|relaunch", {},
                 [desktop](const call_context&, const json&) -> result<json> { return done(desktop->relaunch()); });
}

}  // namespace varno::shell
