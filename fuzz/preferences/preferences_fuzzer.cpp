// Preference files of any content: parsing, writing back and parsing again gives the same
// entries; a key written into a group reads back, before and after a write-back; the store
// reads keys and numbers from the file on disk without writing it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "fuzz/scratch_file.h"
#include "settings/preference_document.h"
#include "settings/preference_store.h"

namespace {

using glimmora::PreferenceDocument;
using glimmora::PreferenceEntry;

void Check(bool condition) {
  if (!condition) std::abort();
}

// A value that survives a write-back unchanged: no line ends, no leading blanks.
std::string CleanValue(std::string_view bytes) {
  std::string value;
  for (const char c : bytes.substr(0, 16)) {
    if (c == '\r' || c == '\n' || ((c == ' ' || c == '\t') && value.empty())) continue;
    value += c;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PreferenceDocument doc = PreferenceDocument::Parse(bytes);
  const PreferenceDocument again = PreferenceDocument::Parse(doc.Serialize());
  Check(again.Entries() == doc.Entries());
  Check(again.Utf8() == doc.Utf8());
  for (const PreferenceEntry& entry : doc.Entries()) {
    glimmora::DecimalPrefix(entry.value);
    glimmora::TextToNumber(entry.value);
  }

  const std::string value = CleanValue(bytes);
  const std::string group = "Fuzz";
  doc.SelectGroup(group);
  doc.Write("Key", value);
  Check(doc.Find("Key") == value);
  PreferenceDocument written = PreferenceDocument::Parse(doc.Serialize());
  written.SelectGroup(group);
  Check(written.Find("key") == value);

  glimmora::PreferenceFile file(glimmora::fuzz::WriteScratchFile(".dat", bytes));
  if (file.Opened()) {
    file.SelectGroup("");
    for (const PreferenceEntry& entry : doc.Entries()) {
      if (entry.kind != PreferenceEntry::Kind::Key) continue;
      file.ReadText(entry.key, "");
      file.ReadInteger(entry.key, 0);
    }
  }
  return 0;
}
