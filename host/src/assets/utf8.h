#pragma once
#include <string>
#include <string_view>

namespace plenk::assets {

// Copies `bytes`, replacing each ill-formed UTF-8 subsequence with U+FFFD the way browsers
// decode (one replacement per maximal subpart).
bool is_valid_utf8(std::string_view bytes);

std::string to_valid_utf8(std::string_view bytes);

}  // namespace plenk::assets
