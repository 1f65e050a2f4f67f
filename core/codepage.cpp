#include "core/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace glimmora {
namespace {

// Converts with iconv, replacing what the target cannot hold (or the source does not
// encode validly) by '?', one input byte at a time.
std::string Convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.resize(in.size() * 4 + 4);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: four output bytes per input byte
    // EILSEQ or EINVAL: skip one input byte and mark it.
    ++src;
    --src_left;
    if (dst_left > 0) {
      *dst++ = '?';
      --dst_left;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dst_left);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp1251FromUtf8(std::string_view utf8) { return Convert(utf8, "WINDOWS-1251", "UTF-8"); }

std::string Utf8FromCp1251(std::string_view cp1251) { return Convert(cp1251, "UTF-8", "WINDOWS-1251"); }

bool IsValidUtf8(std::string_view bytes) {
  // Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b < 0x80) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

std::string Utf8FromFileName(std::string_view name) {
  return IsValidUtf8(name) ? std::string(name) : Utf8FromCp1251(name);
}

std::string_view LeadingCharacters(std::string_view name, std::size_t count) {
  if (!IsValidUtf8(name)) return name.substr(0, count);
  size_t end = 0;
  for (size_t n = 0; n < count && end < name.size(); ++n) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  return name.substr(0, end);
}

}  // namespace glimmora
