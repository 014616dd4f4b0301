#pragma once
// The public half of the key that signs this program's updates, used when the build sets no
// PLENK_UPDATE_PUBKEY. It is the Base64 of the two-line minisign public-key file.
#include <string_view>

namespace plenk::update {
inline constexpr std::string_view kDefaultPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQjI5QTkzQTlFRUI4REJFQQpSV1RxMjdqdXFaT2Fz"
    "dnlCQjJGOTJ2bDUxK2Q4K3pUYzlQVnRJaTVVK25KRGw2TmMxUm54T1Q2Zwo=";
}  // namespace plenk::update
