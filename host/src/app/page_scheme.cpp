#include "page_scheme.h"

#include <string>

#include <libsoup/soup.h>

#include "asset_table.h"
#include "config.h"
#include "page_protocol.h"

namespace plenk::app {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer) {
  const std::string origin(plenk::config::kOrigin);
  auto response = plenk::protocol::answer(plenk::assets::embedded(),
                                          webkit_uri_scheme_request_get_uri(request), origin);

  // The body is already decompressed: the engine does not decode Content-Encoding here.
  auto* body = new std::string(std::move(response.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, response.status,
                                        soup_status_get_phrase(response.status));

  // The engine wants the bare type; the parameters (charset) travel in the header.
  std::string mime = response.content_type.substr(0, response.content_type.find(';'));
  while (!mime.empty() && mime.back() == ' ') mime.pop_back();
  webkit_uri_scheme_response_set_content_type(reply, mime.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  for (const auto& [name, value] : response.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes ownership

  webkit_uri_scheme_request_finish_with_response(request, reply);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  const std::string scheme(plenk::config::kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Never register it as "local": module scripts then silently never run.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

std::string page_url(std::string_view path) {
  return std::string(plenk::config::kOrigin) + "/" + std::string(path);
}

}  // namespace plenk::app
