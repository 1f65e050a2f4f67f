/*
 * Builds the tray menu from two constant tables of language key, item id and built-in text, and
 * turns icon activations and chosen items into Events for one sink. Each item action carries its
 * key as object name, so SetText can find it, and its id as data, so FollowCheck can find it.
 * TrayIcon owns a TrayMenu whose callback wraps item ids into MenuItem events. It also keeps the
 * tooltip parts and rebuilds the whole tooltip when one of them changes.
 */
#include "ui/tray_icon.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "core/codepage.h"
#include "core/language_keys.h"
#include "ui/event.h"

namespace glimmora {

namespace {

constexpr const char* kIconResource = ":/glimmora_icon.png";
constexpr int kIconSize = 32;

struct MenuItemRow {
  const char* key;
  int id;            // 0: the sub-menu
  const char* text;  // the key's built-in text
};

// Because the tables are constexpr, each built-in text is looked up at compile time.
constexpr MenuItemRow Item(const char* key, int id) { return {key, id, BuiltInTextUtf8(key)}; }

// The table order is the menu order; the id 0 row becomes the help sub-menu holding kHelpItems.
constexpr MenuItemRow kTopItems[] = {
    Item(kTextRestore, MenuRestore),        Item(kTextMinimise, MenuHide), Item(kTextHelpMenu, 0),
    Item(kTextBeatEffects, MenuEffectBeat), Item(kTextAbout, MenuAbout),   Item(kTextExit, MenuExit),
};
constexpr MenuItemRow kHelpItems[] = {
    Item(kTextSettings, MenuHelp),
    Item(kTextLptScheme, MenuLptScheme),
    Item(kTextHistory, MenuHistory),
};

// A stand-in drawn when the resources hold no icon: a dark disc with three coloured lights.
QPixmap DrawnIcon() {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(30, 30, 48));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(1, 1, 30, 30);
  const QColor lights[] = {QColor(255, 60, 60), QColor(60, 230, 60), QColor(70, 120, 255)};
  // The lights sit 8 pixels apart at x = 5, 13 and 21, each 7 pixels wide, across the middle of
  // the 30-pixel disc.
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(lights[i]);
    painter.drawEllipse(5 + i * 8, 12, 7, 7);
  }
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  if (QFile::exists(kIconResource)) return QIcon(kIconResource);
  return QIcon(DrawnIcon());
}

TrayMenu::TrayMenu(std::function<void(int)> chosen) : menu_(std::make_unique<QMenu>()) {
  const auto add = [&chosen](QMenu& menu, const MenuItemRow& item) {
    QAction* action = menu.addAction(QString::fromUtf8(item.text));
    action->setObjectName(item.key);
    action->setData(item.id);
    // Each lambda keeps its own copy of chosen, since the constructor's parameter, captured by
    // reference in add, ends with the constructor.
    QObject::connect(action, &QAction::triggered, [chosen, id = item.id] { chosen(id); });
  };
  for (const MenuItemRow& item : kTopItems) {
    // The sound source sub-menu follows the help sub-menu.
    if (item.id == MenuEffectBeat) sound_ = std::make_unique<SoundSourceMenu>(*menu_->addMenu(QString()));
    // The separator goes in before the exit item, so exit stands apart at the bottom.
    if (item.id == MenuExit) menu_->addSeparator();
    if (item.id == 0) {
      help_ = menu_->addMenu(QString::fromUtf8(item.text));
      help_->menuAction()->setObjectName(item.key);
      for (const MenuItemRow& sub : kHelpItems) add(*help_, sub);
    } else {
      add(*menu_, item);
    }
  }
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::SetText(std::string_view key, std::string_view text) {
  const QString name = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
  // The search also covers sub-menus, since they are children of menu_.
  for (QAction* action : menu_->findChildren<QAction*>(name)) action->setText(QString::fromUtf8(Utf8FromCp1251(text)));
  if (help_ && help_->menuAction()->objectName() == name) help_->setTitle(QString::fromUtf8(Utf8FromCp1251(text)));
  // Every key is passed on; the sound source menu ignores keys that are not its own.
  sound_->SetText(key, text);
}

void TrayMenu::FollowCheck(int itemId, std::function<bool()> isOn) {
  // Only the top-level items are searched.
  for (QAction* action : menu_->actions()) {
    if (action->data().toInt() != itemId) continue;
    action->setCheckable(true);
    action->setChecked(isOn());
    // Each call adds another refresh connection; the action is the context, so it goes away with
    // the action.
    QObject::connect(menu_.get(), &QMenu::aboutToShow, action, [action, isOn] { action->setChecked(isOn()); });
  }
}

void TrayMenu::Popup() { menu_->popup(QCursor::pos() - QPoint(1, 1)); }

TrayIcon::TrayIcon(std::function<void(const Event&)> sink, QObject* parent)
    : QObject(parent),
      sink_(std::move(sink)),
      menu_([this](int id) {
        // The lambda only uses sink_ when an item is chosen, after construction has finished.
        sink_(Event{EventKind::MenuItem, 0, id, 0});
      }),
      icon_(std::make_unique<QSystemTrayIcon>(ProgramIcon())) {
  icon_->setToolTip("Glimmora");
  connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger:
        sink_(Event{EventKind::TrayIcon, 0, 0, TrayLeftPress});
        return;
      case QSystemTrayIcon::Context:
        sink_(Event{EventKind::TrayIcon, 0, 0, TrayRightPress});
        return;
      case QSystemTrayIcon::DoubleClick:
        sink_(Event{EventKind::TrayIcon, 0, 0, TrayLeftDoubleClick});
        return;
      // Other reasons, such as a middle click, produce no event.
      default:
        return;
    }
  });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Show() { icon_->show(); }

void TrayIcon::SetTooltipPart(TooltipPart part, std::string_view text) {
  std::string& held = tooltipParts_[static_cast<std::size_t>(part)];
  // An unchanged part returns early, so the tooltip is not set again.
  if (held == text) return;
  held = text;
  QString tooltip = QStringLiteral("Glimmora");
  // Parts follow the TooltipPart order and empty ones are skipped: Outputs "USB, DMX" with Tempo
  // empty gives "Glimmora · USB, DMX".
  for (const std::string& shown : tooltipParts_) {
    if (!shown.empty()) tooltip += QStringLiteral(" \u00B7 ") + QString::fromUtf8(Utf8FromCp1251(shown));
  }
  icon_->setToolTip(tooltip);
}

void TrayIcon::ShowBalloon(std::string_view text) {
  icon_->showMessage(QStringLiteral("Glimmora"), QString::fromUtf8(Utf8FromCp1251(text)), ProgramIcon(),
                     kBalloonMilliseconds);
}

}  // namespace glimmora
