#include "text.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <stdexcept>

namespace plenk::location {
namespace {

const icu::Normalizer2& nfkd() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status) || n == nullptr) {
    throw std::runtime_error("ICU has no NFKD normaliser");
  }
  return *n;
}

bool isApostrophe(UChar32 c) { return c == 0x27 || c == 0x2019; }

}  // namespace

std::string normalizeName(std::string_view utf8) {
  icu::UnicodeString src = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString decomposed = nfkd().normalize(src, status);
  if (U_FAILURE(status)) return {};

  std::string out;
  out.reserve(utf8.size());
  bool pendingSpace = false;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    i += U16_LENGTH(c);
    if (c >= 0x300 && c <= 0x36F) continue;
    if (isApostrophe(c)) continue;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!keep) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.empty()) out.push_back(' ');
    pendingSpace = false;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string filePrefix(std::string_view key) {
  std::string compact;
  for (char c : key) {
    if (c != ' ') compact.push_back(c);
  }
  if (compact.size() >= 2) return compact.substr(0, 2);
  if (compact.size() == 1) return compact + "_";
  return "__";
}

std::optional<std::string> cleanPostalCode(std::string_view raw) {
  std::string code;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return std::nullopt;
    code.push_back(c);
  }
  if (code.empty()) return std::nullopt;
  return code;
}

bool isLatinScript(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t len = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < len;) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) return false;
    bool latin = c < 0x250                       // Basic Latin to Latin Extended-B
                 || (c >= 0x300 && c <= 0x36F)   // combining marks
                 || (c >= 0x1E00 && c <= 0x1EFF) // Latin Extended Additional
                 || c == 0x2018 || c == 0x2019 || c == 0x2BC;
    if (!latin) return false;
  }
  return true;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace plenk::location
