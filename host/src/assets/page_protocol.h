#pragma once
// The page protocol: turns a request URL into the response the web view (or plenk-serve) sends.
// A pure function of the asset table and the URL; nothing here touches the disk or the network.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_table.h"

namespace plenk::protocol {

struct Response {
  int status;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// `origin` goes into Access-Control-Allow-Origin on every response.
Response answer(const plenk::assets::AssetTable& table, std::string_view url, std::string_view origin);

// The decoded path a URL asks for, before the lookup tries: "index.html" for the bare origin,
// otherwise the path without its leading "/" (and without one trailing "/").
std::string request_path(std::string_view url);

std::string content_security_policy(std::span<const std::string_view> script_hashes);

// The type by the content's first bytes where they are recognisable, else by the extension.
std::string mime_type(std::string_view path, std::string_view content);

}  // namespace plenk::protocol
