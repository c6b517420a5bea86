/*
 * Limits media capture in a web view in two layers. A script injected at document start takes the
 * capture functions away from nested frames, and a signal handler answers the permission requests
 * that still arrive, going by the view's top address and the kind of request.
 */
#include "media_permissions.h"

#include <string>

namespace varno::shell {

namespace {

// WebKitGTK's permission requests do not say which frame asked, so frames lose the capture
// functions before their own scripts run.
constexpr const char* frame_script = R"js(
if (window !== window.top && typeof MediaDevices !== "undefined") {
  for (const name of ["getUserMedia", "getDisplayMedia", "enumerateDevices"]) {
    try { delete MediaDevices.prototype[name]; } catch (e) {}
  }
  try { delete Navigator.prototype.mediaDevices; } catch (e) {}
}
)js";

bool app_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string(uri).rfind("app://localhost/", 0) == 0;
}

gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  bool allow = false;
  if (app_page(view)) {
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
      auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
      // The display test overrides the other two, so a screen request is denied whatever else it
      // asks for.
      allow = !webkit_user_media_permission_is_for_display_device(media) &&
              (webkit_user_media_permission_is_for_audio_device(media) ||
               webkit_user_media_permission_is_for_video_device(media));
    } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
      allow = true;
    }
  }
  if (allow) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  // TRUE marks the request as answered, so WebKit's default handler does not run after it.
  return TRUE;
}

}  // namespace

void guard_media_permissions(WebKitWebView* view, WebKitUserContentManager* content) {
  // The two null lists put no limit on addresses, so the script runs in frames from any origin.
  WebKitUserScript* script = webkit_user_script_new(frame_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), nullptr);
}

}  // namespace varno::shell
