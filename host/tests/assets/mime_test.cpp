#include <gtest/gtest.h>

#include "case_label.h"

#include <string>
#include <vector>

#include "page_protocol.h"

namespace {

using plenk::protocol::content_security_policy;
using plenk::protocol::mime_type;

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// A one-image icon directory: reserved 0, type 1, count 1, then a 16-byte entry.
const std::string kIco = bytes({0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0x68, 4, 0, 0, 22, 0, 0, 0});

struct MimeCase {
  const char* path;
  std::string content;
  const char* type;
};

void PrintTo(const MimeCase& c, std::ostream* os) { plenk::testing::print_label(std::string(c.path) + "_" + c.type, os); }

class MimeCases : public ::testing::TestWithParam<MimeCase> {};

TEST_P(MimeCases, SignatureFirstThenExtension) {
  const auto& c = GetParam();
  EXPECT_EQ(mime_type(c.path, c.content), c.type) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, MimeCases,
    ::testing::Values(
        // The content wins over a misleading name.
        MimeCase{"/img/a.bin", "\x89PNG\r\n\x1a\nxxxx", "image/png"},
        MimeCase{"/img/a.txt", "\xFF\xD8\xFF\xE0xxxx", "image/jpeg"},
        MimeCase{"/img/a", "GIF89a....", "image/gif"},
        MimeCase{"/img/a.js", std::string("RIFF\0\0\0\0WEBPVP8L", 16), "image/webp"},
        MimeCase{"/img/a.json", std::string("\0\0\0\x1c" "ftypavif", 12), "image/avif"},
        MimeCase{"/media/a", std::string("\0\0\0\x18" "ftypmp42", 12), "video/mp4"},
        MimeCase{"/fonts/a.css", "wOF2\0\1\0\0", "font/woff2"},
        MimeCase{"/fonts/a", "wOFF\0\1\0\0", "font/woff"},
        MimeCase{"/docs/a", "%PDF-1.4\n", "application/pdf"},
        MimeCase{"/favicon.ico", kIco, "image/vnd.microsoft.icon"},
        MimeCase{"/favicon", kIco, "image/vnd.microsoft.icon"},
        // Four icon-like bytes alone do not make an icon; data files start that way too.
        MimeCase{"/data/gdd/-80_-145.bin", bytes({0, 0, 1, 0, 0, 0, 16, 32}), "application/octet-stream"},
        MimeCase{"/data/gdd/x.bin", bytes({0, 0, 1, 0, 1, 0, 16, 16, 0, 7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}),
                 "application/octet-stream"},
        // RIFF without WEBP is not an image.
        MimeCase{"/a.bin", std::string("RIFF\0\0\0\0WAVE", 12), "application/octet-stream"},
        // An SVG always goes by its name, whatever it starts with.
        MimeCase{"/img/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
        MimeCase{"/img/png-inside.svg", "\x89PNG\r\n\x1a\nxxxx", "image/svg+xml"},
        // Too short to match anything.
        MimeCase{"/img/a.png", "\x89P", "text/html"}));

INSTANTIATE_TEST_SUITE_P(
    Extensions, MimeCases,
    ::testing::Values(MimeCase{"/a.bin", "abc", "application/octet-stream"}, MimeCase{"/a.css", "", "text/css"},
                      MimeCase{"/a.less", "", "text/css"}, MimeCase{"/a.sass", "", "text/css"},
                      MimeCase{"/a.styl", "", "text/css"}, MimeCase{"/a.csv", "a,b", "text/csv"},
                      MimeCase{"/a.html", "<p>", "text/html"},
                      MimeCase{"/a.ico", "not an icon", "image/vnd.microsoft.icon"},
                      MimeCase{"/a.js", "x", "text/javascript"}, MimeCase{"/a.mjs", "x", "text/javascript"},
                      MimeCase{"/a.json", "{}", "application/json"},
                      MimeCase{"/a.jsonld", "{}", "application/ld+json"},
                      MimeCase{"/a.mp4", "x", "video/mp4"}, MimeCase{"/a.rtf", "{\\rtf1}", "application/rtf"},
                      MimeCase{"/a.svg", "<svg/>", "image/svg+xml"}, MimeCase{"/a.txt", "hi", "text/plain"},
                      MimeCase{"/A.JSON", "{}", "application/json"},
                      // The last extension counts; anything else, or none, is HTML.
                      MimeCase{"/a.json.bak", "{}", "text/html"}, MimeCase{"/a.tar.js", "x", "text/javascript"},
                      MimeCase{"/a.map", "{}", "text/html"}, MimeCase{"/README", "x", "text/html"},
                      MimeCase{"/dir.v2/README", "x", "text/html"}, MimeCase{"/", "", "text/html"},
                      MimeCase{"/a.", "", "text/html"}));

TEST(ContentSecurityPolicy, WithoutHashesIsTheFixedPolicy) {
  EXPECT_EQ(content_security_policy({}),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
            "img-src 'self' data: blob:; worker-src 'self' blob:; "
            "connect-src 'self' https://data.rcc-acis.org https://api.inaturalist.org; object-src 'none'; "
            "base-uri 'self'");
}

TEST(ContentSecurityPolicy, HashesFollowSelfInTheirOrder) {
  const std::vector<std::string_view> hashes{"'sha256-BBB='", "'sha256-AAA='"};
  const std::string policy = content_security_policy(hashes);
  EXPECT_NE(policy.find("; script-src 'self' 'sha256-BBB=' 'sha256-AAA='; style-src 'self' 'unsafe-inline';"),
            std::string::npos)
      << policy;
  EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src"));
  EXPECT_TRUE(policy.ends_with("; object-src 'none'; base-uri 'self'"));
}

}  // namespace
