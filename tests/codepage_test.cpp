// File-system names: shown as UTF-8 when they are valid UTF-8, as Windows-1251 otherwise, and
// cut after a number of characters without splitting one.
#include "core/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace glimmora {
namespace {

TEST(FileNameText, ValidUtf8ShowsAsItselfAnythingElseAsWindows1251) {
  struct {
    const char* bytes;
    bool utf8;
    const char* shown;     // UTF-8
    const char* leading3;  // the first three characters, as bytes
  } const cases[] = {
      {"", true, "", ""},
      {"Party", true, "Party", "Par"},
      {"\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB7", true, "Праз", "\xD0\x9F\xD1\x80\xD0\xB0"},  // Праз in UTF-8
      {"\xCF\xF0\xE0\xE7", false, "Праз", "\xCF\xF0\xE0"},                             // Праз in Windows-1251
      {"\xD0", false, "Р", "\xD0"},                                                    // cut sequence
      {"\xC0\xAF", false, "А\xD0\x87", "\xC0\xAF"},                                    // overlong "/"
      {"\xED\xA0\x80", false, "н\xC2\xA0Ђ", "\xED\xA0\x80"},                           // a surrogate
      {"a\xF0\x9F\x8E\xB5z", true, "a\xF0\x9F\x8E\xB5z", "a\xF0\x9F\x8E\xB5z"},        // a four-byte character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
    EXPECT_EQ(Utf8FromFileName(c.bytes), c.shown);
    EXPECT_EQ(LeadingCharacters(c.bytes, 3), c.leading3);
  }
}

}  // namespace
}  // namespace glimmora
