// Interface texts by language key, with their built-in Russian texts, the texts held in
// memory for later use (tray menu, dialog and window titles, messages), and ApplyLanguage,
// which reads a language file's "MainWin" group and puts its texts in force.
//
// Every key is a row of one table (core/language_keys.h): keys added to it later are read,
// held and defaulted like the others, so language files that lack them keep working.
//
// Thread: ApplyLanguage on the main thread only. LanguageTexts may be read from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/language_keys.h"

namespace glimmora {

class ControlStore;

// The built-in text of a language key, Windows-1251; empty for an unknown key.
std::string BuiltInText(std::string_view key);

// The texts in force that are not held by a control of the main window: the tray menu's
// (ac..ac7), the twelve stored texts (ac8..ac13, ac51..ac54, ac56, ac57) and the sound
// source sub-menu's (ac58..ac60). Built-in texts until the first ApplyLanguage.
class LanguageTexts {
 public:
  LanguageTexts();

  // Windows-1251 text of the key; empty for a key that is not held here.
  std::string Text(std::string_view key) const;
  void SetText(std::string_view key, std::string text);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> texts_;  // guarded by mutex_
};

// The missing-library message: caption "ac11"; text "ac12", CR LF, "ac13", a space and the
// library's file name. Windows-1251.
struct MissingLibraryText {
  std::string caption;
  std::string text;
};
MissingLibraryText MissingLibraryMessage(const LanguageTexts& texts, std::string_view libraryFileName);

// Applies the language file `fileName` (".lng" with no language selected), opened by that
// bare name: the texts of its group "MainWin" (found ignoring case), each trimmed of spaces
// and tabs; a missing file, group or key gives the built-in text, an empty value an empty
// text. Held texts go into `texts`; tooltips, button texts, ModeCombo items and item 0 of
// every PinCombo into the store; threshold bar tooltips become "<band label> <ac8>". The
// selections of the lists are noted first and set back last; item texts are replaced in
// place, so no list loses its selection in between.
void ApplyLanguage(ControlStore& store, LanguageTexts& texts, const std::string& fileName);

}  // namespace glimmora
