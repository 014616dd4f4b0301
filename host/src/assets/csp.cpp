#include "page_protocol.h"

namespace plenk::protocol {

// The bridge talks through WebKit script message handlers rather than a URL scheme or a
// pseudo host, so no bridge origin needs to be allowed in default-src or connect-src.
std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string script_src = "script-src 'self'";
  for (std::string_view h : script_hashes) {
    script_src += ' ';
    script_src += h;
  }
  return "default-src 'self'; " + script_src +
         "; style-src 'self' 'unsafe-inline'"
         "; font-src 'self'"
         "; img-src 'self' data: blob:"
         "; worker-src 'self' blob:"
         "; connect-src 'self' https://data.rcc-acis.org https://api.inaturalist.org"
         "; object-src 'none'"
         "; base-uri 'self'";
}

}  // namespace plenk::protocol
