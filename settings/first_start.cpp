/*
 * Picks the first-start language from the desktop locale and records it once in the settings file
 * and in ProcessState.
 */
#include "settings/first_start.h"

#include <cstdlib>
#include <mutex>

#include "core/process_state.h"
#include "settings/preference_store.h"
#include "settings/setting_keys.h"

namespace glimmora {
namespace {

constexpr std::string_view kFirstStartKey = "FirstStart";

struct LocaleLanguage {
  std::string_view code;
  const char* language;
};

constexpr LocaleLanguage kLanguages[] = {{"de", "Deutsch"}, {"uk", "Ukrainian"}, {"ru", "Russian"}, {"be", "Russian"}};

}  // namespace

std::string LanguageForLocale(std::string_view locale) {
  // The code ends at the first '_', '.' or '@'; when there is none, npos keeps the whole string,
  // so "de_AT.UTF-8" gives "de", while "C" or an empty locale gives English.
  const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
  for (const LocaleLanguage& entry : kLanguages) {
    if (code == entry.code) return entry.language;
  }
  return "English";
}

std::string DesktopLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string is skipped, so an empty LC_ALL leaves the choice to
    // LC_MESSAGES or LANG.
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool TakeFirstStart(ProcessState& state, std::string_view locale) {
  PreferenceFile file(kSettingsFile);
  // A settings file that cannot be opened, or a FirstStart of 0, leaves both the file and
  // LanguageName untouched.
  if (!file.Opened() || ReadNumber(file, kFirstStartKey) == 0) return false;
  std::string language = LanguageForLocale(locale);
  file.WriteText("Language", language);
  WriteNumber(file, kFirstStartKey, 0);
  // language is moved only after WriteText has used it, and the file is written before namesMutex
  // is taken.
  std::lock_guard lock(state.namesMutex);
  state.LanguageName = std::move(language);
  return true;
}

}  // namespace glimmora
