// The one command table of the bridge: every page call is looked up here by name, its arguments are
// checked against the declared keys and types, and only then does a handler run.
// dispatch() is called on the window thread.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"
#include "task_pool.h"

namespace varno::shell {

using json = nlohmann::ordered_json;

// `bytes` arrives only through the binary path (a request body), as a JSON binary value.
// `path` and `path_array` are a text and an array of texts that name files: the table checks each
// against the argument's scope before the handler runs (path_rule).
enum class arg_type { text, number, unsigned_number, boolean, text_array, object, array, bytes, any, path, path_array };

// The folders a path argument must lie in: the path's resolved form, or the text that refuses it.
// With `follow_final` false a link in the last place is checked (and answered) as the link itself.
using path_scope = std::function<result<std::filesystem::path>(const std::string& path, bool follow_final)>;

struct path_rule {
  path_scope scope = nullptr;
  bool follow_final = true;
  // How a refused path reads to the page, from the call's arguments and the scope's text. Unset:
  // the scope's text as it is.
  std::function<std::string(const nlohmann::ordered_json& args, const std::string& refusal)> refused = nullptr;
};

struct arg_spec {
  std::string key;
  arg_type type;
  bool optional = false;
  path_rule paths = {};  // for `path` and `path_array`
};

// A path argument (`path_array`: an array of them) checked against `rule`.
arg_spec path_arg(std::string key, path_rule rule);
arg_spec path_array_arg(std::string key, path_rule rule);

// Who called: the label of the window whose page sent the request; and, once the table has checked
// them, the resolved form of each path argument by key (a `path_array` has one per element).
struct call_context {
  std::string window_label;
  std::map<std::string, std::vector<std::filesystem::path>> paths = {};

  // The resolved form of the path argument `key` (present: the table checked it).
  const std::filesystem::path& path(const std::string& key) const { return paths.at(key).front(); }
};

// Answers the page exactly once; may be called from any thread.
using reply_fn = std::function<void(result<json>)>;

using sync_handler = std::function<result<json>(const call_context&, const json& args)>;
// Takes its arguments by value: a handler that keeps them (work queued elsewhere) moves them.
using async_handler = std::function<void(const call_context&, json args, reply_fn reply)>;

class command_table {
 public:
  // Each name is added once. A second add of a name keeps the first command and is refused by
  // check_unique(), which start-up calls once every command is in.
  //
  // Runs to completion on the window thread; the answer is sent before dispatch returns.
  void add_sync(std::string name, std::vector<arg_spec> args, sync_handler handler);
  // Starts work elsewhere; the handler must call reply exactly once.
  void add_async(std::string name, std::vector<arg_spec> args, async_handler handler);

  // How an exception thrown by a handler that runs off the window thread reads to the page.
  enum class exception_text {
    named,  // "<name> failed: <what>"
    bare,   // "<what>"
  };
  // Runs off the window thread, on `where` (task_pool.h: run_on): the path arguments are checked
  // there, then the handler runs, and its result is the answer. Whatever it throws is answered too
  // (a thrown value that is not an exception: "unexpected failure in command <name>").
  void add_off_window(std::string name, std::vector<arg_spec> args, executor where, sync_handler handler,
                      exception_text wording = exception_text::named);

  void dispatch(const std::string& name, json args, const call_context& ctx, reply_fn reply) const;

  bool has(const std::string& name) const { return m_commands.count(name) != 0; }
  // In name order.
  std::vector<std::string> names() const;
  // Fails naming every command that was added more than once.
  status check_unique() const;

 private:
  struct handlers {
    std::vector<arg_spec> args;
    sync_handler sync;
    async_handler async;
    exception_text wording = exception_text::named;
  };
  struct entry {
    // Shared with the work in flight, which may end after the table has gone.
    std::shared_ptr<const handlers> run;
    // Set: `run->sync` runs there. Never held by the work in flight: a queue that the work kept
    // would be destroyed on its own thread.
    executor where;
  };
  void add(std::string name, entry e);
  std::map<std::string, entry> m_commands;
  std::vector<std::string> m_repeated;
};

// The argument error text, also used by handlers that read nested values.
std::string argument_error(const std::string& command, const std::string& key, const std::string& problem);
const char* arg_type_name(arg_type type);
const char* json_type_name(const json& value);

}  // namespace varno::shell
