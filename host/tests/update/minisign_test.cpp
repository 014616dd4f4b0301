#include "update/minisign.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support.h"
#include "update/default_key.h"

namespace plenk::update {
namespace {

using testing::as_bytes;
using testing::base64;
using testing::MinisignKey;
using testing::unbase64;

// Keys are slow-ish to make; one pair for the whole suite, and one stranger.
const MinisignKey& maker() {
  static MinisignKey key;
  return key;
}
const MinisignKey& stranger() {
  static MinisignKey key;
  return key;
}

const std::string kPayload = "#!/bin/sh\necho 'version 1.0.6'\n";

// Replaces line `index` of a Base64-wrapped minisign file.
std::string with_line(const std::string& file_b64, std::size_t index, const std::string& line) {
  std::string text = unbase64(file_b64);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.at(index) = line;
  std::string joined;
  for (const auto& l : lines) joined += l + "\n";
  return base64(joined);
}

std::string line_of(const std::string& file_b64, std::size_t index) {
  std::string text = unbase64(file_b64);
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

class SignedByMinisign : public ::testing::TestWithParam<bool> {};

TEST_P(SignedByMinisign, Verifies) {
  bool legacy = GetParam();
  auto sig_b64 = maker().sign(kPayload, legacy, "release 1.0.6");
  auto sig = parse_signature(sig_b64);
  ASSERT_TRUE(sig.ok()) << sig.error;
  EXPECT_EQ(sig.value->prehashed, !legacy);
  auto verified = verify_minisign(maker().public_key_base64(), sig_b64, as_bytes(kPayload));
  ASSERT_TRUE(verified.ok()) << verified.error;
  EXPECT_EQ(*verified.value, "release 1.0.6");
}

TEST_P(SignedByMinisign, RefusesTamperedContents) {
  auto sig_b64 = maker().sign(kPayload, GetParam());
  std::string tampered = kPayload;
  tampered[tampered.size() - 3] ^= 1;
  for (const std::string& data : {tampered, kPayload + "\n", kPayload.substr(1), std::string()}) {
    auto verified = verify_minisign(maker().public_key_base64(), sig_b64, as_bytes(data));
    EXPECT_FALSE(verified.ok());
    EXPECT_EQ(verified.error, "the update's signature does not match its contents");
  }
}

TEST_P(SignedByMinisign, RefusesTamperedTrustedComment) {
  auto sig_b64 = maker().sign(kPayload, GetParam(), "release 1.0.6");
  auto forged = with_line(sig_b64, 2, "trusted comment: release 9.9.9");
  auto verified = verify_minisign(maker().public_key_base64(), forged, as_bytes(kPayload));
  EXPECT_FALSE(verified.ok());
  EXPECT_EQ(verified.error, "the update signature's trusted comment does not verify");
}

TEST_P(SignedByMinisign, RefusesAnotherKey) {
  auto sig_b64 = stranger().sign(kPayload, GetParam());
  auto verified = verify_minisign(maker().public_key_base64(), sig_b64, as_bytes(kPayload));
  EXPECT_FALSE(verified.ok());
  EXPECT_EQ(verified.error, "the update was signed with a different key");
}

// A stranger's signature relabelled with the maker's key id gets past the id check and must
// still fail on the signature itself.
TEST_P(SignedByMinisign, RefusesAnotherKeyWearingOurKeyId) {
  auto sig_b64 = stranger().sign(kPayload, GetParam());
  auto our_key = parse_public_key(maker().public_key_base64());
  ASSERT_TRUE(our_key.ok());
  std::string raw = unbase64(line_of(sig_b64, 1));
  std::copy(our_key.value->key_id.begin(), our_key.value->key_id.end(), raw.begin() + 2);
  auto relabelled = with_line(sig_b64, 1, base64(raw));
  auto verified = verify_minisign(maker().public_key_base64(), relabelled, as_bytes(kPayload));
  EXPECT_FALSE(verified.ok());
  EXPECT_EQ(verified.error, "the update's signature does not match its contents");
}

// Our key bytes under another key id: the signature would verify, but the ids disagree.
TEST_P(SignedByMinisign, RefusesAWrongKeyId) {
  auto sig_b64 = maker().sign(kPayload, GetParam());
  auto pub_b64 = maker().public_key_base64();
  std::string raw = unbase64(line_of(pub_b64, 1));
  raw[2] ^= 0x5a;
  auto relabelled = with_line(pub_b64, 1, base64(raw));
  auto verified = verify_minisign(relabelled, sig_b64, as_bytes(kPayload));
  EXPECT_FALSE(verified.ok());
  EXPECT_EQ(verified.error, "the update was signed with a different key");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SignedByMinisign, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Legacy" : "Prehashed"; });

TEST(Minisign, AcceptsFilesRewrittenWithCrlfAndTrailingBlankLines) {
  auto crlf = [](const std::string& file_b64) {
    std::string text = unbase64(file_b64), out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return base64(out + "\r\n\n");
  };
  auto verified =
      verify_minisign(crlf(maker().public_key_base64()), crlf(maker().sign(kPayload)), as_bytes(kPayload));
  EXPECT_TRUE(verified.ok()) << verified.error;
}

TEST(Minisign, SwappingTheAlgorithmMarkBreaksTheSignature) {
  // A prehashed signature relabelled as legacy (and back) must not verify.
  for (bool legacy : {false, true}) {
    auto sig_b64 = maker().sign(kPayload, legacy);
    std::string raw = unbase64(line_of(sig_b64, 1));
    raw[1] = legacy ? 'D' : 'd';
    auto swapped = with_line(sig_b64, 1, base64(raw));
    EXPECT_FALSE(verify_minisign(maker().public_key_base64(), swapped, as_bytes(kPayload)).ok());
  }
}

TEST(Minisign, TheBuiltInDefaultKeyParses) {
  // Checked here so a bad edit of the default key fails the build's tests, not a user's update.
  auto key = parse_public_key(kDefaultPublicKey);
  EXPECT_TRUE(key.ok()) << key.error;
}

struct Malformed {
  const char* name;
  std::string key;
  std::string sig;
  const char* error;
};

std::ostream& operator<<(std::ostream& os, const Malformed& m) { return os << m.name; }

class MinisignMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(MinisignMalformed, IsRefusedWithAReason) {
  const Malformed& m = GetParam();
  std::string key = m.key.empty() ? maker().public_key_base64() : m.key;
  std::string sig = m.sig.empty() ? maker().sign(kPayload) : m.sig;
  auto verified = verify_minisign(key, sig, as_bytes(kPayload));
  ASSERT_FALSE(verified.ok());
  EXPECT_NE(verified.error.find(m.error), std::string::npos) << verified.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MinisignMalformed,
    ::testing::Values(
        Malformed{"key_not_base64", "not base64!", "", "public key is not valid Base64"},
        Malformed{"key_one_line", base64("RWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"), "",
                  "not a minisign public-key file"},
        Malformed{"key_short", base64("untrusted comment: k\nRWQAAAAA\n"), "", "wrong length"},
        Malformed{"key_not_ed25519",
                  base64("untrusted comment: k\n" + base64(std::string("Xx") + std::string(40, 'k')) + "\n"), "",
                  "not an Ed25519 key"},
        Malformed{"sig_not_base64", "", "%%%", "signature is not valid Base64"},
        Malformed{"sig_three_lines", "", base64("untrusted comment: s\nAAAA\ntrusted comment: t\n"),
                  "not a minisign signature file"},
        Malformed{"sig_short", "",
                  base64("untrusted comment: s\nRUQAAAAA\ntrusted comment: t\n" + base64(std::string(64, 'g')) + "\n"),
                  "wrong length"},
        Malformed{"sig_unknown_algorithm", "",
                  base64("untrusted comment: s\n" + base64(std::string("Zz") + std::string(72, 's')) +
                         "\ntrusted comment: t\n" + base64(std::string(64, 'g')) + "\n"),
                  "unknown algorithm"},
        Malformed{"sig_short_global", "",
                  base64("untrusted comment: s\n" + base64(std::string("ED") + std::string(72, 's')) +
                         "\ntrusted comment: t\n" + base64(std::string(12, 'g')) + "\n"),
                  "global signature has the wrong length"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plenk::update
