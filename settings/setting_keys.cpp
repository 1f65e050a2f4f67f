/*
 * Reads and writes setting numbers as text through a PreferenceFile and builds numbered keys.
 * Every number passes through NumberToText or TextToNumber, so both directions share one text
 * form.
 */
#include "settings/setting_keys.h"

#include "core/number_text.h"
#include "settings/preference_store.h"

namespace glimmora {

std::int32_t ReadNumber(const PreferenceFile& file, std::string_view key) {
  return LowWord(TextToNumber(file.ReadText(key, kNoText)));
}

void WriteNumber(PreferenceFile& file, std::string_view key, std::int64_t value) {
  file.WriteText(key, NumberToText(value));
}

std::string NumberedKey(std::string_view prefix, int number) { return std::string(prefix) + NumberToText(number); }

}  // namespace glimmora
