/*
 * Tests parse_manifest, which turns update-manifest JSON into the version text, a parsed semantic
 * version, notes, pub_date and a platforms map. It also tests select_download, which chooses a
 * download for a target, arch and bundle type. Parse failures name the offending field. Selection
 * prefers the "<target>-<arch>-<bundle>" key, then "<target>-<arch>", then top-level url and
 * signature. Platforms win over the top level, and a chosen entry lacking url or signature is an
 * error rather than a reason to fall back.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

#include <ostream>

namespace plenk::update {
namespace {

TEST(Manifest, ReadsEveryField) {
  auto m = parse_manifest(R"({
    "version": "1.0.6", "notes": "Faster start", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {"linux-x86_64": {"signature": "c2ln", "url": "https://u.example/p.AppImage"}}})");
  ASSERT_TRUE(m.ok()) << m.error;
  EXPECT_EQ(m.value->version_text, "1.0.6");
  // The version text is also parsed into numeric parts, so "1.0.6" gives patch 6.
  EXPECT_EQ(m.value->version.patch, 6u);
  EXPECT_EQ(m.value->notes, "Faster start");
  EXPECT_EQ(m.value->pub_date, "2026-12-01T10:00:00Z");
  ASSERT_EQ(m.value->platforms.count("linux-x86_64"), 1u);
  EXPECT_EQ(m.value->platforms.at("linux-x86_64").url, "https://u.example/p.AppImage");
  EXPECT_FALSE(m.value->single);
}

struct Refused {
  const char* json;
  const char* error_part;
};

std::ostream& operator<<(std::ostream& os, const Refused& r) { return os << r.json; }

class ManifestRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(ManifestRefused, SaysWhy) {
  auto m = parse_manifest(GetParam().json);
  ASSERT_FALSE(m.ok());
  EXPECT_NE(m.error.find(GetParam().error_part), std::string::npos) << m.error;
}

// Empty and truncated input are both invalid JSON, and the top level must be an object. "version"
// is required and must be a full three-part version, so "1.0" is refused. Optional fields are
// type-checked only when present, and each platform entry must itself be an object.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestRefused,
    ::testing::Values(Refused{"", "not valid JSON"}, Refused{"{\"version\": \"1.0.6\"", "not valid JSON"},
                      Refused{"[]", "not a JSON object"}, Refused{"{}", "no \"version\""},
                      Refused{R"({"version": 106})", "\"version\" is not a text"},
                      Refused{R"({"version": "1.0"})", "not a semantic version"},
                      Refused{R"({"version": "1.0.6", "notes": 3})", "\"notes\" is not a text"},
                      Refused{R"({"version": "1.0.6", "platforms": []})", "\"platforms\" is not an object"},
                      Refused{R"({"version": "1.0.6", "platforms": {"linux-x86_64": "u"}})", "is not an object"},
                      Refused{R"({"version": "1.0.6", "platforms": {"linux-x86_64": {"url": 1}}})",
                              "\"url\" is not a text"}));

struct Pick {
  const char* name;
  const char* json;
  const char* bundle_type;
  const char* url;    // expected url, or nullptr when an error is expected
  const char* error;  // part of the expected error
};

std::ostream& operator<<(std::ostream& os, const Pick& p) { return os << p.name; }

class PlatformSelection : public ::testing::TestWithParam<Pick> {};

TEST_P(PlatformSelection, ChoosesTheMostSpecificEntry) {
  const Pick& p = GetParam();
  auto m = parse_manifest(p.json);
  ASSERT_TRUE(m.ok()) << m.error;
  // Target and arch are fixed, so the keys tried are "linux-x86_64-<bundle>" and then
  // "linux-x86_64".
  auto d = select_download(*m.value, "linux", "x86_64", p.bundle_type);
  if (p.url) {
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.value->url, p.url);
    // Every successful pick must carry a non-empty signature.
    EXPECT_FALSE(d.value->signature.empty());
  } else {
    ASSERT_FALSE(d.ok());
    EXPECT_NE(d.error.find(p.error), std::string::npos) << d.error;
  }
}

// The windows entry must never be chosen for linux, and the plain key is the fallback when no
// bundle key matches.
constexpr const char* kAll = R"({"version": "1.0.6", "platforms": {
  "linux-x86_64": {"url": "plain", "signature": "s"},
  "linux-x86_64-appimage": {"url": "appimage", "signature": "s"},
  "linux-x86_64-deb": {"url": "deb", "signature": "s"},
  "windows-x86_64": {"url": "windows", "signature": "s"}}})";

// "rpm" has no key of its own in kAll, so it falls back to plain, and an empty bundle type goes
// straight to plain. Error messages name the most specific key tried: "linux-x86_64-appimage" when
// a bundle is given, "linux-x86_64" when it is empty. An empty signature counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformSelection,
    ::testing::Values(
        Pick{"appimage_key_first", kAll, "appimage", "appimage", nullptr},
        Pick{"deb_key_first", kAll, "deb", "deb", nullptr},
        Pick{"rpm_falls_back_to_plain", kAll, "rpm", "plain", nullptr},
        Pick{"unknown_bundle_uses_plain", kAll, "", "plain", nullptr},
        Pick{"single_platform_manifest", R"({"version": "1.0.6", "url": "top", "signature": "s"})", "deb", "top",
             nullptr},
        Pick{"platforms_win_over_top_level",
             R"({"version": "1.0.6", "url": "top", "signature": "s",
                 "platforms": {"linux-x86_64": {"url": "plain", "signature": "s"}}})",
             "deb", "plain", nullptr},
        Pick{"other_platforms_only",
             R"({"version": "1.0.6", "platforms": {"windows-x86_64": {"url": "w", "signature": "s"}}})", "appimage",
             nullptr, "offers nothing for platform linux-x86_64-appimage"},
        Pick{"no_downloads_at_all", R"({"version": "1.0.6"})", "", nullptr, "offers nothing for platform linux-x86_64"},
        // The chosen entry must be complete; a complete but less specific one is not used instead.
        Pick{"chosen_entry_without_signature",
             R"({"version": "1.0.6", "platforms": {"linux-x86_64-appimage": {"url": "a"},
                 "linux-x86_64": {"url": "plain", "signature": "s"}}})",
             "appimage", nullptr, "linux-x86_64-appimage has no signature"},
        Pick{"chosen_entry_without_url",
             R"({"version": "1.0.6", "platforms": {"linux-x86_64": {"signature": "s"}}})", "deb", nullptr,
             "linux-x86_64 has no url"},
        Pick{"empty_signature_is_missing",
             R"({"version": "1.0.6", "platforms": {"linux-x86_64": {"url": "u", "signature": ""}}})", "", nullptr,
             "has no signature"},
        Pick{"top_level_without_signature", R"({"version": "1.0.6", "url": "top"})", "", nullptr,
             "has no signature"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plenk::update
