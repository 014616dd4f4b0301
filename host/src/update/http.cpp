#include "update/http.h"

#include <libsoup/soup.h>

#include <array>

#include "config.h"

namespace plenk::update {
namespace {

std::string take_message(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

std::string too_large(std::size_t limit) {
  return "the download is larger than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

Outcome<HttpResponse> http_get(const std::string& url, const HttpOptions& options) {
  using R = Outcome<HttpResponse>;
  GError* error = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error);
  if (!uri) return R::failure("\"" + url + "\" is not a valid address: " + take_message(error));
  std::string scheme = g_uri_get_scheme(uri);
  if (scheme != "https" && scheme != "http") return R::failure("\"" + url + "\" is not a web address");

  std::string agent = std::string(plenk::config::kProductName) + "/" + std::string(plenk::config::kVersion);
  g_autoptr(SoupSession) session =
      soup_session_new_with_options("timeout", options.timeout_seconds, "user-agent", agent.c_str(), nullptr);
  if (!options.ca_file.empty()) {
    g_autoptr(GTlsDatabase) db = g_tls_file_database_new(options.ca_file.c_str(), &error);
    if (!db) return R::failure("cannot read the certificate file: " + take_message(error));
    soup_session_set_tls_database(session, db);
  }

  g_autoptr(SoupMessage) message = soup_message_new_from_uri("GET", uri);
  g_autoptr(GInputStream) stream = soup_session_send(session, message, nullptr, &error);
  if (!stream) return R::failure("could not reach " + url + ": " + take_message(error));

  HttpResponse response;
  response.status = soup_message_get_status(message);
  if (!SOUP_STATUS_IS_SUCCESSFUL(response.status)) {
    g_input_stream_close(stream, nullptr, nullptr);
    return R::success(std::move(response));
  }

  SoupMessageHeaders* headers = soup_message_get_response_headers(message);
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
    goffset declared = soup_message_headers_get_content_length(headers);
    if (declared > 0 && static_cast<std::size_t>(declared) > options.max_bytes) {
      g_input_stream_close(stream, nullptr, nullptr);
      return R::failure(too_large(options.max_bytes));
    }
    response.body.reserve(static_cast<std::size_t>(declared));
  }

  // The declared length may be absent or untrue, so the limit is enforced on what arrives.
  std::array<char, 64 * 1024> chunk{};
  while (true) {
    gssize got = g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, &error);
    if (got < 0) return R::failure("the download from " + url + " broke off: " + take_message(error));
    if (got == 0) break;
    if (response.body.size() + static_cast<std::size_t>(got) > options.max_bytes) {
      g_input_stream_close(stream, nullptr, nullptr);
      return R::failure(too_large(options.max_bytes));
    }
    response.body.append(chunk.data(), static_cast<std::size_t>(got));
  }
  g_input_stream_close(stream, nullptr, nullptr);
  return R::success(std::move(response));
}

}  // namespace plenk::update
