// File-type lists of the open-file dialog in the "description|pattern" form as Qt's name
// filters, and Qt's own dialog texts in the language in force.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/codepage.h"
#include "ui/qt_translation.h"

namespace glimmora {
namespace {

TEST(QtNameFilters, PairsBecomeFiltersWithTheirPatterns) {
  struct Case {
    const char* fileTypes;  // UTF-8 here; the dialog gets Windows-1251
    const char* filters;
  };
  const Case cases[] = {
      {"Файлы эффектов (*.sdu)|*.sdu", "Файлы эффектов (*.sdu)"},
      {"Effect files|*.sdu", "Effect files (*.sdu)"},
      {"Effects|*.sdu;*.txt|All files|*.*", "Effects (*.sdu *.txt);;All files (*.*)"},
      {"Effects (old)|*.sdu||", "Effects (old) (*.sdu)"},
      {"Effects", "Effects (*)"},
      {"|*.sdu", "(*.sdu)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QtNameFilters(Cp1251FromUtf8(c.fileTypes)).toStdString(), c.filters) << c.fileTypes;
  }
}

// Qt's dialogs speak the language chosen, Russian with none, and change with it.
TEST(QtTranslation, DialogTextsFollowTheLanguage) {
  static int argc = 1;
  static char name[] = "dialogs_test";
  static char* argv[] = {name, nullptr};
  const QCoreApplication app(argc, argv);
  struct {
    const char* language;
    const char* locale;
    const char* cancel;  // Qt's "Cancel" button
    const char* colour;  // the colour dialog's title
  } const cases[] = {
      {"", "ru", "Отмена", "Выбор цвета"},         {"Deutsch", "de", "Abbrechen", "Farbauswahl"},
      {"English", "en", "Cancel", "Select Color"}, {"Ukrainian", "uk", "Скасувати", "Оберіть колір"},
      {"Klingon", "en", "Cancel", "Select Color"},
  };
  QtTranslation translation;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_STREQ(QtLocaleOfLanguage(c.language), c.locale);
    translation.Use(c.language);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel);
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "Select Color").toStdString(), c.colour);
  }
}

}  // namespace
}  // namespace glimmora
