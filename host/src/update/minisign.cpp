#include "update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace plenk::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Decodes standard Base64, allowing line breaks and surrounding blanks but nothing else.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  if (end != text.data() + text.size()) return std::nullopt;
  out.resize(len);
  return out;
}

// The lines of a decoded key or signature file, without their line endings (LF or CRLF).
std::vector<std::string> lines_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (std::uint8_t b : bytes) {
    if (b == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current += static_cast<char>(b);
    }
  }
  if (!current.empty()) {
    if (current.back() == '\r') current.pop_back();
    lines.push_back(std::move(current));
  }
  // Files pasted through an editor often gain blank lines at the end; they carry nothing.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

Outcome<PublicKey> parse_public_key(std::string_view base64_file) {
  auto file = decode_base64(base64_file);
  if (!file) return Outcome<PublicKey>::failure("the update public key is not valid Base64");
  auto lines = lines_of(*file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
    return Outcome<PublicKey>::failure("the update public key is not a minisign public-key file");
  auto raw = decode_base64(lines[1]);
  if (!raw || raw->size() != 2 + 8 + 32)
    return Outcome<PublicKey>::failure("the update public key has the wrong length");
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd')
    return Outcome<PublicKey>::failure("the update public key is not an Ed25519 key");
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return Outcome<PublicKey>::success(key);
}

Outcome<Signature> parse_signature(std::string_view base64_file) {
  auto file = decode_base64(base64_file);
  if (!file) return Outcome<Signature>::failure("the update signature is not valid Base64");
  auto lines = lines_of(*file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return Outcome<Signature>::failure("the update signature is not a minisign signature file");
  auto raw = decode_base64(lines[1]);
  if (!raw || raw->size() != 2 + 8 + 64)
    return Outcome<Signature>::failure("the update signature has the wrong length");
  Signature sig;
  if ((*raw)[0] == 'E' && (*raw)[1] == 'D')
    sig.prehashed = true;
  else if ((*raw)[0] == 'E' && (*raw)[1] == 'd')
    sig.prehashed = false;
  else
    return Outcome<Signature>::failure("the update signature uses an unknown algorithm");
  std::copy_n(raw->begin() + 2, 8, sig.key_id.begin());
  std::copy_n(raw->begin() + 10, 64, sig.signature.begin());
  sig.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64)
    return Outcome<Signature>::failure("the update signature's global signature has the wrong length");
  std::copy_n(global->begin(), 64, sig.global_signature.begin());
  return Outcome<Signature>::success(std::move(sig));
}

Outcome<std::string> verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return Outcome<std::string>::failure("the signature library could not start");
  if (key.key_id != sig.key_id)
    return Outcome<std::string>::failure("the update was signed with a different key");

  bool data_ok = false;
  if (sig.prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    data_ok = crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), key.key.data()) == 0;
  } else {
    data_ok = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data()) == 0;
  }
  if (!data_ok) return Outcome<std::string>::failure("the update's signature does not match its contents");

  std::vector<std::uint8_t> global_message(sig.signature.begin(), sig.signature.end());
  global_message.insert(global_message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0)
    return Outcome<std::string>::failure("the update signature's trusted comment does not verify");
  return Outcome<std::string>::success(sig.trusted_comment);
}

Outcome<std::string> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                                     std::span<const std::uint8_t> data) {
  auto key = parse_public_key(public_key_base64);
  if (!key.ok()) return Outcome<std::string>::failure(key.error);
  auto sig = parse_signature(signature_base64);
  if (!sig.ok()) return Outcome<std::string>::failure(sig.error);
  return verify(*key.value, *sig.value, data);
}

}  // namespace plenk::update
