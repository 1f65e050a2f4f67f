// Conversions between the system's 8-bit code page (Windows-1251) and UTF-8. All files and
// control texts are kept as Windows-1251 bytes; text is converted only where it meets the
// GUI or where built-in texts written in UTF-8 source enter the system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glimmora {

// Characters with no Windows-1251 form become '?'.
std::string Cp1251FromUtf8(std::string_view utf8);
std::string Utf8FromCp1251(std::string_view cp1251);

// Names taken from the file system (presets, languages) are whatever bytes the file names
// hold: UTF-8 on a Linux desktop, Windows-1251 when they were made there. They are stored
// and compared as those bytes; only for showing them is the encoding guessed: valid UTF-8
// is taken as UTF-8, anything else as Windows-1251.
bool IsValidUtf8(std::string_view bytes);
std::string Utf8FromFileName(std::string_view name);
// The first `count` characters of a file-system name (all of it when shorter): characters
// of UTF-8 when the name is valid UTF-8, bytes otherwise. Never cuts a character in two.
std::string_view LeadingCharacters(std::string_view name, std::size_t count);

}  // namespace glimmora
