#include <gtest/gtest.h>

#include "case_label.h"

#include "http.h"

#include <random>

namespace {

using plenk::serve::parse_request_head;
using plenk::serve::response_head;
using plenk::serve::url_for_target;

struct HeadCase {
  const char* head;
  bool ok;
  const char* method = "";
  const char* target = "";
  bool keep_alive = true;
  bool has_body = false;
};

void PrintTo(const HeadCase& c, std::ostream* os) { plenk::testing::print_label(c.head, os); }

class RequestHeads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(RequestHeads, Parse) {
  const auto& c = GetParam();
  const auto r = parse_request_head(c.head);
  ASSERT_EQ(r.has_value(), c.ok) << c.head;
  if (!r) return;
  EXPECT_EQ(r->method, c.method);
  EXPECT_EQ(r->target, c.target);
  EXPECT_EQ(r->keep_alive, c.keep_alive) << c.head;
  EXPECT_EQ(r->has_body, c.has_body) << c.head;
}

INSTANTIATE_TEST_SUITE_P(
    Serve, RequestHeads,
    ::testing::Values(HeadCase{"GET / HTTP/1.1\r\nHost: x", true, "GET", "/", true},
                      HeadCase{"HEAD /a.js?x=1 HTTP/1.1", true, "HEAD", "/a.js?x=1", true},
                      HeadCase{"GET / HTTP/1.1\r\nConnection: close", true, "GET", "/", false},
                      HeadCase{"GET / HTTP/1.1\r\nconnection: Upgrade, Close", true, "GET", "/", false},
                      HeadCase{"GET / HTTP/1.0", true, "GET", "/", false},
                      HeadCase{"GET / HTTP/1.0\r\nConnection: keep-alive", true, "GET", "/", true},
                      HeadCase{"POST /x HTTP/1.1\r\nContent-Length: 5", true, "POST", "/x", true, true},
                      HeadCase{"GET /x HTTP/1.1\r\nContent-Length: 0", true, "GET", "/x", true, false},
                      HeadCase{"GET /x HTTP/1.1\r\nTransfer-Encoding: chunked", true, "GET", "/x", true, true},
                      HeadCase{"GET /x HTTP/2.0", false}, HeadCase{"GET /x", false}, HeadCase{"GET  /x HTTP/1.1", false},
                      HeadCase{"GET /x HTTP/1.1 extra", false}, HeadCase{"", false},
                      HeadCase{"GET /x HTTP/1.1\r\nno colon here", false},
                      HeadCase{"GET /x HTTP/1.1\r\n: empty name", false}));

TEST(Serve, TargetsBecomeProtocolUrls) {
  EXPECT_EQ(url_for_target("/a/b?c", "http://127.0.0.1:80"), "http://127.0.0.1:80/a/b?c");
  EXPECT_EQ(url_for_target("http://127.0.0.1:80/x", "http://127.0.0.1:80"), "http://127.0.0.1:80/x");
  EXPECT_FALSE(url_for_target("*", "http://127.0.0.1:80"));
  EXPECT_FALSE(url_for_target("a/b", "http://127.0.0.1:80"));
}

TEST(Serve, ResponseHeadCarriesTheProtocolHeaders) {
  const plenk::protocol::Response r{200, "text/html", {{"Content-Security-Policy", "default-src 'self'"},
                                                       {"Access-Control-Allow-Origin", "http://127.0.0.1:5"}},
                                    "hello"};
  EXPECT_EQ(response_head(r, true),
            "HTTP/1.1 200 OK\r\n"
            "Content-Type: text/html\r\n"
            "Content-Security-Policy: default-src 'self'\r\n"
            "Access-Control-Allow-Origin: http://127.0.0.1:5\r\n"
            "Content-Length: 5\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: keep-alive\r\n\r\n");
  EXPECT_NE(response_head(r, false).find("Connection: close\r\n"), std::string::npos);
}

TEST(Serve, ArbitraryHeadsParseOrAreRefused) {
  std::mt19937 rng(7);
  static constexpr char kChars[] = "GET HEAD/ HTTP/1.01\r\n:Connection close,Content-Length 5\0\xff";
  const std::string alphabet(kChars, sizeof kChars - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string head(rng() % 64, ' ');
    for (char& c : head) c = alphabet[rng() % alphabet.size()];
    const auto r = parse_request_head(head);
    if (r) {
      EXPECT_FALSE(r->method.empty());
      EXPECT_FALSE(r->target.empty());
      EXPECT_EQ(r->method.find(' '), std::string::npos);
    }
  }
}

}  // namespace
