// The update check: fetch the release manifest, offer a newer release in a native yes/no dialog,
// download it, verify its minisign signature and install it. GTK-free; the native dialog lives in
// shell/gtk/update_dialog.cpp.
//
// Threads: check() blocks (network, dialog, install) and must run on a worker thread, never on the
// window thread. The seams are called on the thread that runs check(). One check runs at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/result.h"

namespace varno::shell {

struct update_config {
  // Percent-encoded placeholders {{target}}, {{current_version}} and {{arch}} are filled in.
  std::string endpoint_url;
  std::string current_version;
  std::string target = "linux";
  std::string arch = "x86_64";
  // Base64 text of a minisign public-key file. Empty: nothing is ever installed.
  std::string pubkey_base64;
  std::string product_name;
  // The application directory that an update replaces, and the program started after it.
  std::filesystem::path install_dir;
  std::filesystem::path executable;  // relative to install_dir
  std::string ca_file;               // empty: the system's certificate authorities
  long connect_timeout_seconds = 20;
  std::uintmax_t max_manifest_bytes = 1 << 20;
  std::uintmax_t max_package_bytes = std::uintmax_t{2} << 30;
};

// The shipped settings: endpoint on the configured update host, the embedded public key, this
// platform, and the directory of the running program when it is a bundle folder (else empty:
// such an installation is updated by its package manager, not by the application).
update_config shipped_update_config(const std::string& product_name, const std::string& version);

struct update_release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // base64 of a minisign signature file
  bool with_elevated_task = false;
};

// Texts of the offer dialog.
std::string update_offer_title(const std::string& product_name);
std::string update_offer_body(const std::string& product_name, const std::string& offered, const std::string& current,
                              const std::string& notes);

// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build], an optional leading "v").
// Negative, zero, positive as a is older, equal, newer than b; nothing when either is malformed.
std::optional<int> compare_versions(const std::string& a, const std::string& b);

// Percent-decodes the endpoint and fills in its placeholders (values percent-encoded).
result<std::string> expand_endpoint(const update_config& config);

// Parses a release manifest and picks the entry of "<target>-<arch>".
result<update_release> parse_manifest(const std::string& text, const std::string& target, const std::string& arch);

// A minisign public-key file as the base64 text of the setting; an empty text means no key.
status check_signing_key(const std::string& pubkey_base64);

// Checks a minisign signature (legacy "Ed" or prehashed "ED", key id, trusted comment) of the
// file's bytes against a public key, both as the base64 texts above.
status verify_minisign(const std::string& pubkey_base64, const std::string& signature_base64,
                       const std::filesystem::path& file);

// A folder holding this file is an application bundle: the only kind of folder an update replaces
// whole. Every release bundle carries it at its root.
inline constexpr const char* bundle_marker = ".app-bundle";

// Linux bundle install: unpacks a .tar.gz of the application directory next to install_dir and
// swaps it in with one rename. On failure the installed directory is left as it was.
status install_bundle(const std::filesystem::path& package, const std::filesystem::path& install_dir,
                      const std::filesystem::path& executable);

// Starts a program detached from this process (own session), without arguments.
status spawn_detached(const std::filesystem::path& program);

class updater {
 public:
  // Yes/no question; blocks until answered.
  using ask_fn = std::function<bool(const std::string& title, const std::string& body)>;
  // "UPTODATE", "DONE" or "ERROR" with its text; sent to the pages as `updater://status`.
  using status_fn = std::function<void(const std::string& status, const std::string& error)>;
  // Installs a verified package. The default is install_bundle(); the Windows installer
  // (a hidden PowerShell running msiexec /passive /promptrestart) belongs behind this seam.
  using install_fn = std::function<status(const std::filesystem::path& package, const update_release& release)>;
  // Starts the installed program; the default is spawn_detached().
  using relaunch_fn = std::function<status(const std::filesystem::path& program)>;
  // Asks the running application to quit after a relaunch.
  using exit_fn = std::function<void()>;

  explicit updater(update_config config);

  void set_ask(ask_fn fn) { m_ask = std::move(fn); }
  void set_status(status_fn fn) { m_status = std::move(fn); }
  void set_install(install_fn fn) {
    m_install = std::move(fn);
    m_bundle_install = false;
  }
  void set_relaunch(relaunch_fn fn) { m_relaunch = std::move(fn); }
  void set_exit(exit_fn fn) { m_exit = std::move(fn); }

  // The whole flow, synchronously. Returns false without doing anything when another check is
  // running (its status reaches every page). A declined offer sends no status.
  bool check();

  const update_config& config() const { return m_config; }

 private:
  status run_check();
  status download(const std::string& url, const std::filesystem::path& to);

  update_config m_config;
  ask_fn m_ask;
  status_fn m_status;
  install_fn m_install;
  relaunch_fn m_relaunch;
  exit_fn m_exit;
  bool m_bundle_install = true;
  std::mutex m_running;
};

// Native yes/no dialog (shell/gtk). Call from a worker thread: it shows the dialog on the window
// thread and waits for the answer. Plain text only.
bool ask_native_yes_no(const std::string& title, const std::string& body);

}  // namespace varno::shell
