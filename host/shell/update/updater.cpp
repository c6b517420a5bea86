/*
 * Drives an update from the first request to the restart. updater::check takes the lock and calls
 * run_check, which expands the address, fetches the manifest through https_get into a sink,
 * compares versions, asks the user, then downloads, verifies and installs the package. Errors
 * travel up as results and leave check as one log line and one "ERROR" status. The order matters:
 * the signing key is checked before the first request, and the signature before the installer gets
 * the package.
 */
#include "updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include <nlohmann/json.hpp>

#include "bridge/log.h"
#include "update_detail.h"

namespace varno::shell {

namespace fs = std::filesystem;

namespace {

using namespace update_detail;

#ifndef VARNO_UPDATE_HOST
#define VARNO_UPDATE_HOST ""
#endif
#ifndef VARNO_UPDATE_PUBKEY
#define VARNO_UPDATE_PUBKEY ""
#endif

struct curl_deleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

void curl_init_once() {
  // A function-local static is initialised once even when threads race to it, which
  // curl_global_init needs; later calls cost nothing.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

// Destination of one transfer. on_data counts into it and sets the two flags, from which https_get
// learns why curl stopped; a sink must start fresh for each request, as nothing resets it.
struct sink {
  std::function<bool(const char*, size_t)> put;
  std::uintmax_t limit = 0;
  std::uintmax_t received = 0;
  bool over_limit = false;
  bool write_failed = false;
};

// Returning a number other than n makes curl abort the transfer. Bytes are counted before they are
// stored, so the chunk that crosses the limit never reaches put: with a limit of 1048576, a body
// of exactly that size passes and one more byte stops it.
size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<sink*>(user);
  size_t n = size * count;
  s->received += n;
  if (s->received > s->limit) {
    s->over_limit = true;
    return 0;
  }
  if (!s->put(data, n)) {
    s->write_failed = true;
    return 0;
  }
  return n;
}

// HTTPS GET with certificate verification; answers the HTTP status code.
result<long> https_get(const update_config& config, const std::string& url, sink& out) {
  // Plain HTTP needs both the setting and this prefix, colon included, so an address without an
  // explicit port is refused.
  const bool loopback = config.allow_loopback_http && starts_with(url, "http://127.0.0.1:");
  if (!starts_with(url, "https://") && !loopback) return fail("refusing a non-HTTPS address: " + url);
  curl_init_once();
  std::unique_ptr<CURL, curl_deleter> curl(curl_easy_init());
  if (!curl) return fail("cannot start an HTTP request");
  // curl writes here during the transfer and may leave it empty, hence the fallback to
  // curl_easy_strerror below.
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // On loopback a redirect is not followed, so its 3xx code goes back to the caller, which treats
  // it as a failure.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, loopback ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, config.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, config.connect_timeout_seconds);
  // Give up on a stalled transfer: under 1 byte/s for a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Keeps curl from using signals for its timeouts, which would be process-wide although this runs
  // on a worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, ("varno-updater/" + config.current_version).c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  CURLcode rc = curl_easy_perform(c);
  // The flags come before rc because curl reports both cases as the same write error.
  if (out.over_limit) return fail("the answer of " + url + " is too large");
  if (out.write_failed) return fail("cannot store the download of " + url);
  if (rc != CURLE_OK)
    return fail("request to " + url + " failed: " + (error[0] ? std::string(error) : curl_easy_strerror(rc)));
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

}  // namespace

update_config shipped_update_config(const std::string& product_name, const std::string& version) {
  update_config config;
  const std::string host = VARNO_UPDATE_HOST;
  // An empty host leaves endpoint_url empty, which expand_endpoint later reports as an error. The
  // %7B%7B and %7D%7D are encoded braces that it decodes into placeholders.
  if (!host.empty())
    config.endpoint_url = "https://" + host + "/api/v1/updater/get/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D";
  config.current_version = version;
  config.target = "linux";
#if defined(__x86_64__)
  config.arch = "x86_64";
#elif defined(__aarch64__)
  config.arch = "aarch64";
#elif defined(__i386__)
  config.arch = "i686";
#else
  config.arch = "unknown";
#endif
  config.pubkey_base64 = VARNO_UPDATE_PUBKEY;
  config.product_name = product_name;
  // The program lies at the bundle's root or one folder down (libexec/); the mark names what
  // starts it (the launcher).
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Returning here leaves install_dir empty, and run_check then refuses to update with the default
  // installer.
  if (ec) return config;
  // For /opt/app/libexec/prog this tries /opt/app/libexec first, then /opt/app; the first folder
  // with the marker wins.
  for (const fs::path& dir : {self.parent_path(), self.parent_path().parent_path()}) {
    if (!fs::is_regular_file(dir / bundle_marker, ec)) continue;
    auto mark = read_bundle_mark(dir);
    const fs::path program =
        mark && !mark.value().program.empty() ? fs::path(mark.value().program) : self.lexically_relative(dir);
    // Breaking instead of continuing keeps the parent folder from being taken once a marker was
    // found; install_dir stays empty.
    if (program.empty() || program.is_absolute() || *program.begin() == "..") break;
    config.install_dir = dir;
    config.executable = program;
    break;
  }
  return config;
}

std::string update_offer_title(const std::string& product_name) {
  return "A new version of " + product_name + " is available! ";
}

std::string update_offer_body(const std::string& product_name, const std::string& offered, const std::string& current,
                              const std::string& notes) {
  return product_name + " " + offered + " is now available -- you have " + current +
         ".\n\nWould you like to install it now?\n\nRelease Notes:\n" + notes;
}

// Decodes the whole address first, so that %7B%7Btarget%7D%7D turns into {{target}}, and only then
// inserts the values, each encoded on its own. A version 1.2.0+5 therefore ends up as 1.2.0%2B5
// and the plus survives the trip.
result<std::string> expand_endpoint(const update_config& config) {
  if (config.endpoint_url.empty()) return fail("no update server is configured");
  curl_init_once();
  std::unique_ptr<CURL, curl_deleter> curl(curl_easy_init());
  if (!curl) return fail("cannot start an HTTP request");
  int len = 0;
  char* raw = curl_easy_unescape(curl.get(), config.endpoint_url.c_str(), int(config.endpoint_url.size()), &len);
  if (!raw) return fail("cannot read the update address");
  std::string url(raw, size_t(len));
  curl_free(raw);
  auto escape = [&](const std::string& value) {
    char* e = curl_easy_escape(curl.get(), value.c_str(), int(value.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  };
  for (auto [key, value] : {std::pair{"{{current_version}}", &config.current_version},
                            std::pair{"{{target}}", &config.target}, std::pair{"{{arch}}", &config.arch}}) {
    const std::string k = key, v = escape(*value);
    // The search resumes behind the inserted value, so inserted text is not scanned again for the
    // same key.
    for (size_t at = url.find(k); at != std::string::npos; at = url.find(k, at + v.size()))
      url.replace(at, k.size(), v);
  }
  return url;
}

result<update_release> parse_manifest(const std::string& text, const std::string& target, const std::string& arch) {
  // With exceptions switched off by the last argument, malformed text yields a discarded value,
  // tested next.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the update manifest is not a JSON object");
  // A null counts as missing: an error for a required field, an empty text for an optional one. A
  // value of another type is an error in both cases.
  auto text_field = [](const nlohmann::json& obj, const char* name, bool required) -> result<std::string> {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) {
      if (required) return fail(std::string("the update manifest has no ") + name);
      return std::string();
    }
    if (!it->is_string()) return fail(std::string("the update manifest's ") + name + " is not a text");
    return it->get<std::string>();
  };
  update_release release;
  auto version = text_field(doc, "version", true);
  if (!version) return fail(version.error_text());
  release.version = version.value();
  auto notes = text_field(doc, "notes", false);
  if (!notes) return fail(notes.error_text());
  release.notes = notes.value();
  auto date = text_field(doc, "pub_date", false);
  if (!date) return fail(date.error_text());
  release.pub_date = date.value();

  // For example "linux-x86_64"; it must match a name under "platforms" exactly.
  const std::string key = target + "-" + arch;
  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return fail("the update manifest has no platforms");
  auto entry = platforms->find(key);
  if (entry == platforms->end() || !entry->is_object()) return fail("the update manifest has no release for " + key);
  auto url = text_field(*entry, "url", true);
  if (!url) return fail(url.error_text());
  auto signature = text_field(*entry, "signature", true);
  if (!signature) return fail(signature.error_text());
  release.url = url.value();
  release.signature = signature.value();
  // A missing or non-boolean value is ignored and the default false stays.
  if (auto it = entry->find("with_elevated_task"); it != entry->end() && it->is_boolean())
    release.with_elevated_task = it->get<bool>();
  return release;
}

// ---- the flow ------------------------------------------------------------------------------

updater::updater(update_config config)
    : m_config(std::move(config)),
      m_install([this](const fs::path& package, const update_release& release) {
        // The signature binds no version: the bundle itself must hold the offered, newer release.
        return install_bundle(package, m_config.install_dir, m_config.executable, [&](const fs::path& unpacked) {
          // The callback holds references to this call's release and to the settings, so it may
          // run only while the install call lasts.
          return check_bundle_release(unpacked, release.version, m_config.current_version, m_config.target,
                                      m_config.arch);
        });
      }),
      m_relaunch(spawn_detached) {}

bool updater::check() {
  // try_to_lock makes a second caller return at once instead of queueing behind an open dialog.
  // The lock is held until the status has been sent.
  std::unique_lock lock(m_running, std::try_to_lock);
  if (!lock.owns_lock()) {
    log_info(log_target, "an update check is already running");
    return false;
  }
  status outcome = run_check();
  if (!outcome) {
    log_error(log_target, outcome.error_text());
    if (m_status) m_status("ERROR", outcome.error_text());
  }
  return true;
}

status updater::run_check() {
  // Without a usable key nothing could be verified: fail before offering anything.
  if (auto key = check_signing_key(m_config.pubkey_base64); !key) return key;
  if (m_bundle_install && m_config.install_dir.empty())
    return fail("this installation is not updated by the application");
  auto url = expand_endpoint(m_config);
  if (!url) return fail(url.error_text());

  std::string body;
  // The comma expression appends the chunk and then yields true, as put must report success.
  sink manifest_sink{[&](const char* d, size_t n) { return body.append(d, n), true; }, m_config.max_manifest_bytes};
  auto code = https_get(m_config, url.value(), manifest_sink);
  if (!code) return fail(code.error_text());
  if (code.value() == 204) {  // the server's way of saying "nothing newer"
    if (m_status) m_status("UPTODATE", "");
    return {};
  }
  if (code.value() != 200) return fail("the update server answered HTTP " + std::to_string(code.value()));

  auto release = parse_manifest(body, m_config.target, m_config.arch);
  if (!release) return fail(release.error_text());
  auto order = compare_versions(release.value().version, m_config.current_version);
  // A malformed version is an error, not "up to date", so a broken manifest does not pass
  // unnoticed.
  if (!order)
    return fail("cannot compare the versions \"" + release.value().version + "\" and \"" + m_config.current_version +
                "\"");
  // Equal and older releases are both turned down, so the flow offers no downgrade.
  if (*order <= 0) {
    log_info(log_target, "no newer release than " + m_config.current_version);
    if (m_status) m_status("UPTODATE", "");
    return {};
  }

  const auto& r = release.value();
  log_info(log_target, "release " + r.version + " is offered");
  // Without an ask function the offer counts as declined, so nothing is installed unasked.
  if (!m_ask || !m_ask(update_offer_title(m_config.product_name),
                       update_offer_body(m_config.product_name, r.version, m_config.current_version, r.notes))) {
    log_info(log_target, "the update to " + r.version + " was declined");
    return {};
  }

  // An installer set through set_install may come without an install_dir; the work folder then
  // goes under the temporary directory.
  auto work = make_work_dir(m_config.install_dir.empty() ? fs::temp_directory_path() / "varno" : m_config.install_dir);
  if (!work) return fail(work.error_text());
  const fs::path package = work.value() / "package";
  // Wrapping the steps in a lambda lets each early return still reach the removal of the work
  // folder below.
  status done = [&]() -> status {
    if (auto got = download(r.url, package); !got) return got;
    if (auto verified = verify_minisign(m_config.pubkey_base64, r.signature, package); !verified) return verified;
    log_info(log_target, "installing release " + r.version);
    if (!m_install) return fail("no installer is available");
    return m_install(package, r);
  }();
  remove_quietly(work.value());
  if (!done) return done;

  log_info(log_target, "release " + r.version + " is installed");
  // "DONE" goes out before the relaunch, so if the start fails, check sends "ERROR" after it
  // although the new release is in place.
  if (m_status) m_status("DONE", "");
  const fs::path program = m_config.install_dir / m_config.executable;
  if (!m_relaunch) return {};
  if (auto started = m_relaunch(program); !started) return fail("the update is installed, but " + started.error_text());
  // Reached only once the new program has started; otherwise the running one stays up.
  if (m_exit) m_exit();
  return {};
}

status updater::download(const std::string& url, const fs::path& to) {
  // O_EXCL refuses a path that already exists, so the download goes to a file created here,
  // readable by this user alone.
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot store the update: " + errno_text(errno));
  // write may take fewer bytes than asked, so the loop advances until the chunk is gone. An
  // interrupted call is retried; a zero or other error ends the transfer through write_failed.
  sink file_sink{[fd](const char* d, size_t n) {
                   while (n > 0) {
                     ssize_t w = ::write(fd, d, n);
                     if (w < 0 && errno == EINTR) continue;
                     if (w <= 0) return false;
                     d += w;
                     n -= size_t(w);
                   }
                   return true;
                 },
                 m_config.max_package_bytes};
  auto code = https_get(m_config, url, file_sink);
  // Closing before the results are looked at frees the descriptor on every path. A failed close
  // can mean lost data, so it fails the download too.
  bool closed = ::close(fd) == 0;
  if (!code) return fail(code.error_text());
  if (code.value() != 200) return fail("the download of the update answered HTTP " + std::to_string(code.value()));
  if (!closed) return fail("cannot store the update");
  return {};
}

}  // namespace varno::shell
