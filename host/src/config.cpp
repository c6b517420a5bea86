#include "config.h"

#include "data/paths.h"

namespace varno {

// Only what the pages need: no remote sources, no eval. Scripts and styles come from the app; files
// from the asset protocol; media also from the loopback endpoint; binary bridge calls from ipc.
// Frames only of the asset protocol (the book reader), never of the app's own origin, and no app
// page inside a frame: a frame of the app's origin could reach the bridge of its parent.
std::string content_security_policy(const std::string& media_origin) {
  const std::string media = media_origin.empty() ? "" : " " + media_origin;
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline' asset://localhost; "
         "img-src 'self' asset://localhost data: blob:; media-src 'self' asset://localhost" +
         media +
         " blob:; "
         "font-src 'self' data:; connect-src 'self' ipc://localhost asset://localhost" +
         media +
         " blob:; "
         "frame-src asset://localhost asset://*; frame-ancestors 'none'; worker-src 'self' blob:; object-src 'none'; "
         "base-uri 'self'; form-action 'none'";
}

// The pages of an unpacked book: their own scripts, styles and files and nothing else (no app, no
// bridge, no network). "{origin}" is the book's own asset host.
std::string book_content_security_policy() {
  return "default-src 'none'; script-src {origin} 'unsafe-inline' 'unsafe-eval'; style-src {origin} 'unsafe-inline'; "
         "img-src {origin} data: blob:; media-src {origin} data: blob:; font-src {origin} data:; connect-src {origin}; "
         "frame-src {origin}; worker-src {origin} blob:; object-src 'none'; base-uri {origin}; form-action 'none'";
}

shell::app_config make_app_config(const std::filesystem::path& app_data, const std::string& media_origin) {
  shell::app_config c;
  c.product_name = product_name;
  c.version = app_version;
  c.identifier = app_identifier;
  c.csp = content_security_policy(media_origin);
  c.asset_scope = {app_data};
  // "asset://book-<id>/…" serves only the unpacked folder of book <id>.
  c.isolated_assets = {.host_prefix = "book-",
                       .parent = app_data / "user-local" / "buku-digital" / "content",
                       .csp = book_content_security_policy()};
  c.icon_asset = "/images/icon-192x192.png";
  c.windows = {
      {.label = "main",
       .url = "index.html",
       .title = "V ARNO",
       .width = 800,
       .height = 600,
       .visible = false,
       .centered = false,
       .decorations = true},
      {.label = "splashscreen",
       .url = "splashscreen?is_navbar_hide=true",
       .title = "",
       .width = 620,
       .height = 480,
       .visible = true,
       .centered = true,
       .decorations = false},
  };
  return c;
}

}  // namespace varno
