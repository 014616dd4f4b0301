#pragma once
// Verification of minisign signatures (Ed25519) with libsodium.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "update/outcome.h"

namespace plenk::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": signed over the BLAKE2b-512 hash; "Ed": over the bytes themselves
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};  // over signature || trusted_comment
};

// `base64_file` is the Base64 of the whole two-line public-key file.
Outcome<PublicKey> parse_public_key(std::string_view base64_file);

// `base64_file` is the Base64 of the whole four-line signature file.
Outcome<Signature> parse_signature(std::string_view base64_file);

// Succeeds with the trusted comment only when the key ids match, the signature verifies over the
// data and the global signature verifies over the signature and its trusted comment.
Outcome<std::string> verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> data);

// The three steps above in one: what the installer calls.
Outcome<std::string> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                                     std::span<const std::uint8_t> data);

}  // namespace plenk::update
