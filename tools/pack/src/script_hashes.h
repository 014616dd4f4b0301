#pragma once
// The content security policy sources that allow a page's inline scripts, one per inline
// <script> element in document order, computed from the element's text as the browser sees it.
#include <string>
#include <string_view>
#include <vector>

namespace plenk::pack {

// "'sha256-" + Base64(SHA-256(text)) + "'"
std::string sha256_source(std::string_view text);

std::vector<std::string> inline_script_hashes(std::string_view html);

}  // namespace plenk::pack
