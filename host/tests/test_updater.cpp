// The update flow against a loopback HTTPS server with a throwaway CA and throwaway signing keys.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "test_support.h"
#include "update/updater.h"

namespace fs = std::filesystem;
using namespace varno::shell;

namespace {

using varno::test::read_text;
using varno::test::temp_dir;
using varno::test::write_text;

std::string b64(std::string_view bytes) {
  // The length from libsodium counts the closing zero: 8 bytes give 12 characters and a length of
  // 13, which the resize below cuts back to 12.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// ---- a small minisign signer ---------------------------------------------------------------

struct signing_key {
  std::string id = std::string(8, '\0');
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];

  signing_key() {
    crypto_sign_keypair(pk, sk);
    randombytes_buf(id.data(), id.size());
  }

  // Builds the two lines of a minisign public key file and encodes the whole text once more, the
  // form that pubkey_base64 takes. The inner line holds "Ed", the 8-byte id and the 32-byte key:
  // 42 bytes, or 56 characters.
  std::string public_file_base64() const {
    char hex[17];
    sodium_bin2hex(hex, sizeof hex, reinterpret_cast<const unsigned char*>(id.data()), id.size());
    std::string line = b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), sizeof pk));
    return b64(std::string("untrusted comment: minisign public key ") + hex + "\n" + line + "\n");
  }
};

// The defaults give a signature that verifies; a test changes one field to spoil one part of it.
struct sign_options {
  std::string algorithm = "ED";
  std::string trusted_comment = "timestamp:1700000000\tfile:varno.tar.gz";
  bool corrupt_signature = false;
  std::string key_id_override;        // claim another key id
  std::string comment_after_signing;  // replace the trusted comment once signed
};

template <class F>
sign_options options(F&& change) {
  sign_options o;
  change(o);
  return o;
}

// Makes a minisign signature file for data, encoded as base64. It signs the data, then signs that
// signature together with the trusted comment, and applies the requested changes afterwards.
std::string sign(const signing_key& key, const std::string& data, const sign_options& o = {}) {
  unsigned char sig[crypto_sign_BYTES];
  // "ED" signs the 64-byte BLAKE2b hash of the data; any other name signs the data itself, so "XX"
  // carries a good signature under an unknown name.
  if (o.algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    crypto_sign_detached(sig, nullptr, digest, sizeof digest, key.sk);
  } else {
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), key.sk);
  }
  std::string sig_bytes(reinterpret_cast<const char*>(sig), sizeof sig);
  // The second signature covers the 64 signature bytes followed by the comment, which ties the
  // comment to this one signature.
  std::string global_input = sig_bytes + o.trusted_comment;
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_input.data()),
                       global_input.size(), key.sk);
  // Flipped after both signatures were made, so one bit is enough to make the signature over the
  // data fail.
  if (o.corrupt_signature) sig_bytes[5] ^= 0x01;
  // Neither signature covers the id, so an override leaves both valid and tests the id comparison
  // by itself.
  const std::string id = o.key_id_override.empty() ? key.id : o.key_id_override;
  const std::string comment = o.comment_after_signing.empty() ? o.trusted_comment : o.comment_after_signing;
  // The first blob is 2 + 8 + 64 = 74 bytes. The four lines are encoded again as a whole because
  // the manifest carries the signature as one base64 text.
  return b64("untrusted comment: signature from minisign secret key\n" + b64(o.algorithm + id + sig_bytes) +
             "\ntrusted comment: " + comment + "\n" +
             b64(std::string(reinterpret_cast<const char*>(global), sizeof global)) + "\n");
}

// ---- bundles -------------------------------------------------------------------------------

struct bundle_entry {
  std::string name;
  // The bytes of a regular file or the target of a symbolic link; unused for a folder.
  std::string content;
  mode_t mode = 0644;
  unsigned type = AE_IFREG;
};

std::string make_bundle(const std::vector<bundle_entry>& entries) {
  // The compressed archive has to fit in this 1 MiB, as libarchive writes into the buffer and does
  // not enlarge it.
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.mode);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.content.c_str());
    // The size is part of the tar header, so it has to be set before the header is written.
    if (e.type == AE_IFREG) archive_entry_set_size(entry, la_int64_t(e.content.size()));
    archive_write_header(a, entry);
    if (e.type == AE_IFREG) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing flushes the compressor and writes the end of the archive, so the byte count in used is
  // complete only from here on.
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

// The relaunched program leaves its mark whole: written aside, then renamed into place.
const std::string new_program =
    "#!/bin/sh\nmark=\"$(dirname \"$0\")/../relaunched\"\necho relaunched > \"$mark.part\" && mv \"$mark.part\" "
    "\"$mark\"\n";

// The bundle mark of a release.
std::string mark(const std::string& version, const std::string& arch = "x86_64") {
  return nlohmann::json{
      {"name", "VARNO"}, {"version", version}, {"target", "linux"}, {"arch", arch}, {"program", "varno"}}
      .dump();
}

// A complete release with a program, a folder, a file and a link. Tests pass another mark_text to
// get a bundle that differs in nothing but what it says about itself.
std::string good_bundle(const std::string& mark_text = mark("2.1.0")) {
  return make_bundle({{"./", "", 0755, AE_IFDIR},
                      {"./.app-bundle", mark_text},
                      {"./varno", new_program, 0755},
                      {"./data/", "", 0755, AE_IFDIR},
                      {"./data/new.txt", "new release"},
                      {"./data/link", "new.txt", 0777, AE_IFLNK}});
}

// ---- a throwaway CA and the loopback server ------------------------------------------------

struct pki {
  fs::path dir;
  fs::path ca, server_cert, server_key, other_ca;
};

// Runs openssl once, on first use, and keeps the results so that later servers reuse them. The
// folder is static too, because the stored paths point into it after the lambda has returned.
pki& test_pki() {
  static pki p = [] {
    static temp_dir folder;
    pki made;
    made.dir = folder.path();
    const std::string d = made.dir.string();
    const std::string cmd =
        "cd '" + d +
        "' && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
        "-days 2 -subj /CN=varno-test-ca -addext basicConstraints=critical,CA:TRUE "
        "-addext keyUsage=critical,keyCertSign,cRLSign && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout other.key "
        "-out other.pem -days 2 -subj /CN=other-ca && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
        "-subj /CN=127.0.0.1 && "
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' > ext.cnf "
        "&& "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile ext.cnf";
    if (std::system(("(" + cmd + ") >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("openssl failed");
    made.ca = made.dir / "ca.pem";
    made.other_ca = made.dir / "other.pem";
    made.server_cert = made.dir / "server.pem";
    made.server_key = made.dir / "server.key";
    return made;
  }();
  return p;
}

struct response {
  int status = 200;
  std::string body;
  size_t truncate_at = std::string::npos;  // send the full length header, then only this much
};

// An HTTPS server on a free loopback port that answers from a table of paths. Tests change the
// table while the server runs, and its handlers run on other threads, so both maps are used under
// m_mutex.
class test_server {
 public:
  test_server() : m_server(test_pki().server_cert.c_str(), test_pki().server_key.c_str()) {
    m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      response r;
      {
        std::lock_guard lock(m_mutex);
        // Counted before the lookup, so a request that ends in 404 counts too.
        ++m_hits[req.path];
        auto it = m_routes.find(req.path);
        if (it == m_routes.end()) {
          res.status = 404;
          return;
        }
        r = it->second;
      }
      res.status = r.status;
      if (r.truncate_at == std::string::npos) {
        res.set_content(r.body, "application/octet-stream");
        return;
      }
      // The provider runs after this handler has returned, when r is gone, so it shares ownership
      // of its own copy of the body.
      auto body = std::make_shared<std::string>(r.body);
      size_t cut = r.truncate_at;
      // The length header announces the full size. With a body of 1000 bytes and a cut at 500, the
      // provider sends 500 bytes and returns false, which ends the connection halfway.
      res.set_content_provider(body->size(), "application/octet-stream",
                               [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset < cut) sink.write(body->data() + offset, cut - offset);
                                 return false;  // drop the connection before the end
                               });
    });
    // Binding comes before the thread starts so that base() has its port. The wait after it holds
    // the constructor back until the server is running.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // stop() makes the listening thread return; without the join, destroying a joinable std::thread
  // would end the process.
  ~test_server() {
    m_server.stop();
    m_thread.join();
  }

  void route(const std::string& path, response r) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(r);
  }
  int hits(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_hits[path];
  }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(m_port); }

 private:
  httplib::SSLServer m_server;
  int m_port = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  std::map<std::string, response> m_routes;
  std::map<std::string, int> m_hits;
};

// What the endpoint in config() becomes for target linux and version 2.0.0. Change them together,
// or the manifest route is not found.
const std::string manifest_path = "/api/v1/updater/get/linux/2.0.0";

// ---- fixture -------------------------------------------------------------------------------

class updater_flow : public ::testing::Test {
 protected:
  // Lays out an old release in app, one level below m_root, so that whatever an update puts beside
  // the folder can be seen there. The bundle_marker file makes app count as an application bundle.
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    m_install = m_root / "app";
    write_text(m_install / "varno", "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    write_text(m_install / "old-only.txt", "old release");
    write_text(m_install / bundle_marker, "");
    fs::permissions(m_install, fs::perms(0755));
  }

  // A valid setup with the test server's address, its CA and the public half of m_key; failure
  // tests start from it and spoil one field.
  update_config config() {
    update_config c;
    c.endpoint_url = m_server.base() + "/api/v1/updater/get/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D";
    c.current_version = "2.0.0";
    c.target = "linux";
    c.arch = "x86_64";
    c.pubkey_base64 = m_key.public_file_base64();
    c.product_name = "VARNO";
    c.install_dir = m_install;
    c.executable = "varno";
    c.ca_file = test_pki().ca.string();
    return c;
  }

  // Serves a manifest for one platform in place of the one before it. The bundle itself is not
  // served, which is enough where the offer is declined or the check fails earlier.
  void offer(const std::string& version, const std::string& signature, const std::string& url_path = "/varno.tar.gz",
             const std::string& platform = "linux-x86_64") {
    nlohmann::json m = {
        {"version", version},
        {"notes", "<b>Perbaikan</b> & more"},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms",
         {{platform, {{"url", m_server.base() + url_path}, {"signature", signature}, {"with_elevated_task", false}}}}}};
    m_server.route(manifest_path, {200, m.dump()});
  }

  // A release whose bundle is served and signed with the given options.
  void offer_bundle(const std::string& bundle, const sign_options& o = {}) {
    m_server.route("/varno.tar.gz", {200, bundle});
    offer("2.1.0", sign(m_key, bundle, o));
  }

  struct run {
    std::vector<std::pair<std::string, std::string>> statuses;
    std::vector<std::pair<std::string, std::string>> questions;
    std::vector<fs::path> relaunched;
    int exits = 0;
  };

  // One check with the dialog answered by `answer` and the relaunch recorded.
  run check(update_config c, bool answer, bool real_relaunch = false) {
    run r;
    // Declared after r and so destroyed before it, because the callbacks set by wire() hold
    // references to r.
    updater u(std::move(c));
    wire(u, r, answer, real_relaunch);
    EXPECT_TRUE(u.check());
    return r;
  }

  void wire(updater& u, run& r, bool answer, bool real_relaunch) {
    u.set_ask([&r, answer](const std::string& title, const std::string& body) {
      r.questions.emplace_back(title, body);
      return answer;
    });
    u.set_status([&r](const std::string& s, const std::string& e) { r.statuses.emplace_back(s, e); });
    u.set_relaunch([&r, real_relaunch](const fs::path& program) -> status {
      r.relaunched.push_back(program);
      if (real_relaunch) return spawn_detached(program);
      return {};
    });
    u.set_exit([&r] { ++r.exits; });
  }

  // Checks that the old release is still in place: its own file is there, the data folder that
  // good_bundle() would bring is not, and nothing was started or left behind.
  void expect_untouched(const run& r) {
    EXPECT_EQ(read_text(m_install / "old-only.txt"), "old release");
    EXPECT_FALSE(fs::exists(m_install / "data"));
    EXPECT_TRUE(r.relaunched.empty());
    EXPECT_EQ(r.exits, 0);
    expect_no_leftovers();
  }

  void expect_no_leftovers() {
    for (const auto& e : fs::directory_iterator(m_root))
      EXPECT_FALSE(e.path().filename().string().starts_with(".app.update-")) << e.path();
  }

  static void expect_error(const run& r, const std::string& part) {
    // Stops this helper before statuses[0] is read from an empty list; the calling test goes on.
    ASSERT_EQ(r.statuses.size(), 1u);
    EXPECT_EQ(r.statuses[0].first, "ERROR");
    EXPECT_NE(r.statuses[0].second.find(part), std::string::npos) << r.statuses[0].second;
  }

  test_server m_server;
  signing_key m_key;
  temp_dir m_tmp;
  // Depends on m_tmp being declared above it, since members are initialised in order of
  // declaration.
  fs::path m_root = m_tmp.path(), m_install;
};

// ---- tests ---------------------------------------------------------------------------------

TEST(update_versions, compare_as_semantic_versions) {
  // order is the expected sign, or nullopt where a version cannot be read. Numeric prerelease
  // parts compare as numbers, so rc.2 comes before rc.10; a prerelease comes before its release;
  // text after + does not count; a leading zero or a missing third number makes the version
  // unreadable.
  struct row {
    const char* a;
    const char* b;
    std::optional<int> order;
  } rows[] = {
      {"2.0.1", "2.0.0", 1},
      {"2.0.0", "2.0.0", 0},
      {"1.9.9", "2.0.0", -1},
      {"2.10.0", "2.9.0", 1},
      {"v2.1.0", "2.0.0", 1},
      {"2.0.0-rc.1", "2.0.0", -1},
      {"2.0.0-rc.2", "2.0.0-rc.10", -1},
      {"2.0.0-alpha", "2.0.0-alpha.1", -1},
      {"2.0.0+build.5", "2.0.0", 0},
      {"2.0.0-1", "2.0.0-alpha", -1},
      {"banana", "2.0.0", std::nullopt},
      {"2.0", "2.0.0", std::nullopt},
      {"2.0.0.1", "2.0.0", std::nullopt},
      {"02.0.0", "2.0.0", std::nullopt},
      {"", "2.0.0", std::nullopt},
      {"2.0.0-", "2.0.0", std::nullopt},
      {"2.0.x", "2.0.0", std::nullopt},
      {"99999999999999999999.0.0", "2.0.0", std::nullopt},
  };
  for (const auto& r : rows) {
    auto got = compare_versions(r.a, r.b);
    ASSERT_EQ(got.has_value(), r.order.has_value()) << r.a << " vs " << r.b;
    if (got) {
      // Reduces the result to its sign: 5 becomes 1 - 0 = 1 and -5 becomes 0 - 1 = -1, so the size
      // of the number does not matter.
      EXPECT_EQ((*got > 0) - (*got < 0), *r.order) << r.a << " vs " << r.b;
    }
  }
}

TEST(update_endpoint, placeholders_are_decoded_and_filled) {
  update_config c;
  c.endpoint_url = "https://update.example/api/v1/updater/get/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D";
  c.current_version = "2.0.0";
  auto url = expand_endpoint(c);
  ASSERT_TRUE(url) << url.error_text();
  EXPECT_EQ(url.value(), "https://update.example/api/v1/updater/get/linux/2.0.0");

  c.endpoint_url = "https://u.example/{{target}}-{{arch}}/{{current_version}}";
  c.current_version = "2.0.0/../x y";  // a value cannot change the path
  EXPECT_EQ(expand_endpoint(c).value(), "https://u.example/linux-x86_64/2.0.0%2F..%2Fx%20y");

  c.endpoint_url.clear();
  EXPECT_FALSE(expand_endpoint(c));
}

TEST(update_signature, signing_key_setting_must_be_a_minisign_public_key_file) {
  ASSERT_GE(sodium_init(), 0);
  const signing_key key;
  const std::string pk(reinterpret_cast<const char*>(key.pk), sizeof key.pk);
  const std::string comment = "untrusted comment: minisign public key\n";
  // The rejected settings fail at successive layers: nothing set, the outer base64, the line
  // layout, the algorithm name and the length. substr(1) leaves 31 of the 32 key bytes, and "ED"
  // is a name for signatures, not for keys.
  struct row {
    const char* what;
    std::string setting;
    const char* error;  // "" when accepted
  } rows[] = {
      {"a key file as made by minisign -G", key.public_file_base64(), ""},
      {"no key", "", "no update signing key is configured; refusing to install"},
      {"not base64", "not*base64", "the update signing key is not base64"},
      {"no comment line", b64(b64("Ed" + key.id + pk) + "\n"), "the update signing key is not a minisign public key"},
      {"the prehashed algorithm name", b64(comment + b64("ED" + key.id + pk) + "\n"),
       "the update signing key is not a minisign public key"},
      {"a key one byte short", b64(comment + b64("Ed" + key.id + pk.substr(1)) + "\n"),
       "the update signing key is not a minisign public key"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto checked = check_signing_key(r.setting);
    if (*r.error) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error_text(), r.error);
    } else {
      EXPECT_TRUE(checked) << checked.error_text();
    }
  }
}

TEST_F(updater_flow, offered_versions) {
  // 2.1.0-beta.1 is offered because it is above 2.0.0, while 2.0.0-rc.1 comes before 2.0.0 and
  // counts as up to date. A version that cannot be read is an error, not an up-to-date answer.
  struct row {
    const char* version;
    bool asks;
    const char* status;  // "" for none (a declined offer)
  } rows[] = {
      {"2.0.1", true, ""},          {"2.1.0-beta.1", true, ""},        {"2.0.0", false, "UPTODATE"},
      {"1.9.9", false, "UPTODATE"}, {"2.0.0-rc.1", false, "UPTODATE"}, {"banana", false, "ERROR"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    offer(r.version, "unused");
    auto got = check(config(), false);
    EXPECT_EQ(got.questions.size(), r.asks ? 1u : 0u);
    if (*r.status) {
      ASSERT_EQ(got.statuses.size(), 1u);
      EXPECT_EQ(got.statuses[0].first, r.status);
    } else {
      EXPECT_TRUE(got.statuses.empty());
    }
    EXPECT_EQ(m_server.hits("/varno.tar.gz"), 0);
    expect_untouched(got);
  }
  // One manifest request for each of the six rows; the counter runs on through the loop, so a new
  // row changes the number.
  EXPECT_EQ(m_server.hits(manifest_path), 6);
}

TEST_F(updater_flow, offer_dialog_texts_are_exact_and_plain) {
  offer("2.0.1", "unused");
  auto got = check(config(), false);
  ASSERT_EQ(got.questions.size(), 1u);
  EXPECT_EQ(got.questions[0].first, "A new version of VARNO is available! ");
  EXPECT_EQ(got.questions[0].second,
            "VARNO 2.0.1 is now available -- you have 2.0.0.\n\nWould you like to install it now?\n\n"
            "Release Notes:\n<b>Perbaikan</b> & more");
}

TEST_F(updater_flow, a_second_check_runs_again) {
  offer("2.0.0", "unused");
  run r;
  // Uses wire() directly, as check() makes a new updater for each call and could not show that one
  // object can be used twice.
  updater u(config());
  wire(u, r, false, false);
  EXPECT_TRUE(u.check());
  offer("2.0.1", "unused");
  EXPECT_TRUE(u.check());
  EXPECT_EQ(m_server.hits(manifest_path), 2);
  ASSERT_EQ(r.statuses.size(), 1u);
  EXPECT_EQ(r.statuses[0].first, "UPTODATE");
  EXPECT_EQ(r.questions.size(), 1u);
}

TEST_F(updater_flow, a_check_while_one_runs_does_nothing) {
  offer("2.0.1", "unused");
  // asked tells the test that the first check has reached the question; release keeps it there.
  // The second call is then sure to fall within the first.
  std::promise<void> asked, release;
  updater u(config());
  u.set_ask([&](const std::string&, const std::string&) {
    asked.set_value();
    release.get_future().wait();
    return false;
  });
  std::thread first([&] { EXPECT_TRUE(u.check()); });
  asked.get_future().wait();
  // Has to return without waiting for the first check; the single manifest request counted below
  // shows that it started none of its own.
  EXPECT_FALSE(u.check());
  release.set_value();
  first.join();
  EXPECT_EQ(m_server.hits(manifest_path), 1);
}

TEST_F(updater_flow, verified_update_installs_and_relaunches) {
  // Both minisign forms have to install: "ED" over the hash and "Ed" over the data itself.
  for (const char* algorithm : {"ED", "Ed"}) {
    SCOPED_TRACE(algorithm);
    // The mark of the last round would otherwise satisfy the wait below, even if the new program
    // did not start.
    fs::remove(m_root / "relaunched");
    offer_bundle(good_bundle(), options([&](sign_options& o) { o.algorithm = algorithm; }));
    auto got = check(config(), true, true);
    ASSERT_EQ(got.statuses.size(), 1u) << got.statuses[0].second;
    EXPECT_EQ(got.statuses[0].first, "DONE");
    EXPECT_EQ(read_text(m_install / "data/new.txt"), "new release");
    EXPECT_EQ(fs::read_symlink(m_install / "data/link"), "new.txt");
    EXPECT_FALSE(fs::exists(m_install / "old-only.txt"));
    EXPECT_EQ(fs::status(m_install).permissions(), fs::perms(0755));
    ASSERT_EQ(got.relaunched.size(), 1u);
    EXPECT_EQ(got.relaunched[0], m_install / "varno");
    EXPECT_EQ(got.exits, 1);
    expect_no_leftovers();
    // The started program is the new one: it leaves its mark beside the install folder.
    EXPECT_EQ(varno::test::wait_for_text(m_root / "relaunched", "relaunched\n"), "relaunched\n");
    // Put the old release back for the next round.
    fs::remove_all(m_install);
    write_text(m_install / "varno", "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    write_text(m_install / "old-only.txt", "old release");
    write_text(m_install / bundle_marker, "");
    fs::permissions(m_install, fs::perms(0755));
  }
}

TEST_F(updater_flow, nothing_unverified_is_installed) {
  signing_key other;
  const std::string bundle = good_bundle();
  // serve sets up the routes just before the check of its row and replaces what the last row left
  // there. Every row gets past the dialog; error is a part of the expected message and shows which
  // check refused.
  struct row {
    const char* name;
    std::function<void()> serve;
    const char* error;
  } rows[] = {
      {"bad signature", [&] { offer_bundle(bundle, options([](sign_options& o) { o.corrupt_signature = true; })); },
       "signature of the update"},
      {"wrong key id", [&] { offer_bundle(bundle, options([&](sign_options& o) { o.key_id_override = other.id; })); },
       "another key"},
      {"other key",
       [&] {
         // Signed wholly by the other key, so its own id is in the file and the refusal comes from
         // the id, as in the row before.
         m_server.route("/varno.tar.gz", {200, bundle});
         offer("2.1.0", sign(other, bundle));
       },
       "another key"},
      {"bad trusted comment",
       [&] {
         // The signature over the bundle still verifies; the second one, which covers the comment,
         // does not.
         offer_bundle(bundle, options([](sign_options& o) { o.comment_after_signing = "timestamp:1\tfile:evil"; }));
       },
       "trusted comment"},
      {"unknown algorithm", [&] { offer_bundle(bundle, options([](sign_options& o) { o.algorithm = "XX"; })); },
       "algorithm"},
      {"truncated download",
       [&] {
         offer_bundle(bundle);
         // Replaces the route after signing: the signature fits the whole bundle, but half of it
         // arrives.
         m_server.route("/varno.tar.gz", {200, bundle, bundle.size() / 2});
       },
       "failed"},
      {"missing download",
       [&] {
         offer_bundle(bundle);
         m_server.route("/varno.tar.gz", {404, ""});
       },
       "HTTP 404"},
      {"garbage signature",
       [&] {
         offer_bundle(bundle);
         offer("2.1.0", "!!!not base64!!!");
       },
       "not base64"},
      {"plain http download",
       [&] {
         nlohmann::json m = {
             {"version", "2.1.0"},
             {"platforms", {{"linux-x86_64", {{"url", "http://127.0.0.1:1/x"}, {"signature", sign(m_key, bundle)}}}}}};
         m_server.route(manifest_path, {200, m.dump()});
       },
       "non-HTTPS"},
      {"signed bundle escaping its folder",
       [&] {
         // Properly signed, so the refusal has to come from the check of the entry names.
         offer_bundle(make_bundle({{"./.app-bundle", ""}, {"./varno", new_program, 0755}, {"../escaped", "x"}}));
       },
       "leaves its folder"},
      {"signed bundle with an absolute path",
       [&] {
         offer_bundle(
             make_bundle({{"./.app-bundle", ""}, {"./varno", new_program, 0755}, {"/tmp/varno-absolute", "x"}}));
       },
       "absolute"},
      {"signed bundle without the program",
       [&] {
         // The mark is empty, which would be refused for naming no version; the expected text
         // shows that the missing program has to be noticed first.
         offer_bundle(make_bundle({{"./.app-bundle", ""}, {"./data/new.txt", "x"}}));
       },
       "no program"},
      {"signed bundle without the bundle mark",
       [&] {
         offer_bundle(make_bundle({{"./varno", new_program, 0755}}));
       },
       "not an application bundle"},
      {"signed bundle that is no archive", [&] { offer_bundle("just some bytes"); }, "update"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    r.serve();
    auto got = check(config(), true);
    EXPECT_EQ(got.questions.size(), 1u);
    expect_error(got, r.error);
    expect_untouched(got);
  }
  // Where "../escaped" would land if it were unpacked in a work folder beside app.
  EXPECT_FALSE(fs::exists(m_root / "escaped"));
}

// A signature proves who made a bundle, not which release it is, so the mark inside has to agree
// with the offer. Each row is validly signed and offered as 2.1.0 and differs in the mark alone.
TEST_F(updater_flow, only_the_offered_newer_release_for_this_platform_is_installed) {
  struct row {
    const char* name;
    std::string mark;
    const char* error;
  } rows[] = {
      {"an older release offered as 2.1.0", mark("2.0.0"), "holds version 2.0.0, not the offered 2.1.0"},
      {"another newer release", mark("2.2.0"), "holds version 2.2.0, not the offered 2.1.0"},
      {"another architecture", mark("2.1.0", "aarch64"), "built for linux-aarch64, not for linux-x86_64"},
      {"a mark that names no version", "", "does not say which version"},
      {"a mark that is no JSON", "2.1.0", "not a JSON object"},
      {"a version that is no text", R"({"version": 2})", "version is not a text"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    offer_bundle(good_bundle(r.mark));
    auto got = check(config(), true);
    expect_error(got, r.error);
    expect_untouched(got);
  }
}

// The offered version matches the mark in every row, so the running version alone decides. An
// equal version is refused, and so is a running version that cannot be read, as nothing then shows
// that the bundle is newer.
TEST(update_install, a_bundle_not_newer_than_the_running_release_is_refused) {
  temp_dir folder;
  write_text(folder.path() / bundle_marker, mark("2.0.0"));
  struct row {
    const char* offered;
    const char* running;
    const char* error;  // "" when accepted
  } rows[] = {
      {"2.0.0", "1.9.9", ""},
      {"2.0.0", "2.0.0", "not newer than the running 2.0.0"},
      {"2.0.0", "2.0.1", "not newer than the running 2.0.1"},
      {"2.0.0", "banana", "not newer than the running banana"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.running);
    auto checked = check_bundle_release(folder.path(), r.offered, r.running, "linux", "x86_64");
    if (*r.error) {
      ASSERT_FALSE(checked);
      EXPECT_NE(checked.error_text().find(r.error), std::string::npos) << checked.error_text();
    } else {
      EXPECT_TRUE(checked) << checked.error_text();
    }
  }
}

// These failures have to be reported before the user is asked. Each setup prepares the routes its
// row needs and returns the config to check.
TEST_F(updater_flow, failures_before_the_offer_show_no_dialog) {
  struct row {
    const char* name;
    std::function<update_config()> setup;
    const char* error;
  } rows[] = {
      {"no public key",
       [&] {
         // A newer release is on offer, so the question would appear if the key were not checked
         // first.
         offer("2.1.0", "unused");
         auto c = config();
         c.pubkey_base64.clear();
         return c;
       },
       "no update signing key"},
      {"malformed public key",
       [&] {
         offer("2.1.0", "unused");
         auto c = config();
         c.pubkey_base64 = "dW50cnVzdGVkIGNvbW1lbnQ6IG5vdGhpbmcK";
         return c;
       },
       "not a minisign public key"},
      {"untrusted certificate",
       [&] {
         offer("2.1.0", "unused");
         auto c = config();
         // A CA that did not sign the server's certificate, so the TLS connection fails before a
         // manifest is read.
         c.ca_file = test_pki().other_ca.string();
         return c;
       },
       "failed"},
      {"not JSON",
       [&] {
         m_server.route(manifest_path, {200, "<html>maintenance</html>"});
         return config();
       },
       "not a JSON object"},
      {"no entry for this platform",
       [&] {
         // The manifest is well formed but names another platform; the message has to contain the
         // key that was looked for, made from target and arch.
         offer("2.1.0", "unused", "/varno.tar.gz", "windows-x86_64");
         return config();
       },
       "linux-x86_64"},
      {"server error",
       [&] {
         m_server.route(manifest_path, {500, ""});
         return config();
       },
       "HTTP 500"},
      {"no update server",
       [&] {
         auto c = config();
         c.endpoint_url.clear();
         return c;
       },
       "no update server"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Answers yes, so an update that got this far by mistake would go on and be caught by
    // expect_untouched().
    auto got = check(r.setup(), true);
    EXPECT_TRUE(got.questions.empty());
    expect_error(got, r.error);
    expect_untouched(got);
  }
}

TEST_F(updater_flow, no_content_answer_means_up_to_date) {
  // Status 204 has no body, so it has to be handled before the manifest is parsed as JSON.
  m_server.route(manifest_path, {204, ""});
  auto got = check(config(), true);
  ASSERT_EQ(got.statuses.size(), 1u);
  EXPECT_EQ(got.statuses[0].first, "UPTODATE");
  EXPECT_TRUE(got.questions.empty());
}

TEST(update_install, only_bundle_folders_are_replaced) {
  temp_dir folder;
  const fs::path root = folder.path();
  const auto package = root / "p.tar.gz";
  write_text(package, good_bundle());
  EXPECT_TRUE(install_bundle(package, root / "app", "varno"));
  EXPECT_EQ(read_text(root / "app/data/new.txt"), "new release");
  // The install folder has to be an absolute path. The next line shows the reverse for the
  // program, where an absolute path is refused.
  EXPECT_FALSE(install_bundle(package, "relative/app", "varno"));
  EXPECT_FALSE(install_bundle(package, root / "app", "/bin/sh"));
  // A shared folder such as a bin directory is never swapped out.
  write_text(root / "bin/other-program", "keep");
  // The package is the one that installed above, so the refusal is about the target folder, which
  // exists and holds no bundle mark.
  auto refused = install_bundle(package, root / "bin", "varno");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error_text().find("not an application bundle"), std::string::npos);
  EXPECT_EQ(read_text(root / "bin/other-program"), "keep");
}

TEST(update_config, a_program_outside_a_bundle_folder_is_not_updated_by_itself) {
  ASSERT_GE(sodium_init(), 0);
  auto c = shipped_update_config("VARNO", "2.0.0");
  EXPECT_EQ(c.current_version, "2.0.0");
  EXPECT_EQ(c.target, "linux");
  EXPECT_TRUE(c.install_dir.empty());  // the test binary's folder holds no bundle mark
  // A valid key, so that a complaint about the key cannot come in place of the expected one.
  c.pubkey_base64 = signing_key().public_file_base64();
  updater u(c);
  std::vector<std::string> statuses;
  u.set_status([&](const std::string& s, const std::string& e) { statuses.push_back(s + ":" + e); });
  u.set_ask([](const std::string&, const std::string&) { return true; });
  u.check();
  EXPECT_EQ(statuses, std::vector<std::string>{"ERROR:this installation is not updated by the application"});
}

}  // namespace
