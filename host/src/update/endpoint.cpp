#include "update/endpoint.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace plenk::update {
namespace {

bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Length of the delimiter ("{{" or "%7B%7B", or the closing forms) at `at`, or 0.
std::size_t delimiter_at(std::string_view text, std::size_t at, bool opening) {
  std::string_view plain = opening ? "{{" : "}}";
  std::string_view encoded = opening ? "%7b%7b" : "%7d%7d";
  if (text.substr(at, plain.size()) == plain) return plain.size();
  if (starts_with_nocase(text, at, encoded)) return encoded.size();
  return 0;
}

std::string percent_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string_view> lookup(std::string_view name, const EndpointVars& vars) {
  const std::array<std::pair<std::string_view, std::string_view>, 4> table{{
      {"current_version", vars.current_version},
      {"target", vars.target},
      {"arch", vars.arch},
      {"bundle_type", vars.bundle_type},
  }};
  for (const auto& [key, value] : table)
    if (key == name) return value;
  return std::nullopt;
}

}  // namespace

std::string expand_endpoint(std::string_view url, const EndpointVars& vars) {
  std::string out;
  std::size_t i = 0;
  while (i < url.size()) {
    if (std::size_t open = delimiter_at(url, i, true)) {
      std::size_t name_start = i + open;
      std::size_t name_end = name_start;
      while (name_end < url.size() && (std::isalnum(static_cast<unsigned char>(url[name_end])) ||
                                       url[name_end] == '_'))
        ++name_end;
      std::size_t close = delimiter_at(url, name_end, false);
      if (close) {
        if (auto value = lookup(url.substr(name_start, name_end - name_start), vars)) {
          out += percent_encode(*value);
          i = name_end + close;
          continue;
        }
      }
    }
    out += url[i++];
  }
  return out;
}

}  // namespace plenk::update
