#pragma once
// The little HTTP/1.1 plenk-serve speaks: request heads in, response heads out. Pure functions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "page_protocol.h"

namespace plenk::serve {

// Request heads larger than this are refused rather than buffered.
inline constexpr std::size_t kMaxRequestHead = 16 * 1024;

struct Request {
  std::string method;
  std::string target;
  bool keep_alive = true;
  bool has_body = false;  // a body we will not read: the connection is closed after answering
};

// `head` is everything before the blank line. nullopt when it is not a well-formed request.
std::optional<Request> parse_request_head(std::string_view head);

// The URL handed to the page protocol for a request target: origin-form targets are joined to
// `origin`; nullopt for targets that name no path (such as "*").
std::optional<std::string> url_for_target(std::string_view target, std::string_view origin);

// The response head (status line and headers, ending with the blank line) for `r`;
// Content-Length is the body's length also for HEAD.
std::string response_head(const plenk::protocol::Response& r, bool keep_alive);

// A short plain-text answer for requests the protocol never sees (bad syntax, wrong method).
plenk::protocol::Response plain_response(int status, std::string body, std::string_view origin);

}  // namespace plenk::serve
