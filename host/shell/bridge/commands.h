// The one command table of the bridge: every page call is looked up here by name, its arguments are
// checked against the declared keys and types, and only then does a handler run.
// dispatch() is called on the window thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"

namespace varno::shell {

using json = nlohmann::ordered_json;

// `bytes` arrives only through the binary path (a request body), as a JSON binary value.
enum class arg_type { text, number, unsigned_number, boolean, text_array, object, array, bytes, any };

struct arg_spec {
  std::string key;
  arg_type type;
  bool optional = false;
};

// Who called: the label of the window whose page sent the request.
struct call_context {
  std::string window_label;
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

  void dispatch(const std::string& name, json args, const call_context& ctx, reply_fn reply) const;

  bool has(const std::string& name) const { return m_commands.count(name) != 0; }
  // In name order.
  std::vector<std::string> names() const;
  // Fails naming every command that was added more than once.
  status check_unique() const;

 private:
  struct entry {
    std::vector<arg_spec> args;
    sync_handler sync;
    async_handler async;
  };
  void add(std::string name, entry e);
  std::map<std::string, entry> m_commands;
  std::vector<std::string> m_repeated;
};

class serial_queue;

// Adds an async command whose operation runs on `worker`: calls of every command added on the
// same worker run one at a time, in the order they arrived. An exception becomes the error
// "<name> failed: <what>".
void add_on_worker(command_table& table, std::shared_ptr<serial_queue> worker, const std::string& name,
                   std::vector<arg_spec> args, std::function<result<json>(const json& args)> operation);

// The argument error text, also used by handlers that read nested values.
std::string argument_error(const std::string& command, const std::string& key, const std::string& problem);
const char* arg_type_name(arg_type type);
const char* json_type_name(const json& value);

}  // namespace varno::shell
