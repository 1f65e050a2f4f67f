/*
 * Converts Windows-1251 captions, titles and file-type lists to QString and runs Qt's modal file,
 * colour and message dialogs. Each hands back a plain value: a path in file-system bytes, a packed
 * colour integer, or nothing when cancelled. QtNameFilters builds the filter string the file
 * dialog takes.
 */
#include "ui/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "core/codepage.h"

namespace glimmora {

QString QtNameFilters(std::string_view fileTypes) {
  const QStringList parts = QString::fromUtf8(Utf8FromCp1251(fileTypes)).split(QLatin1Char('|'));
  QStringList filters;
  // Steps over description/pattern pairs, and a trailing description without a pattern gets an
  // empty pattern list. Example: "Effects|*.eff;*.txt" splits into "Effects" and "*.eff;*.txt",
  // which gives "Effects (*.eff *.txt)".
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // simplified collapses the runs of spaces that "; " separators leave, so "*.a; *.b" becomes
    // "*.a *.b".
    patterns = patterns.simplified();
    if (description.isEmpty() && patterns.isEmpty()) continue;
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (description.endsWith(suffix)) {
      filters << description;
    } else if (description.isEmpty()) {
      filters << suffix;
    } else {
      filters << description + QLatin1Char(' ') + suffix;
    }
  }
  // Qt separates name filters with ";;".
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> ChooseFile(QWidget* parent, std::string_view title, std::string_view fileTypes) {
  const QString path = QFileDialog::getOpenFileName(parent, QString::fromUtf8(Utf8FromCp1251(title)),
                                                    QDir::currentPath(), QtNameFilters(fileTypes));
  if (path.isEmpty()) return std::nullopt;
  // encodeName turns the UTF-16 path back into the local 8-bit file-name encoding.
  return QFile::encodeName(path).toStdString();
}

int ChooseColourValue(QWidget* parent, std::uint32_t initial) {
  // initial holds red in the low byte, green in the next and blue in the third. For example,
  // 0x00FF8000 gives red 0, green 128 and blue 255.
  const QColor start(static_cast<int>(initial & 0xff), static_cast<int>((initial >> 8) & 0xff),
                     static_cast<int>((initial >> 16) & 0xff));
  const QColor colour = QColorDialog::getColor(start, parent);
  // An invalid colour is what the dialog returns on cancel.
  if (!colour.isValid()) return -1;
  return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

void ShowWarning(QWidget* parent, std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(Utf8FromCp1251(caption)),
                  QString::fromUtf8(Utf8FromCp1251(text)), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace glimmora
