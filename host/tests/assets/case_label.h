#pragma once
// Readable, stable names for table-driven cases in test listings: the case's own words with
// anything unusual turned into "_".
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace plenk::testing {

inline void print_label(std::string_view text, std::ostream* os) {
  std::string out;
  for (unsigned char c : text.substr(0, 60)) out += std::isalnum(c) || c == '.' || c == '-' ? static_cast<char>(c) : '_';
  *os << (out.empty() ? "empty" : out);
}

}  // namespace plenk::testing
