// Asset hosts that each serve one folder only: "asset://<prefix><name>/<path>" answers files under
// <parent>/<name> and nothing else, with a content security policy of its own on its pages. The
// digital-book reader loads a book's pages from such a host, so the book's scripts reach only its
// own files. Pure functions; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bridge/result.h"

namespace varno::shell {

struct isolated_asset_hosts {
  std::string host_prefix;       // e.g. "book-"; empty turns the rule off
  std::filesystem::path parent;  // one folder per name below it
  // Policy sent with the pages of a host; every "{origin}" stands for that host's own origin.
  std::string csp;
};

struct isolated_request {
  std::string origin;          // "asset://<prefix><name>"
  std::filesystem::path root;  // <parent>/<name>
  std::string path;            // the absolute file path the URL names (decoded)
  // True for the single encoded component ("/%2Fhome%2F…"), whose relative references cannot resolve.
  bool encoded_component = false;
};

// Whether the URI is one of the isolated hosts (well formed or not).
bool is_isolated_asset_uri(const isolated_asset_hosts& hosts, const std::string& uri);

// The request of an isolated-host URI (query and fragment already cut), or an error for a bad name
// or an undecodable path.
result<isolated_request> parse_isolated_request(const isolated_asset_hosts& hosts, const std::string& uri);

// The link of `path` on `origin` that keeps its slashes (each component percent-encoded).
std::string slash_form_url(const std::string& origin, const std::string& path);

// Kinds of file a frame shows as a document, scripts and all: they get the host's policy.
bool shows_as_document(const std::string& content_type);

std::string isolated_policy(const isolated_asset_hosts& hosts, const std::string& origin);

// For a style sheet or page asked for by its encoded single component: a small answer that sends the
// engine on to the slash form (an @import, a refresh), so references relative to the file resolve.
// Nothing for other kinds of file.
std::optional<std::string> slash_form_redirect_body(const std::string& content_type, const std::string& slash_url);

}  // namespace varno::shell
