#pragma once
// HTTPS GET with libsoup 3: certificates are always verified and the body is size-limited.
#include <cstddef>
#include <string>

#include "update/outcome.h"

namespace plenk::update {

struct HttpOptions {
  std::size_t max_bytes = 0;  // a longer body fails the request
  std::string ca_file;        // PEM file to trust instead of the system's store; empty: the system's
  unsigned timeout_seconds = 60;  // a stalled connection fails instead of hanging the worker
};

struct HttpResponse {
  unsigned status = 0;  // a non-success status is returned here, not as a failure
  std::string body;     // empty unless the status is a success

  bool success() const { return status >= 200 && status < 300; }
};

// Fails on anything but an answer: bad address, unreachable host, TLS failure, oversize body.
Outcome<HttpResponse> http_get(const std::string& url, const HttpOptions& options);

}  // namespace plenk::update
