// Minisign signatures of release packages (libsodium).
#include <sodium.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "update_detail.h"
#include "updater.h"

namespace varno::shell {

namespace fs = std::filesystem;
using update_detail::split;
using update_detail::starts_with;

namespace {

// Four characters give three bytes, and the extra 3 cover an incomplete last group: for 10
// characters the buffer has 9 bytes and at most 7 are needed. Blanks and line ends are skipped.
// With no end pointer given, libsodium fails on any text it cannot read to the end.
std::optional<std::string> base64_decode(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n",
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// Drops carriage returns and trailing empty lines, so the callers' exact line counts (2 for a key,
// 4 for a signature) hold with either line ending and with or without a final newline.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (auto line : split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// sodium_init answers 1 when the library was already initialised, so only negative values are
// failures.
struct sodium_ready {
  bool ok = sodium_init() >= 0;
};

// The static runs the initialisation once, even with several threads, and keeps its result, a
// failure included.
bool sodium_available() {
  static sodium_ready ready;
  return ready.ok;
}

// The id only tells keys apart; the proof lies in verifying with `key`.
struct public_key {
  std::string id;   // 8 bytes
  std::string key;  // Ed25519, 32 bytes
};

// Public key file: an untrusted comment, then base64 of "Ed" + key id (8) + Ed25519 key (32).
result<public_key> parse_public_key_file(const std::string& pubkey_base64) {
  if (pubkey_base64.empty()) return fail("no update signing key is configured; refusing to install");
  auto key_file = base64_decode(pubkey_base64);
  if (!key_file) return fail("the update signing key is not base64");
  auto key_lines = lines_of(*key_file);
  if (key_lines.size() != 2 || !starts_with(key_lines[0], "untrusted comment:"))
    return fail("the update signing key is not a minisign public key");
  // The configured text is base64 of the whole key file, whose second line is base64 again. That
  // line must decode to 2 + 8 + 32 = 42 bytes: the id starts at 2 and the key at 10.
  auto key = base64_decode(key_lines[1]);
  if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || key->compare(0, 2, "Ed") != 0)
    return fail("the update signing key is not a minisign public key");
  return public_key{key->substr(2, 8), key->substr(10)};
}

}  // namespace

// Tests the form of the key only, so a bad setting can be reported without any package at hand.
status check_signing_key(const std::string& pubkey_base64) {
  if (auto key = parse_public_key_file(pubkey_base64); !key) return fail(key.error_text());
  return {};
}

// Two signatures must hold under the same key: one over the file, one over the first signature
// plus the trusted comment. The cheap tests of form and key id come first, so the file is opened
// only for a signature that fits the key.
status verify_minisign(const std::string& pubkey_base64, const std::string& signature_base64, const fs::path& file) {
  if (!sodium_available()) return fail("the signature library cannot start");
  auto parsed = parse_public_key_file(pubkey_base64);
  if (!parsed) return fail(parsed.error_text());
  // Both pointers look into `parsed`, which has to live until the last verification.
  const auto* key_id = reinterpret_cast<const unsigned char*>(parsed.value().id.data());
  const auto* pk = reinterpret_cast<const unsigned char*>(parsed.value().key.data());

  // Signature file: untrusted comment, base64 of algorithm (2) + key id (8) + signature (64),
  // trusted comment, base64 of the signature over signature + trusted comment.
  auto sig_file = starts_with(signature_base64, "untrusted comment:") ? std::optional<std::string>(signature_base64)
                                                                      : base64_decode(signature_base64);
  // The signature may be given as the text of the minisign file or as base64 of it; its first
  // words decide which.
  if (!sig_file) return fail("the update signature is not base64");
  auto sig_lines = lines_of(*sig_file);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (sig_lines.size() != 4 || !starts_with(sig_lines[0], "untrusted comment:") ||
      !starts_with(sig_lines[2], trusted_prefix))
    return fail("the update signature is not a minisign signature");
  auto sig = base64_decode(sig_lines[1]);
  auto global_sig = base64_decode(sig_lines[3]);
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global_sig || global_sig->size() != crypto_sign_BYTES)
    return fail("the update signature is not a minisign signature");
  const std::string algorithm = sig->substr(0, 2);
  // "Ed" signs the file's bytes themselves, "ED" their 64-byte BLAKE2b hash. Case matters here, as
  // it selects the branch below.
  if (algorithm != "Ed" && algorithm != "ED") return fail("the update signature uses an unknown algorithm");
  // A differing id gets its own message; otherwise it would only show as a signature that does not
  // match.
  if (sodium_memcmp(sig->data() + 2, key_id, 8) != 0)
    return fail("the update is signed with another key than the application's");
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read the downloaded update");
  bool valid = false;
  if (algorithm == "ED") {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> buffer(1 << 16);
    // The last, short read sets the stream's fail state but still delivers bytes, hence the test
    // of gcount. A file of 100000 bytes is hashed as 65536 and then 34464.
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()), size_t(in.gcount()));
    // The loop ends the same way on a read error as at the end of the file; bad() tells them
    // apart.
    if (in.bad()) return fail("cannot read the downloaded update");
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, digest, sizeof digest);
    valid = crypto_sign_verify_detached(signature, digest, sizeof digest, pk) == 0;
  } else {
    // Verification takes the message as one block, so this form needs the whole file in memory.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot read the downloaded update");
    valid = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(content.data()),
                                        content.size(), pk) == 0;
  }
  if (!valid) return fail("the signature of the update does not match");

  // The signed text is the 64 raw signature bytes followed by the comment without its prefix. This
  // binds the comment to this one signature, so a comment from another release does not verify.
  std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signed_comment += sig_lines[2].substr(trusted_prefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global_sig->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  pk) != 0)
    return fail("the trusted comment of the update signature does not match");
  return {};
}

}  // namespace varno::shell
