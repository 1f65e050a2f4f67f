// Qt's own dialogs (colour, file, message boxes) in the language of the interface: Qt's
// qtbase translation of the language's locale is installed, and replaced when the language
// changes. Languages are known by their file names; the built-in texts are Russian.
//
// Thread: main (GUI) thread only.
#pragma once

#include <QTranslator>
#include <string_view>

namespace glimmora {

// The locale of a language name ("English" gives "en", "" the built-in language's "ru");
// "en" for a name not known, which leaves Qt's own English texts.
const char* QtLocaleOfLanguage(std::string_view languageName);

class QtTranslation {
 public:
  // Installs the built-in language's translation.
  QtTranslation();
  ~QtTranslation();
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;

  // Installs the translation of the language (replacing the one in force); for a language
  // that Qt has no translation of, Qt's English texts. False when none was installed.
  bool Use(std::string_view languageName);

 private:
  QTranslator translator_;
  bool installed_ = false;
};

}  // namespace glimmora
