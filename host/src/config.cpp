#include "config.h"

#include "paths.h"

namespace varno {

const char* const content_security_policy =
    "default-src asset: script-src blob: data: filesystem: ws: wss: http: https: app: 'unsafe-eval' "
    "'unsafe-inline' 'self' img-src: 'self'";

shell::app_config make_app_config(const std::filesystem::path& app_data) {
  shell::app_config c;
  c.product_name = product_name;
  c.version = app_version;
  c.identifier = app_identifier;
  c.csp = content_security_policy;
  c.asset_scope = {app_data};
  c.windows = {
      {.label = "main", .url = "index.html", .title = "V ARNO", .width = 800, .height = 600, .visible = false,
       .centered = false, .decorations = true},
      {.label = "splashscreen", .url = "splashscreen?is_navbar_hide=true", .title = "", .width = 620, .height = 480,
       .visible = true, .centered = true, .decorations = false},
  };
  return c;
}

}  // namespace varno
