// Downloads that pages start (the whiteboard's export and saved images): each goes where the
// teacher chooses in a native save dialog. Window thread only.
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace varno::shell {

// Answers the absolute path to write the download to, or "" when the teacher cancels.
using choose_download_path = std::function<std::string(GtkWindow* parent, const std::string& suggested_name)>;

// The native save dialog, opened in the Downloads folder with the suggested name; it asks
// before replacing an existing file.
std::string ask_download_path(GtkWindow* parent, const std::string& suggested_name);

// Handles every download of `context`. Call once after creating the context; `choose`
// defaults to ask_download_path (tests give their own).
void enable_downloads(WebKitWebContext* context, choose_download_path choose = {});

}  // namespace varno::shell
