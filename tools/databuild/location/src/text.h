// Text rules shared with the page's location lookup: the data files are keyed so that the
// page finds a row by normalising what the user typed in exactly the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plenk::location {

// NFKD, combining marks U+0300..U+036F dropped, lower-case, apostrophes (' and U+2019)
// deleted, every other run outside [a-z0-9 ] turned into one space, spaces collapsed, trimmed.
std::string normalizeName(std::string_view utf8);

// The two-character file name part of a key: spaces removed, then the first two characters,
// or the one character and "_", or "__" for nothing.
std::string filePrefix(std::string_view key);

// A postal code as the files store it: whitespace removed and upper-cased. Empty when the
// code has characters a code never has (anything but A-Z, 0-9 and '-').
std::optional<std::string> cleanPostalCode(std::string_view raw);

// True when every letter of the name is written in Latin script (with its usual marks and
// punctuation), so that a user on a Latin keyboard could type it.
bool isLatinScript(std::string_view utf8);

std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);

}  // namespace plenk::location
