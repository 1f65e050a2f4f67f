/*
 * Builds the four information windows from the kWindows table. Each gets a picture, an RTF text
 * viewer (all but the LPT scheme window) and an OK button, at fixed pixel positions. InfoWindows
 * owns at most one window per id in windows_. It keeps the titles that SetTitle may change for
 * later openings. OK clicks and close requests go to the event sink instead of closing anything.
 * Close hides a window and defers its deletion.
 */
#include "ui/info_windows.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QWidget>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/language_keys.h"
#include "ui/event.h"
#include "ui/rtf_reader.h"
#include "ui/tray_icon.h"

namespace glimmora {

namespace {

constexpr const char* kInfoPictureResource = ":/info_picture.jpg";
constexpr const char* kLptSchemeResource = ":/lpt_scheme.jpg";
constexpr int kInfoPictureWidth = 160;
constexpr int kInfoPictureHeight = 305;
constexpr int kLptSchemeWidth = 320;
constexpr int kLptSchemeHeight = 602;
constexpr size_t kLanguagePrefixLength = 7;

// One row per window: object name, language key of its title, built-in title used until SetTitle
// replaces it, RTF suffix (null when there is no text) and its control ids.
struct InfoWindowRow {
  const char* name;
  const char* titleKey;
  const char* title;  // built-in, UTF-8
  const char* suffix;
  int pictureId, viewerId, okId;
};

// Indexed by window id 1..4.
constexpr InfoWindowRow kWindows[] = {
    {},
    {"AuthorsWindow", kTextAuthorsTitle, "Авторы", "_avtori.rtf", AuthorsPicture, AuthorsViewer, AuthorsOkButton},
    {"HelpWindow", kTextSettingsTitle, "Настройки", "_spravka.rtf", HelpPicture, HelpViewer, HelpOkButton},
    {"HistoryWindow", kTextHistoryTitle, "История", "_histori.rtf", HistoryPicture, HistoryViewer, HistoryOkButton},
    {"LptSchemeWindow", kTextLptSchemeTitle, "Схема LPT-светомузыки", nullptr, LptSchemePicture, 0, LptSchemeOkButton},
};

bool ValidId(int windowId) { return windowId >= AuthorsWindowId && windowId <= LptSchemeWindowId; }

// A top-level window whose close requests go to the event loop instead of closing it.
class InfoWindow : public QWidget {
 public:
  InfoWindow(int id, std::function<void(const Event&)> sink)
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), id_(id), sink_(std::move(sink)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the window on screen; only InfoWindows::Close removes it.
    event->ignore();
    sink_(Event{EventKind::CloseRequested, id_, 0, 0});
  }

 private:
  int id_;
  std::function<void(const Event&)> sink_;
};

// The built-in picture, or a plain stand-in of the same size when it is missing.
QPixmap Picture(const char* resource, int width, int height) {
  QPixmap pixmap;
  // A failed or absent load falls through to a drawn picture of the given width and height, so the
  // label's geometry stays as laid out.
  if (QFile::exists(resource) && pixmap.load(resource)) return pixmap;
  pixmap = QPixmap(width, height);
  pixmap.fill(QColor(40, 40, 60));
  QPainter painter(&pixmap);
  painter.setPen(QColor(220, 220, 220));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, "Glimmora");
  return pixmap;
}

void Centre(QWidget& window, int width, int height) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // Width and height are client sizes, centred in the primary screen's full geometry. For example,
  // a 1920 x 1080 screen and a 500 x 347 window give (710, 366).
  window.move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
}

}  // namespace

std::string InfoTextFileName(int windowId, std::string_view languageText) {
  // Window 4 has a null suffix, so it gives an empty name, as invalid ids do.
  if (!ValidId(windowId) || !kWindows[windowId].suffix) return {};
  return std::string(LeadingCharacters(languageText, kLanguagePrefixLength)) + kWindows[windowId].suffix;
}

InfoWindows::InfoWindows(std::function<void(const Event&)> sink) : sink_(std::move(sink)) {
  // Index 0 keeps an empty title; only ids 1..4 are used.
  for (int id = AuthorsWindowId; id <= LptSchemeWindowId; ++id) titles_[id] = QString::fromUtf8(kWindows[id].title);
}

InfoWindows::~InfoWindows() = default;

void InfoWindows::SetTitle(std::string_view key, std::string_view text) {
  for (int id = AuthorsWindowId; id <= LptSchemeWindowId; ++id) {
    if (key == kWindows[id].titleKey) titles_[id] = QString::fromUtf8(Utf8FromCp1251(text));
  }
}

void InfoWindows::Open(int windowId, std::string_view languageText) {
  if (!ValidId(windowId)) return;
  // Closing first keeps one window per id; the old one is only deleted later, so both exist
  // briefly.
  Close(windowId);
  const InfoWindowRow& row = kWindows[windowId];
  const bool scheme = windowId == LptSchemeWindowId;
  const int width = scheme ? kLptSchemeWindowWidth : kInfoWindowWidth;
  const int height = scheme ? kLptSchemeWindowHeight : kInfoWindowHeight;

  auto window = std::make_unique<InfoWindow>(windowId, sink_);
  window->setObjectName(row.name);
  window->setWindowTitle(titles_[windowId]);
  window->setWindowIcon(ProgramIcon());
  window->setFixedSize(width, height);

  auto* picture = new QLabel(window.get());
  picture->setObjectName(scheme ? "LptSchemePicture" : "InfoPicture");
  picture->setProperty("controlId", row.pictureId);
  picture->setPixmap(scheme ? Picture(kLptSchemeResource, kLptSchemeWidth, kLptSchemeHeight)
                            : Picture(kInfoPictureResource, kInfoPictureWidth, kInfoPictureHeight));
  // The label takes the pixmap's own size, placed 6 pixels in from the top-left corner.
  picture->setGeometry(6, 6, picture->pixmap().width(), picture->pixmap().height());

  if (!scheme) {
    auto* viewer = new QTextBrowser(window.get());
    viewer->setObjectName("Viewer");
    viewer->setProperty("controlId", row.viewerId);
    viewer->setGeometry(172, 6, 322, 335);
    viewer->setReadOnly(true);
    // Links in the RTF text are shown but not followed on click.
    viewer->setOpenLinks(false);
    viewer->setLineWrapMode(QTextEdit::WidgetWidth);
    // The language text is a file name's bytes; the text file is named with the same bytes.
    const std::string bytes = ReadRtfFile(InfoTextFileName(windowId, languageText));
    FillTextDocument(ReadRtf(bytes), *viewer->document());
    // The viewer's own cursor moved along with the inserted text; the window opens at the
    // beginning of the text, not scrolled to its end.
    viewer->moveCursor(QTextCursor::Start);
  }

  auto* ok = new QPushButton("OK", window.get());
  ok->setObjectName("OkButton");
  ok->setProperty("controlId", row.okId);
  // The button sits under the picture: at x 46 in the 500-wide text windows and at x 246 in the
  // 332-wide scheme window.
  ok->setGeometry(scheme ? 246 : 46, scheme ? 614 : 317, 80, 24);
  // The lambda copies the sink and the OK id, so it refers to nothing in this InfoWindows. The
  // event carries window 0 and the button's control id.
  QObject::connect(ok, &QPushButton::clicked, [sink = sink_, id = row.okId] {
    sink(Event{EventKind::Control, 0, id, 0});
  });

  Centre(*window, width, height);
  window->show();
  window->raise();
  window->activateWindow();
  // windows_ now owns the window, and its label, viewer and button are Qt children deleted with
  // it.
  windows_[windowId] = std::move(window);
}

void InfoWindows::Close(int windowId) {
  if (!ValidId(windowId) || !windows_[windowId]) return;
  // The close may come from the window's own button: delete it once that signal is done.
  windows_[windowId]->hide();
  // release gives up ownership before deleteLater. This way the unique_ptr never deletes the
  // window while the OK button's clicked signal, which may have called this, is still running.
  windows_[windowId].release()->deleteLater();
}

QWidget* InfoWindows::Window(int windowId) const { return ValidId(windowId) ? windows_[windowId].get() : nullptr; }

}  // namespace glimmora
