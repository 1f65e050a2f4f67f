/*
 * Shows the caption and text that MissingLibraryMessage builds for the named library file, in a
 * modal warning box with one OK button, after converting both with Utf8FromCp1251.
 */
#include "app/missing_library_message.h"

#include <QMessageBox>
#include <QString>

#include "core/codepage.h"

namespace glimmora {

void ShowMissingLibraryMessage(const LanguageTexts& texts, const char* libraryFileName) {
  const MissingLibraryText message = MissingLibraryMessage(texts, libraryFileName);
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(Utf8FromCp1251(message.caption)),
                  QString::fromStdString(Utf8FromCp1251(message.text)), QMessageBox::Ok);
  // With plain text, characters in the file name or the language texts are not read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace glimmora
