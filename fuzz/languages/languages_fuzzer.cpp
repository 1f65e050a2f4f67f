// Language files of any content: applying one never fails, keeps every list's items and
// selection, and leaves every held text readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "fuzz/scratch_file.h"
#include "settings/language.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimmora;
  const std::string& file = fuzz::WriteScratchFile(".lng", std::string_view(reinterpret_cast<const char*>(data), size));
  // The store as start-up leaves it before the language is applied.
  ControlStore store;
  for (int i = 0; i < 6; ++i) store.AddItem(ModeCombo, "");
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    store.AddItem(PinComboId(pin), "");
    for (int n = 1; n <= 18; ++n) store.AddItem(PinComboId(pin), std::to_string(n));
  }
  store.SetState(ModeCombo, 3);
  store.SetState(PinComboId(2), 7);
  LanguageTexts texts;
  ApplyLanguage(store, texts, file);
  Check(store.ItemCount(ModeCombo) == 6 && store.State(ModeCombo) == 3);
  Check(store.ItemCount(PinComboId(2)) == 19 && store.State(PinComboId(2)) == 7);
  Check(store.ItemText(PinComboId(2), 7) == "7");
  for (const LanguageKey& key : LanguageKeys()) texts.Text(key.key);
  return 0;
}
