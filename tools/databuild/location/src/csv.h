// Reading the comma- and tab-separated source files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plenk::location {

// One line of RFC 4180 CSV: fields may be quoted, a doubled quote inside quotes is a quote.
// A trailing carriage return is ignored.
std::vector<std::string> splitCsvLine(std::string_view line);

// One line split at every tab, empty fields kept.
std::vector<std::string_view> splitTabs(std::string_view line);

// Calls `fn(line)` for every line of `text` (without its newline).
template <typename Fn>
void forEachLine(std::string_view text, Fn&& fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    fn(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace plenk::location
