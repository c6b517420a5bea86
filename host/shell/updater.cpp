/*
 * Carries an update from the manifest request to the swapped folder and the restarted program.
 * updater::check admits one run and run_check leads it: expand_endpoint and https_get fetch the
 * manifest, parse_manifest and compare_versions decide on an offer, download stores the package,
 * verify_minisign checks it, and install_bundle unpacks it beside the old folder and exchanges the
 * two. Each step returns a status or result, and the first failure ends the run and is reported by
 * check. The signature check must stay ahead of the unpacking, because unpack_bundle reads the
 * package without looking at signatures.
 */
#include "updater.h"

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "log.h"

// Handed to posix_spawn so that the restarted program inherits this process's environment.
extern char** environ;

namespace varno::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* log_target = "updater";

#ifndef VARNO_UPDATE_HOST
#define VARNO_UPDATE_HOST ""
#endif
#ifndef VARNO_UPDATE_PUBKEY
#define VARNO_UPDATE_PUBKEY ""
#endif

// The text is copied out at once, since a later strerror call may overwrite its buffer. Pass errno
// before other calls can change it.
std::string errno_text(int err) { return std::strerror(err); }

// ---- versions ------------------------------------------------------------------------------

struct semver {
  std::array<unsigned long long, 3> core{};
  // Pre-release identifiers in order, kept as text because they may be words or numbers; empty
  // marks a full release.
  std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The empty case is refused too, which is how "1.0.0-" and "1.0.0-a..b" turn out malformed.
bool valid_identifier(std::string_view s) {
  return !s.empty() &&
         s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") ==
             std::string_view::npos;
}

// Returns at least one piece, and a separator at the end yields a last empty piece: "a\n" split at
// the newline gives "a" and "". The pieces are views, so the source text must stay alive while
// they are used.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Works from the tail inwards: build metadata, pre-release, then the three numbers.
// "v1.4.0-rc.2+b7" loses the v, has "b7" checked and dropped, stores "rc" and "2" in pre, and
// leaves "1.4.0" for core.
std::optional<semver> parse_semver(std::string_view text) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // This must come before the dash search, because build metadata may contain dashes that start no
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.'))
      if (!valid_identifier(id)) return std::nullopt;
    text = text.substr(0, plus);
  }
  semver v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!valid_identifier(id)) return std::nullopt;
      // A number may not start with a zero unless it is zero: "rc.0" passes, "rc.01" does not, and
      // "0a" passes as it is not all digits. compare_identifiers depends on this.
      if (all_digits(id) && id.size() > 1 && id.front() == '0') return std::nullopt;
      v.pre.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    auto part = core[i];
    if (!all_digits(part) || (part.size() > 1 && part.front() == '0')) return std::nullopt;
    // from_chars reports an overflow through ec, so a part too large for the field is refused
    // instead of wrapping. The end check demands that the whole part was consumed.
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v.core[i]);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  }
  return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Without leading zeros a longer digit string is the larger number, so "10" sorts after "9"
    // and no conversion can overflow. At equal length the text order is the numeric order.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers sort first
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// ---- base64 and files ----------------------------------------------------------------------

std::optional<std::string> base64_decode(std::string_view text) {
  // Four characters carry three bytes; the extra three cover a tail and keep the buffer non-empty.
  // A key line of 56 characters gets 45 bytes of room for its 42.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  // The listed whitespace is skipped, so wrapped text decodes too. With a null end pointer
  // libsodium also fails when characters are left over, so trailing junk is an error and not a
  // shorter result.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        " \t\r\n", &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// Strips a carriage return from each line and drops empty lines at the end. The key and signature
// parsers count on this: they demand exactly 2 and 4 lines, whatever line endings the file had.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (auto line : split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

struct sodium_ready {
  // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, hence the
  // test for not negative.
  bool ok = sodium_init() >= 0;
};

bool sodium_available() {
  // Initialised on first use, once, even if threads arrive together; a failure is remembered and
  // not retried.
  static sodium_ready ready;
  return ready.ok;
}

// ---- libcurl -------------------------------------------------------------------------------

struct curl_deleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

void curl_init_once() {
  // The static keeps curl_global_init to a single call per process for this code. It runs ahead of
  // each curl_easy_init here, so the handle does not trigger the global setup itself.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

// Pairs the place where a response goes with its size limit. Callers set put and limit; the rest
// is written by on_data while curl runs and read by https_get afterwards.
struct sink {
  std::function<bool(const char*, size_t)> put;
  std::uintmax_t limit = 0;
  std::uintmax_t received = 0;
  bool over_limit = false;
  bool write_failed = false;
};

// curl's write callback: user is the sink given as CURLOPT_WRITEDATA. A return value that differs
// from n tells curl to abort. The limit is tested on the running total before put is called, so an
// oversized body stops mid-transfer, even if the server announced no length.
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
  // Checked before curl is touched. It covers both the endpoint and the package address, which
  // comes from the manifest.
  if (!starts_with(url, "https://")) return fail("refusing a non-HTTPS address: " + url);
  curl_init_once();
  std::unique_ptr<CURL, curl_deleter> curl(curl_easy_init());
  if (!curl) return fail("cannot start an HTTP request");
  // Must live until curl_easy_perform returns, as curl writes its detailed message into it.
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Applies to redirect targets, so an HTTPS server cannot send the request on to plain HTTP.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, config.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, config.connect_timeout_seconds);
  // Give up on a stalled transfer: under 1 byte/s for a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Without this curl may use signals for timeouts, which does not suit a worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // curl copies string options, so the temporary may end with this statement.
  curl_easy_setopt(c, CURLOPT_USERAGENT, ("varno-updater/" + config.current_version).c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  CURLcode rc = curl_easy_perform(c);
  // Both flags surface from curl as one write error; testing them first gives the caller the
  // actual cause.
  if (out.over_limit) return fail("the answer of " + url + " is too large");
  if (out.write_failed) return fail("cannot store the download of " + url);
  if (rc != CURLE_OK)
    return fail("request to " + url + " failed: " + (error[0] ? std::string(error) : curl_easy_strerror(rc)));
  // HTTP errors such as 404 are not failures at this level: the code is returned and the body has
  // already gone to the sink, so callers must check the code before using what was stored.
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// ---- unpacking -----------------------------------------------------------------------------

struct archive_read_deleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct archive_write_deleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

// The entry's path inside the bundle, or nothing for the bundle's root itself.
result<std::optional<fs::path>> bundle_path(const char* name) {
  if (!name || !*name) return fail("an entry of the update has no name");
  // Normalising first folds inner steps, so looking at the first component is enough: "a/../b"
  // becomes "b" and is accepted, while "a/../../b" becomes "../b" and is refused.
  fs::path p = fs::path(name).lexically_normal();
  if (p.is_absolute()) return fail(std::string("an entry of the update has an absolute path: ") + name);
  // "./" and "a/.." both normalise to ".", the root itself, which the caller has already created.
  if (p.empty() || p == ".") return std::optional<fs::path>{};
  if (*p.begin() == "..") return fail(std::string("an entry of the update leaves its folder: ") + name);
  return std::optional<fs::path>{p};
}

// Streams entries from the archive to disk one by one. A failure leaves the entries written so far
// in place; install_bundle then deletes the whole work folder.
status unpack_bundle(const fs::path& package, const fs::path& into) {
  std::unique_ptr<archive, archive_read_deleter> in(archive_read_new());
  std::unique_ptr<archive, archive_write_deleter> out(archive_write_disk_new());
  if (!in || !out) return fail("cannot unpack the update");
  archive_read_support_filter_all(in.get());
  archive_read_support_format_tar(in.get());
  // Restores times and permissions, and makes libarchive refuse to write through symbolic links or
  // along paths with "..", in addition to the check in bundle_path. Its flag against absolute
  // paths would not fit, as the target paths set below are absolute when the install folder is.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_filename(in.get(), package.c_str(), 1 << 16) != ARCHIVE_OK)
    return fail(std::string("cannot open the update: ") + archive_error_string(in.get()));
  size_t entries = 0;
  while (true) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(in.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    // Warnings count as damage too, since only ARCHIVE_OK goes on.
    if (rc != ARCHIVE_OK) return fail(std::string("the update is damaged: ") + archive_error_string(in.get()));
    auto rel = bundle_path(archive_entry_pathname(entry));
    if (!rel) return fail(rel.error_text());
    auto type = archive_entry_filetype(entry);
    // Hard links are tested separately because they name another path and may not show in the file
    // type. Devices, sockets and pipes fall under the type test.
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK))
      return fail(std::string("the update holds an unsupported entry: ") + archive_entry_pathname(entry));
    // The root entry is skipped after its type was checked and is not counted, so an archive with
    // nothing but "./" ends as empty.
    if (!rel.value()) continue;
    const std::string target = (into / *rel.value()).string();
    // Replaces the archive's own name with the path under the staging folder, so the header
    // written next creates the entry there.
    archive_entry_set_pathname(entry, target.c_str());
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
      return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    // The offset is passed on so that holes in sparse files stay where they belong. The loop
    // reuses rc: ARCHIVE_EOF afterwards means the entry is complete, and another value means the
    // data broke off.
    while ((rc = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
        return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
    }
    if (rc != ARCHIVE_EOF) return fail(std::string("the update is damaged: ") + archive_error_string(in.get()));
    // Finishing the entry can bring up errors that the block writes did not show.
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
      return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
    ++entries;
  }
  // libarchive puts off the final modes and times of directories until close, so this must happen,
  // and succeed, before the folder is moved into place.
  if (archive_write_close(out.get()) != ARCHIVE_OK)
    return fail(std::string("cannot unpack the update: ") + archive_error_string(out.get()));
  if (entries == 0) return fail("the update is empty");
  return {};
}

// A private work folder beside the install directory, so the swap is a rename on one file system.
result<fs::path> make_work_dir(const fs::path& install_dir) {
  // /opt/app gives the pattern /opt/.app.update-XXXXXX. mkdtemp fills in the X characters in the
  // string itself, which is why it needs a writable buffer, and creates the folder for this user
  // alone.
  std::string tmpl = (install_dir.parent_path() / ("." + install_dir.filename().string() + ".update-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return fail("cannot write beside " + install_dir.string() + ": " + errno_text(errno));
  return fs::path(tmpl);
}

// A failed removal is logged and not returned: a leftover folder does not change whether the
// update worked.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) log_warn(log_target, "cannot remove " + p.string() + ": " + ec.message());
}

}  // namespace

// ---- public helpers ------------------------------------------------------------------------

update_config shipped_update_config(const std::string& product_name, const std::string& version) {
  update_config config;
  const std::string host = VARNO_UPDATE_HOST;
  // The braces around the placeholders are stored percent-encoded, and expand_endpoint turns them
  // back. With an empty host the address stays empty and that method reports it.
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
  std::error_code ec;
  // The link leads to the file of the running program, so the result does not depend on the
  // current directory or on how the program was called.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Only a marker right beside the program makes its folder updatable. Otherwise install_dir stays
  // empty and run_check stops, unless set_install supplied another installer.
  if (!ec && fs::is_regular_file(self.parent_path() / bundle_marker, ec)) {
    config.install_dir = self.parent_path();
    config.executable = self.filename();
  }
  return config;
}

std::string update_offer_title(const std::string& product_name) {
  return "A new version of " + product_name + " is available! ";
}

std::string update_offer_body(const std::string& product_name, const std::string& offered,
                              const std::string& current, const std::string& notes) {
  return product_name + " " + offered + " is now available -- you have " + current +
         ".\n\nWould you like to install it now?\n\nRelease Notes:\n" + notes;
}

// Build metadata was dropped in parsing, so versions that differ only there compare as equal.
// run_check treats an empty result as an error and zero or less as nothing to offer.
std::optional<int> compare_versions(const std::string& a, const std::string& b) {
  auto va = parse_semver(a), vb = parse_semver(b);
  if (!va || !vb) return std::nullopt;
  for (size_t i = 0; i < 3; ++i)
    if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
  // A pre-release sorts before its release.
  if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : va->pre.empty() ? 1 : -1;
  // The first differing identifier decides: "rc.2" against "rc.10" falls to the second one, where
  // 2 is below 10.
  for (size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i)
    if (int c = compare_identifiers(va->pre[i], vb->pre[i]); c != 0) return c;
  if (va->pre.size() == vb->pre.size()) return 0;
  // All shared identifiers are equal here, so the longer list is newer: "beta" sorts before
  // "beta.1".
  return va->pre.size() < vb->pre.size() ? -1 : 1;
}

result<std::string> expand_endpoint(const update_config& config) {
  if (config.endpoint_url.empty()) return fail("no update server is configured");
  curl_init_once();
  std::unique_ptr<CURL, curl_deleter> curl(curl_easy_init());
  if (!curl) return fail("cannot start an HTTP request");
  int len = 0;
  // Decoding comes before the replacement, because the placeholders only become readable as
  // {{...}} through it. Decoding afterwards would undo the encoding of the values.
  char* raw = curl_easy_unescape(curl.get(), config.endpoint_url.c_str(), int(config.endpoint_url.size()), &len);
  if (!raw) return fail("cannot read the update address");
  // Copied by length and then released with curl_free, since curl allocated the buffer.
  std::string url(raw, size_t(len));
  curl_free(raw);
  // Encodes a value for use inside the address: "1.2.0+5" becomes "1.2.0%2B5". If curl cannot
  // encode it, the value is left empty.
  auto escape = [&](const std::string& value) {
    char* e = curl_easy_escape(curl.get(), value.c_str(), int(value.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  };
  for (auto [key, value] : {std::pair{"{{current_version}}", &config.current_version},
                            std::pair{"{{target}}", &config.target}, std::pair{"{{arch}}", &config.arch}}) {
    const std::string k = key, v = escape(*value);
    // Replaces each occurrence and continues behind the inserted text, so the loop ends even if a
    // key occurs several times.
    for (size_t at = url.find(k); at != std::string::npos; at = url.find(k, at + v.size())) url.replace(at, k.size(), v);
  }
  return url;
}

result<update_release> parse_manifest(const std::string& text, const std::string& target, const std::string& arch) {
  // The last argument turns exceptions off; malformed text gives a discarded value instead, caught
  // on the next line.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the update manifest is not a JSON object");
  // Treats null like a missing field. Required fields then fail and optional ones become empty,
  // while a number or object in place of a text fails for both kinds.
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

  // Builds the entry's name, such as "linux-x86_64". Entries of other platforms are not looked at,
  // so mistakes in them do not matter here.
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
  // Read leniently: a missing value or one of another type leaves the default false.
  if (auto it = entry->find("with_elevated_task"); it != entry->end() && it->is_boolean())
    release.with_elevated_task = it->get<bool>();
  return release;
}

namespace {

struct public_key {
  // Both fields are raw bytes held in a string and may contain zero bytes, so use their size and
  // do not print them as text.
  std::string id;  // 8 bytes
  std::string key;  // Ed25519, 32 bytes
};

// Public key file: an untrusted comment, then base64 of "Ed" + key id (8) + Ed25519 key (32).
result<public_key> parse_public_key(const std::string& pubkey_base64) {
  // run_check relies on this test to stop before the first request when no key is set.
  if (pubkey_base64.empty()) return fail("no update signing key is configured; refusing to install");
  auto key_file = base64_decode(pubkey_base64);
  if (!key_file) return fail("the update signing key is not base64");
  auto key_lines = lines_of(*key_file);
  // lines_of has already removed trailing empty lines, so a final newline does not upset the
  // count.
  if (key_lines.size() != 2 || !starts_with(key_lines[0], "untrusted comment:"))
    return fail("the update signing key is not a minisign public key");
  auto key = base64_decode(key_lines[1]);
  // 2 + 8 + 32 = 42 bytes. The exact size makes the two substr calls below stay within the data.
  if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || key->compare(0, 2, "Ed") != 0)
    return fail("the update signing key is not a minisign public key");
  return public_key{key->substr(2, 8), key->substr(10)};
}

}  // namespace

// Succeeds only if the key id matches, the file's signature holds and the signature over the
// comment holds; every other way out is a failure. The file is read here and again later by the
// installer, so it must not change in between.
status verify_minisign(const std::string& pubkey_base64, const std::string& signature_base64, const fs::path& file) {
  if (!sodium_available()) return fail("the signature library cannot start");
  auto parsed = parse_public_key(pubkey_base64);
  if (!parsed) return fail(parsed.error_text());
  // These pointers lead into parsed, which therefore has to stay alive and unchanged until the
  // last check.
  const auto* key_id = reinterpret_cast<const unsigned char*>(parsed.value().id.data());
  const auto* pk = reinterpret_cast<const unsigned char*>(parsed.value().key.data());

  // Signature file: untrusted comment, base64 of algorithm (2) + key id (8) + signature (64),
  // trusted comment, base64 of the signature over signature + trusted comment.
  auto sig_file = starts_with(signature_base64, "untrusted comment:") ? std::optional<std::string>(signature_base64)
                                                                      : base64_decode(signature_base64);
  if (!sig_file) return fail("the update signature is not base64");
  auto sig_lines = lines_of(*sig_file);
  // The trailing space belongs to the prefix; the bytes after it are the ones covered by the
  // second signature.
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (sig_lines.size() != 4 || !starts_with(sig_lines[0], "untrusted comment:") ||
      !starts_with(sig_lines[2], trusted_prefix))
    return fail("the update signature is not a minisign signature");
  auto sig = base64_decode(sig_lines[1]);
  auto global_sig = base64_decode(sig_lines[3]);
  // 2 + 8 + 64 = 74 bytes for the first block and 64 for the second, so the fixed offsets used
  // below are valid.
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global_sig || global_sig->size() != crypto_sign_BYTES)
    return fail("the update signature is not a minisign signature");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return fail("the update signature uses an unknown algorithm");
  // Comparing ids first gives a package signed with another key its own message. A match proves
  // nothing yet; the Ed25519 checks below decide.
  if (sodium_memcmp(sig->data() + 2, key_id, 8) != 0)
    return fail("the update is signed with another key than the application's");
  // Skips the two algorithm bytes and the eight of the key id.
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read the downloaded update");
  bool valid = false;
  // The prehashed form signs a 64-byte BLAKE2b digest of the file, so a large package is read in
  // pieces and never held in memory whole.
  if (algorithm == "ED") {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> buffer(1 << 16);
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 100000
    // bytes comes as 65536 and 34464, and the third read brings 0 and ends the loop.
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()), size_t(in.gcount()));
    // An I/O error ends the loop just like the end of the file, so it has to be told apart here.
    if (in.bad()) return fail("cannot read the downloaded update");
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, digest, sizeof digest);
    valid = crypto_sign_verify_detached(signature, digest, sizeof digest, pk) == 0;
  } else {
    // The legacy form signs the content itself, so the whole file must be in memory for a single
    // call.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot read the downloaded update");
    valid = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(content.data()),
                                        content.size(), pk) == 0;
  }
  if (!valid) return fail("the signature of the update does not match");

  // The second signature covers the 64 signature bytes followed by the comment without its prefix.
  // That ties the comment to this one signature: changing the text or moving it to another package
  // breaks the check.
  std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signed_comment += sig_lines[2].substr(trusted_prefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global_sig->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  pk) != 0)
    return fail("the trusted comment of the update signature does not match");
  return {};
}

// Prepares the new folder completely inside a work folder and touches install_dir only in the
// final renames. Unpacking, the program check, the marker check and the mode thus all have to
// succeed before the installed application is affected.
status install_bundle(const fs::path& package, const fs::path& install_dir, const fs::path& executable) {
  if (install_dir.empty() || !install_dir.is_absolute()) return fail("the install folder is unknown");
  if (executable.empty() || executable.is_absolute()) return fail("the program to start is unknown");
  std::error_code ec;
  // A folder that does not exist yet passes, which allows a first install. An existing one must
  // carry the marker, so a wrong path does not get some other directory replaced.
  if (fs::exists(install_dir, ec) && !fs::is_regular_file(install_dir / bundle_marker, ec))
    return fail("refusing to replace " + install_dir.string() + ": it is not an application bundle");
  auto work = make_work_dir(install_dir);
  if (!work) return fail(work.error_text());
  const fs::path staging = work.value() / "app";
  // Failure path for everything after the work folder exists: it deletes that folder and then
  // returns the error.
  auto failed = [&](const std::string& text) -> status {
    remove_quietly(work.value());
    return fail(text);
  };
  // The new folder gets the mode of the one it replaces.
  mode_t mode = 0755;
  struct stat st {};
  // The mask keeps the permission, set-id and sticky bits and drops the file type. If there is no
  // old folder, 0755 stays.
  if (stat(install_dir.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // Closed to other users while it fills up; the final mode is set just before the swap.
  if (mkdir(staging.c_str(), 0700) != 0) return failed("cannot create " + staging.string() + ": " + errno_text(errno));
  if (auto unpacked = unpack_bundle(package, staging); !unpacked) return failed(unpacked.error_text());
  const fs::path program = staging / executable;
  // access alone would also accept a directory, as those carry execute bits, hence the second
  // test.
  if (access(program.c_str(), X_OK) != 0 || !fs::is_regular_file(program))
    return failed("the update holds no program " + executable.string());
  // Without its marker the new folder would be refused by the check at the top of this method at
  // the next update.
  if (!fs::is_regular_file(staging / bundle_marker, ec)) return failed("the update is not an application bundle");
  if (chmod(staging.c_str(), mode) != 0) return failed("cannot set the mode of " + staging.string());

  // One atomic exchange: the running application sees either the old folder or the new one.
  if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, install_dir.c_str(), RENAME_EXCHANGE) != 0) {
    // Saved at once, because fs::exists below may change errno.
    int err = errno;
    // An exchange needs both sides to exist; with no installed folder a plain rename puts the new
    // one in place.
    if (err == ENOENT && !fs::exists(install_dir)) {
      if (rename(staging.c_str(), install_dir.c_str()) != 0) return failed("cannot install: " + errno_text(errno));
    } else if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
      // File systems without exchange: move the old folder aside, then the new one in.
      const fs::path old = work.value() / "old";
      // Parked in the work folder, so that it can be moved back if the second rename fails.
      if (rename(install_dir.c_str(), old.c_str()) != 0) return failed("cannot install: " + errno_text(errno));
      if (rename(staging.c_str(), install_dir.c_str()) != 0) {
        // The rename that puts the old folder back may overwrite errno, and the message should
        // name the first error.
        int e = errno;
        if (rename(old.c_str(), install_dir.c_str()) != 0)
          log_error(log_target, "cannot put back " + install_dir.string() + ": " + errno_text(errno));
        return failed("cannot install: " + errno_text(e));
      }
    } else {
      return failed("cannot install: " + errno_text(err));
    }
  }
  // After the exchange the work folder's "app" is the previous application, or "old" is after the
  // fallback, so this removal is also what deletes the old release.
  remove_quietly(work.value());
  return {};
}

status spawn_detached(const fs::path& program) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own detaches the new program from this one's terminal and process group, so
  // it keeps running when this process quits.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error code directly and does not report it through errno.
  if (rc != 0) return fail("cannot start " + path + ": " + errno_text(rc));
  return {};
}

// ---- the flow ------------------------------------------------------------------------------

updater::updater(update_config config)
    : m_config(std::move(config)),
      m_install([this](const fs::path& package, const update_release&) {
        // Reads the settings through this at install time. The updater must therefore stay at its
        // address, and its mutex member already rules out copying and moving.
        return install_bundle(package, m_config.install_dir, m_config.executable);
      }),
      m_relaunch(spawn_detached) {}

bool updater::check() {
  // A second call does not wait: it finds the mutex taken and returns false. The lock covers the
  // dialog and the install as well, so no two runs work on the same folder through this object.
  std::unique_lock lock(m_running, std::try_to_lock);
  if (!lock.owns_lock()) {
    log_info(log_target, "an update check is already running");
    return false;
  }
  status outcome = run_check();
  if (!outcome) {
    // Every failure in run_check ends up here, so the steps themselves only return their error and
    // need not report it.
    log_error(log_target, outcome.error_text());
    if (m_status) m_status("ERROR", outcome.error_text());
  }
  return true;
}

status updater::run_check() {
  // Without a usable key nothing could be verified: fail before offering anything.
  if (auto key = parse_public_key(m_config.pubkey_base64); !key) return fail(key.error_text());
  // m_bundle_install is false once set_install was called; an installer of that kind may work
  // without a folder.
  if (m_bundle_install && m_config.install_dir.empty())
    return fail("this installation is not updated by the application");
  auto url = expand_endpoint(m_config);
  if (!url) return fail(url.error_text());

  std::string body;
  // body must outlive the request, as the lambda appends to it by reference. The value after the
  // comma reports success to on_data.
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
  // An unreadable version on either side stops the run with an error, so it is not mistaken for
  // being up to date.
  if (!order) return fail("cannot compare the versions \"" + release.value().version + "\" and \"" +
                          m_config.current_version + "\"");
  // Covers equal and older releases, so a server offering 1.1.0 to an installed 1.2.0 leads to
  // "UPTODATE".
  if (*order <= 0) {
    log_info(log_target, "no newer release than " + m_config.current_version);
    if (m_status) m_status("UPTODATE", "");
    return {};
  }

  const auto& r = release.value();
  log_info(log_target, "release " + r.version + " is offered");
  // With no ask function set the run ends here as declined, and no status is sent.
  if (!m_ask || !m_ask(update_offer_title(m_config.product_name),
                       update_offer_body(m_config.product_name, r.version, m_config.current_version, r.notes))) {
    log_info(log_target, "the update to " + r.version + " was declined");
    return {};
  }

  // Holds only the download; install_bundle creates a second folder of its own for unpacking.
  // Without an install_dir the pattern is built under the temporary directory.
  auto work = make_work_dir(m_config.install_dir.empty() ? fs::temp_directory_path() / "varno" : m_config.install_dir);
  if (!work) return fail(work.error_text());
  const fs::path package = work.value() / "package";
  // Download, verification and installation run in this order, and a failure in one skips the
  // rest. The lambda turns their early returns into a value, so the work folder is removed in each
  // case.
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
  // Sent before the restart, as m_exit may end the application. If the start fails, "ERROR"
  // follows, with a text saying that the update itself is installed.
  if (m_status) m_status("DONE", "");
  const fs::path program = m_config.install_dir / m_config.executable;
  if (!m_relaunch) return {};
  if (auto started = m_relaunch(program); !started) return fail("the update is installed, but " + started.error_text());
  // Quitting comes last and only after a successful start, so the user is not left without a
  // running program.
  if (m_exit) m_exit();
  return {};
}

status updater::download(const std::string& url, const fs::path& to) {
  // O_EXCL insists on creating the file, and O_CLOEXEC keeps the descriptor from programs started
  // meanwhile.
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot store the update: " + errno_text(errno));
  sink file_sink{[fd](const char* d, size_t n) {
                   // A single write may store only part of the chunk: of 16384 bytes it may take
                   // 4096, and the loop then goes on with the remaining 12288.
                   while (n > 0) {
                     ssize_t w = ::write(fd, d, n);
                     // Interrupted before a byte was written, so the same piece is tried again;
                     // other errors give up.
                     if (w < 0 && errno == EINTR) continue;
                     if (w <= 0) return false;
                     d += w;
                     n -= size_t(w);
                   }
                   return true;
                 },
                 m_config.max_package_bytes};
  auto code = https_get(m_config, url, file_sink);
  // Closed before the checks so that no return leaks the descriptor. The transfer's own error is
  // reported first, then the HTTP code, then a failed close, which can mean that data was not
  // stored.
  bool closed = ::close(fd) == 0;
  if (!code) return fail(code.error_text());
  if (code.value() != 200) return fail("the download of the update answered HTTP " + std::to_string(code.value()));
  if (!closed) return fail("cannot store the update");
  return {};
}

}  // namespace varno::shell
