// The app:// scheme (embedded assets), the asset:// protocol (local files) and the ipc:// scheme
// (command calls whose arguments or results are raw bytes).
#include <filesystem>
#include <string>

#include "app_impl.h"
#include "bounded_stream.h"
#include "bridge/json_text.h"
#include "bridge/log.h"
#include "data/file_access.h"
#include "serving/isolated_assets.h"
#include "serving/request_uri.h"

namespace varno::shell {

namespace {

constexpr const char* app_origin = "app://localhost";

// Types a frame would show as a document (and run scripts in): they get the asset document policy.
bool is_document_type(const std::string& type) {
  return type == "text/html" || type == "application/xhtml+xml" || type == "image/svg+xml" ||
         type == "application/xml" || type == "text/xml";
}

// Builds the response and its headers and hands them to WebKit. The request and the stream stay
// the caller's: the response holds its own reference to the stream, so the caller still drops the
// one it has.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, int status, const std::string& type,
            const std::vector<std::pair<std::string, std::string>>& headers, const char* allow_origin = app_origin) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Access-Control-Allow-Origin", allow_origin);
  // The headers given here replace the response's own, the content type included.
  if (!type.empty()) soup_message_headers_replace(h, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(h, name.c_str(), value.c_str());
  // The response takes ownership of `h`, so it is not freed here.
  webkit_uri_scheme_response_set_http_headers(response, h);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, int status, const std::string& type, std::string bytes,
                  const std::vector<std::pair<std::string, std::string>>& headers = {},
                  const char* allow_origin = app_origin) {
  // WebKit may read the stream after this function has returned, so the bytes move to a heap
  // string. The free function deletes that string when the last reference to the GBytes goes.
  auto* copy = new std::string(std::move(bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(
      copy->data(), copy->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  gint64 size = static_cast<gint64>(g_bytes_get_size(gbytes));
  g_bytes_unref(gbytes);
  finish(request, stream, size, status, type, headers, allow_origin);
  g_object_unref(stream);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<application::impl*>(data);
  std::string uri = strip_query(webkit_uri_scheme_request_get_uri(request));
  std::string path = uri.rfind(app_origin, 0) == 0 ? uri.substr(std::string(app_origin).size()) : "";
  auto asset = app->assets.find(path);
  if (!asset) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  std::vector<std::pair<std::string, std::string>> headers;
  // Only HTML assets carry the configured policy; other types go out without one.
  if (asset->is_html) headers.emplace_back("Content-Security-Policy", app->config.csp);
  finish_bytes(request, 200, asset->content_type, std::move(asset->bytes), headers);
}

// A missing header and an empty one both come back as "", which the isolated asset path reads as
// "no range asked for".
std::string request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
  const char* v = h ? soup_message_headers_get_one(h, name) : nullptr;
  return v ? v : "";
}

}  // namespace

// The policy that a document from the asset protocol runs under: no script, nothing from outside
// the asset protocol, no forms, no frames of its own, and a sandbox (an origin of its own). A page
// read in the app under other rules (a book page) gets them here, by its file.
std::string asset_document_policy(const std::filesystem::path& /*file*/) {
  return "default-src 'none'; img-src asset://localhost data: blob:; media-src asset://localhost; "
         "style-src asset://localhost 'unsafe-inline'; font-src asset://localhost data:; frame-src 'none'; "
         "form-action 'none'; base-uri 'none'; sandbox";
}

bool is_app_document(const std::string& uri) {
  const std::string origin = app_origin;
  if (uri.compare(0, origin.size(), origin) != 0) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
         uri[origin.size()] == '#';
}

namespace {

void finish_file(WebKitURISchemeRequest* request, const file_answer& plan, const char* allow_origin) {
  GFile* file = g_file_new_for_path(plan.file.c_str());
  GFileInputStream* in = g_file_read(file, nullptr, nullptr);
  g_object_unref(file);
  // bounded_stream_new owns `in` even when it fails, so `in` is never released here. A file that
  // cannot be opened or sought gives 404, whatever status was planned.
  GInputStream* stream = in ? gtk::bounded_stream_new(in, plan.offset, plan.length) : nullptr;
  if (!stream) {
    finish_bytes(request, 404, "text/plain", "", {}, allow_origin);
    return;
  }
  // The announced length equals the stream's byte budget, so the body ends where the planned range
  // ends and not at the end of the file.
  finish(request, stream, static_cast<gint64>(plan.length), plan.status, plan.content_type, plan.headers, allow_origin);
  g_object_unref(stream);
}

// A host of one folder (a digital book): answered only from that folder, its pages under their own
// policy. Its documents have an opaque origin (sandboxed frame), hence "*" for their own fetches.
void on_isolated_asset_request(WebKitURISchemeRequest* request, const isolated_asset_hosts& hosts,
                               const std::string& uri) {
  auto parsed = parse_isolated_request(hosts, uri);
  if (!parsed) {
    finish_bytes(request, 403, "text/plain", "", {}, "*");
    return;
  }
  const isolated_request& req = parsed.value();
  std::string range = request_header(request, "Range");
  // The scope here is the host's own root alone, not the configured asset scope that
  // on_asset_request passes.
  file_answer plan = plan_file_answer(req.path, range, {req.root});
  if (plan.status != 200 && plan.status != 206) {
    finish_bytes(request, plan.status, "text/plain", "", plan.headers, "*");
    return;
  }
  // Kept apart from plan.headers because the redirect body below needs these headers but not the
  // ones planned for the file's bytes.
  std::vector<std::pair<std::string, std::string>> headers = {{"X-Content-Type-Options", "nosniff"}};
  if (shows_as_document(plan.content_type))
    headers.emplace_back("Content-Security-Policy", isolated_policy(hosts, req.origin));
  // The redirect body goes out whole with status 200, which does not fit a request for a byte
  // range, so ranged requests go on to the file. So does a request for which
  // slash_form_redirect_body gives nothing.
  if (req.encoded_component && range.empty()) {
    if (auto body = slash_form_redirect_body(plan.content_type, slash_form_url(req.origin, req.path))) {
      finish_bytes(request, 200, plan.content_type, *body, headers, "*");
      return;
    }
  }
  plan.headers.insert(plan.headers.end(), headers.begin(), headers.end());
  finish_file(request, plan, "*");
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<application::impl*>(data);
  std::string uri = strip_query(webkit_uri_scheme_request_get_uri(request));
  // Isolated hosts are sorted out first, so their requests never reach the general asset scope
  // below.
  if (is_isolated_asset_uri(app->config.isolated_assets, uri)) {
    on_isolated_asset_request(request, app->config.isolated_assets, uri);
    return;
  }
  const std::string base = "asset://localhost/";
  std::optional<std::string> path;
  if (uri.rfind(base, 0) == 0) path = percent_decode(uri.substr(base.size()));
  file_answer plan;
  if (path) plan = plan_file_answer(*path, request_header(request, "Range"), app->config.asset_scope);
  else plan.status = 403;
  // Only 200 and 206 have file bytes to send. Other statuses go out with an empty body but keep
  // the planned headers.
  if (plan.status != 200 && plan.status != 206) {
    finish_bytes(request, plan.status, "text/plain", "", plan.headers);
    return;
  }
  // Holds the web view to the declared type. Without it, a file declared as plain text could be
  // sniffed as HTML and shown without the document policy added below.
  plan.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (is_document_type(plan.content_type))
    plan.headers.emplace_back("Content-Security-Policy", asset_document_policy(plan.file));
  finish_file(request, plan, app_origin);
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<application::impl*>(data);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const std::string base = "ipc://localhost/";
  if (!method || std::string(method) != "POST" || uri.rfind(base, 0) != 0) {
    finish_bytes(request, 403, "text/plain", "the command bridge refused a call without its key");
    return;
  }
  auto key = query_value(uri, "key");
  // The calling window, for the command's context.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  // Stays null when no window holds the requesting view; enter is handed that null.
  app_window* caller = nullptr;
  for (auto& w : app->windows)
    if (view && w->view == view) caller = w.get();
  // Shared by reference between `read` and `refuse`: a failed body read changes it, so that the
  // error text is sent as UTF-8.
  std::string unreadable_type = "text/plain";
  // `read` and `refuse` capture locals by reference, so they may run only before on_ipc_request
  // returns. The last callback may run later and therefore captures by value.
  auto read = [&]() -> result<page_call> {
    auto cmd = percent_decode(strip_query(uri).substr(base.size()));
    auto args_text = query_value(uri, "args");
    // A call without "args" counts as one with an empty object. Text that does not parse becomes a
    // discarded value, which the check below turns away.
    auto parsed = call_arguments(args_text ? std::string_view(*args_text) : std::string_view("{}"));
    json args = parsed ? std::move(parsed).value() : json(json::value_t::discarded);
    // The arguments must be an object, since the body is added to them below under a name.
    if (!cmd || args.is_discarded() || !args.is_object()) return fail("malformed command request");
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
      std::vector<std::uint8_t> bytes;
      std::uint8_t buf[256 * 1024];
      gssize n;
      GError* err = nullptr;
      // A positive count may be smaller than the buffer, so just `n` bytes are appended. The loop
      // ends at 0 for the end of the body or below 0 for an error.
      while ((n = g_input_stream_read(body, buf, sizeof buf, nullptr, &err)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
      // Released before the error check, so both outcomes drop the stream.
      g_object_unref(body);
      if (n < 0) {
        // A cut body must not reach a write as if it were the whole file.
        std::string text = std::string("cannot read the request body: ") + (err ? err->message : "unknown error");
        g_clear_error(&err);
        unreadable_type = "text/plain;charset=utf-8";
        return fail(text);
      }
      // The body takes the place of any "bytes" entry sent in "args". A body stream with no data
      // still sets an empty binary value.
      args["bytes"] = json::binary(std::move(bytes));
    }
    return page_call{*cmd, std::move(args)};
  };
  // Held until answered: at once when the call is turned away, else when the command has answered.
  g_object_ref(request);
  // An unreadable call gets 400 with the reader's text, a key refusal gets 403 with the text
  // passed in, and any other reason gets 403 "unknown window". It drops the reference taken above,
  // so a call must end either here or in the result callback, not in both.
  auto refuse = [&](call_refusal why, const std::string& text) {
    if (why == call_refusal::unreadable) finish_bytes(request, 400, unreadable_type, text);
    else finish_bytes(request, 403, "text/plain", why == call_refusal::key ? text : "unknown window");
    g_object_unref(request);
  };
  app->enter(caller, key ? key->c_str() : nullptr, read, refuse, [ui = app->ui, request](result<json> r) {
    // The body is made where the command finished, off the window thread.
    int status = 200;
    std::string type = "application/json";
    std::string body;
    // Errors go out as 400 with plain text and binary results as raw bytes. A binary value that
    // is_json_text accepts takes the JSON branch instead.
    if (!r.ok()) {
      status = 400;
      type = "text/plain;charset=utf-8";
      body = r.error_text();
    } else if (r.value().is_binary() && !is_json_text(r.value())) {
      const auto& bin = r.value().get_binary();
      type = "application/octet-stream";
      body.assign(bin.begin(), bin.end());
    } else {
      body = answer_json(r.value());
    }
    // The request is answered and then released inside the posted task, so the reference lasts
    // until WebKit has the response. `mutable` lets the body be moved out rather than copied,
    // which matters for large results.
    ui->post([request, status, type, body = std::move(body)]() mutable {
      finish_bytes(request, status, type, std::move(body));
      g_object_unref(request);
    });
  });
}

}  // namespace

// Needs app->context to exist already. `app` is passed to the handlers as a bare pointer with no
// destroy function, so it must outlive every request the context can still deliver.
void register_schemes(application::impl* app) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app->context);
  for (const char* scheme : {"app", "asset", "ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(app->context, "app", on_app_request, app, nullptr);
  webkit_web_context_register_uri_scheme(app->context, "asset", on_asset_request, app, nullptr);
  webkit_web_context_register_uri_scheme(app->context, "ipc", on_ipc_request, app, nullptr);
}

}  // namespace varno::shell
