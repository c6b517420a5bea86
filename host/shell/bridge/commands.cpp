/*
 * Finds a call's command by name, checks its JSON arguments against the declared specs and runs
 * its handler, in place or through the entry's executor. Types are checked first, on the calling
 * thread; path scopes are resolved afterwards, where the handler runs, into a copy of the caller's
 * context. The path step therefore relies on the type step having passed. A refusal at either step
 * goes to the page through the reply as error text. The map is read without a lock, so adding
 * commands must not overlap a dispatch on another thread.
 */
#include "commands.h"

#include <exception>

namespace varno::shell {

const char* arg_type_name(arg_type type) {
  switch (type) {
    case arg_type::text:
    case arg_type::path: return "text";
    case arg_type::number: return "number";
    case arg_type::unsigned_number: return "unsigned number";
    case arg_type::boolean: return "boolean";
    case arg_type::text_array:
    case arg_type::path_array: return "array of texts";
    case arg_type::object: return "object";
    case arg_type::array: return "array";
    case arg_type::bytes: return "bytes";
    case arg_type::any: return "any value";
  }
  return "?";
}

const char* json_type_name(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::string: return "text";
    case json::value_t::array: return "array";
    case json::value_t::object: return "object";
    case json::value_t::binary: return "binary";
    case json::value_t::discarded: return "nothing";
    // The library's signed, unsigned and floating numbers share this word, so -1 for an unsigned
    // number reads "expected unsigned number, found number".
    default: return "number";
  }
}

// The `false` makes the argument required; a caller can set `optional` on the returned spec.
arg_spec path_arg(std::string key, path_rule rule) { return {std::move(key), arg_type::path, false, std::move(rule)}; }

arg_spec path_array_arg(std::string key, path_rule rule) {
  return {std::move(key), arg_type::path_array, false, std::move(rule)};
}

std::string argument_error(const std::string& command, const std::string& key, const std::string& problem) {
  return "invalid argument `" + key + "` of command `" + command + "`: " + problem;
}

namespace {

bool matches(const json& v, arg_type type) {
  switch (type) {
    case arg_type::text:
    case arg_type::path: return v.is_string();
    case arg_type::number: return v.is_number();
    // A non-negative integer may be stored as signed, as one built from a C++ int is, so 5 passes
    // either way; 5.0 is a float and fails.
    case arg_type::unsigned_number: return v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0);
    case arg_type::boolean: return v.is_boolean();
    case arg_type::object: return v.is_object();
    case arg_type::array: return v.is_array();
    case arg_type::bytes: return v.is_binary();
    case arg_type::any: return true;
    case arg_type::text_array:
    case arg_type::path_array:
      // An empty array passes, having no element of the wrong type.
      if (!v.is_array()) return false;
      for (const auto& item : v)
        if (!item.is_string()) return false;
      return true;
  }
  return false;
}

// The first missing or mistyped argument, in declaration order.
result<void> check_args(const std::string& name, const std::vector<arg_spec>& specs, const json& args) {
  for (const auto& declared : specs) {
    auto it = args.is_object() ? args.find(declared.key) : args.end();
    // Arguments that are not an object count as having no keys, so they pass only when nothing
    // declared is required. Undeclared keys are ignored.
    bool absent = !args.is_object() || it == args.end();
    // An explicit null equals a left-out key only for an optional argument; for a required one it
    // goes on to the type check, which only `any` lets through.
    if (absent || (declared.optional && it->is_null())) {
      if (declared.optional) continue;
      return fail(argument_error(name, declared.key, "the key is missing"));
    }
    if (!matches(*it, declared.type)) {
      std::string found = json_type_name(*it);
      // Without this case the text would read "expected array of texts, found array", which hides
      // what is wrong.
      if ((declared.type == arg_type::text_array || declared.type == arg_type::path_array) && it->is_array())
        found = "an array with a non-text element";
      return fail(argument_error(name, declared.key,
                                 std::string("expected ") + arg_type_name(declared.type) + ", found " + found));
    }
  }
  return {};
}

// Resolves the path arguments against their scopes, in declaration order, into `ctx`; the first
// refused path ends the call. Runs where the handler runs: resolving touches the disk.
result<void> check_paths(const std::vector<arg_spec>& specs, const json& args, call_context& ctx) {
  for (const auto& declared : specs) {
    if (declared.type != arg_type::path && declared.type != arg_type::path_array) continue;
    auto it = args.find(declared.key);
    if (it == args.end() || it->is_null()) continue;  // an optional path left out
    std::vector<std::filesystem::path> resolved;
    auto check = [&](const json& text) -> result<void> {
      // get_ref throws on anything but a string; check_args has already ruled that out.
      auto inside = declared.paths.scope(text.get_ref<const std::string&>(), declared.paths.follow_final);
      if (!inside)
        return fail(declared.paths.refused ? declared.paths.refused(args, inside.error_text()) : inside.error_text());
      resolved.push_back(std::move(inside).value());
      return {};
    };
    if (declared.type == arg_type::path) {
      if (auto s = check(*it); !s) return s;
    } else {
      for (const auto& item : *it)
        if (auto s = check(item); !s) return s;
    }
    // Stored only once every element has passed, in the order of the argument's array. An empty
    // array leaves an empty list here, which call_context::path() must not be used on; an omitted
    // argument leaves no key.
    ctx.paths[declared.key] = std::move(resolved);
  }
  return {};
}

// Runs off-window work to its answer: whatever it throws becomes the answer's error.
result<json> run_guarded(const std::string& name, command_table::exception_text wording,
                         const std::function<result<json>()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    return fail(wording == command_table::exception_text::named ? name + " failed: " + e.what() : e.what());
  } catch (...) {
    return fail("unexpected failure in command " + name);
  }
}

}  // namespace

void command_table::add(std::string name, entry e) {
  if (m_commands.count(name)) {
    m_repeated.push_back(std::move(name));
    return;
  }
  m_commands.emplace(std::move(name), std::move(e));
}

void command_table::add_sync(std::string name, std::vector<arg_spec> args, sync_handler handler) {
  add(std::move(name),
      entry{std::make_shared<const handlers>(handlers{std::move(args), std::move(handler), nullptr}), nullptr});
}

void command_table::add_async(std::string name, std::vector<arg_spec> args, async_handler handler) {
  add(std::move(name),
      entry{std::make_shared<const handlers>(handlers{std::move(args), nullptr, std::move(handler)}), nullptr});
}

void command_table::add_off_window(std::string name, std::vector<arg_spec> args, executor where, sync_handler handler,
                                   exception_text wording) {
  add(std::move(name),
      entry{std::make_shared<const handlers>(handlers{std::move(args), std::move(handler), nullptr, wording}),
            std::move(where)});
}

status command_table::check_unique() const {
  if (m_repeated.empty()) return {};
  std::string text;
  // A name added three times is listed twice, since each add after the first records it again.
  for (const auto& name : m_repeated)
    text += (text.empty() ? "" : "; ") + ("command " + name + " is registered more than once");
  return fail(text);
}

std::vector<std::string> command_table::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : m_commands) out.push_back(name);
  return out;
}

void command_table::dispatch(const std::string& name, json args, const call_context& ctx, reply_fn reply) const {
  auto it = m_commands.find(name);
  if (it == m_commands.end()) {
    reply(fail("command " + name + " not found"));
    return;
  }
  std::shared_ptr<const handlers> cmd = it->second.run;
  if (auto checked = check_args(name, cmd->args, args); !checked) {
    reply(fail(checked.error_text()));
    return;
  }
  if (it->second.where) {
    // Captured by value, because the caller's references may be gone when the work runs.
    it->second.where([cmd, name, ctx, args = std::move(args), reply = std::move(reply)] {
      // The reply is called outside the guard, so an exception from the reply itself cannot cause
      // a second answer.
      reply(run_guarded(name, cmd->wording, [&]() -> result<json> {
        call_context checked_ctx = ctx;
        if (auto inside = check_paths(cmd->args, args, checked_ctx); !inside) return fail(inside.error_text());
        return cmd->sync(checked_ctx, args);
      }));
    });
    return;
  }
  try {
    call_context checked_ctx = ctx;
    if (auto inside = check_paths(cmd->args, args, checked_ctx); !inside) {
      reply(fail(inside.error_text()));
      return;
    }
    if (cmd->sync) {
      reply(cmd->sync(checked_ctx, args));
    } else {
      // The reply is copied, not moved, because the catch blocks below still need it if the
      // handler throws; a handler must therefore not throw after replying. The context is a local,
      // so a handler copies what its later work needs.
      cmd->async(checked_ctx, std::move(args), reply);
    }
  } catch (const std::exception& e) {
    // Work run in place answers with the bare exception text; `wording` applies only to the
    // executor branch.
    reply(fail(e.what()));
  } catch (...) {
    reply(fail("unexpected failure in command " + name));
  }
}

}  // namespace varno::shell
