#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

namespace glimmora {
namespace {

struct LanguageLocale {
  std::string_view name;
  const char* locale;
};

// The built-in language, the shipped ones, and a few other names of them; a language file
// named in its own language is matched by its UTF-8 name.
constexpr LanguageLocale kLocales[] = {
    {"", "ru"},          {"English", "en"},    {"Deutsch", "de"}, {"German", "de"},
    {"Ukrainian", "uk"}, {"Українська", "uk"}, {"Russian", "ru"}, {"Русский", "ru"},
};

}  // namespace

const char* QtLocaleOfLanguage(std::string_view languageName) {
  for (const LanguageLocale& entry : kLocales) {
    if (entry.name == languageName) return entry.locale;
  }
  return "en";
}

QtTranslation::QtTranslation() { Use(""); }

QtTranslation::~QtTranslation() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}

bool QtTranslation::Use(std::string_view languageName) {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
  installed_ = false;
  const QString locale = QString::fromLatin1(QtLocaleOfLanguage(languageName));
  if (locale == QLatin1String("en")) return false;
  if (!translator_.load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  installed_ = QCoreApplication::installTranslator(&translator_);
  return installed_;
}

}  // namespace glimmora
