// Camera and microphone for the app's own page only (the recorder's preview and device lists).
// Window thread.
#pragma once

#include <webkit2/webkit2.h>

namespace varno::shell {

// Grants camera, microphone and device-list requests of the app's top page and refuses every
// other request (the screen is captured by the host, not the web view), and removes capture from
// every frame inside a page (a book reader frame must never reach them). The content manager is
// the view's own.
void guard_media_permissions(WebKitWebView* view, WebKitUserContentManager* content);

}  // namespace varno::shell
