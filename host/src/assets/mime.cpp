#include <algorithm>
#include <cctype>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "page_protocol.h"

namespace plenk::protocol {
namespace {

bool starts_with_bytes(std::string_view s, std::size_t at, std::string_view sig) {
  return s.size() >= at + sig.size() && s.substr(at, sig.size()) == sig;
}

std::uint16_t le16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Four zero-ish bytes are a weak mark, and binary data files can start with them; an icon is
// accepted only when its whole directory is plausible.
bool looks_like_ico(std::string_view s) {
  if (!starts_with_bytes(s, 0, std::string_view("\x00\x00\x01\x00", 4))) return false;
  const std::size_t count = le16(s, 4);
  if (count == 0 || s.size() < 6 + 16 * count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    if (s[e + 3] != 0) return false;          // reserved
    if (le16(s, e + 4) > 1) return false;     // colour planes
  }
  return true;
}

std::optional<std::string> by_signature(std::string_view c) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(c, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(c, 0, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(c, 0, "GIF87a"sv) || starts_with_bytes(c, 0, "GIF89a"sv)) return "image/gif";
  if (starts_with_bytes(c, 0, "RIFF"sv) && starts_with_bytes(c, 8, "WEBP"sv)) return "image/webp";
  if (starts_with_bytes(c, 4, "ftyp"sv)) {
    if (starts_with_bytes(c, 8, "avif"sv) || starts_with_bytes(c, 8, "avis"sv)) return "image/avif";
    return "video/mp4";
  }
  if (starts_with_bytes(c, 0, "wOF2"sv)) return "font/woff2";
  if (starts_with_bytes(c, 0, "wOFF"sv)) return "font/woff";
  if (starts_with_bytes(c, 0, "OTTO"sv)) return "font/otf";
  if (starts_with_bytes(c, 0, "%PDF-"sv)) return "application/pdf";
  if (starts_with_bytes(c, 0, "\0asm\x01\0\0\0"sv)) return "application/wasm";
  if (looks_like_ico(c)) return "image/vnd.microsoft.icon";
  return std::nullopt;
}

std::string_view last_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ExtensionType, 16> kByExtension{{
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

std::string lower_extension(std::string_view path) {
  std::string ext(last_extension(path));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return ext;
}

}  // namespace

std::string mime_type(std::string_view path, std::string_view content) {
  const std::string ext = lower_extension(path);
  // SVG is text, and text can begin with anything; its name is the better guide.
  if (ext != "svg") {
    if (auto sniffed = by_signature(content)) return *sniffed;
  }
  for (const auto& [e, type] : kByExtension) {
    if (e == ext) return std::string(type);
  }
  return "text/html";
}

}  // namespace plenk::protocol
