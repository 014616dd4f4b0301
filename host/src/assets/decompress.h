#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plenk::assets {

// Decodes one complete Brotli stream. nullopt when the data is corrupt, truncated or followed
// by stray bytes.
std::optional<std::string> decompress(std::span<const std::uint8_t> compressed);

}  // namespace plenk::assets
