/*
 * Builds the main window's controls from the MainWindowControls table at fixed pixel geometry and
 * keeps them in step with the ControlStore. A user action writes the new state into the store and
 * becomes a Control event through Send. Store changes reach the window through the store's change
 * notifier, which queues ApplyStoreChanges so that TakeChanges and Mirror run on the GUI thread.
 * Mirror blocks each widget's signals while it sets it. The window also reports minimising, moves
 * and close requests, and remembers its own placement move so that it is not reported as the
 * user's.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QString>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "ui/band_image_widget.h"
#include "ui/list_box_widget.h"
#include "ui/screen_placement.h"
#include "ui/tray_icon.h"

namespace glimmora {
namespace {

constexpr int kFontPixelSize = 11;
constexpr int kSmallestFontPixelSize = 8;
constexpr int kMinimumThumbPixels = 8;

// The desktop style's thumbs are long (about 26 pixels); on an 80-pixel threshold bar with 40
// positions that hides where the thumb stands, so the bars get the short thumb of the
// original controls. One instance for the process: widgets keep a pointer to their style.
class ShortThumbStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    // Only the thumb's minimum length is changed; every other metric comes from the desktop style.
    if (metric == PM_ScrollBarSliderMin) return kMinimumThumbPixels;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

QStyle* ScrollBarStyle() {
  // Created on first use and never deleted, since every bar keeps a pointer to it.
  static QStyle* style = new ShortThumbStyle;
  return style;
}

// fromStdString reads UTF-8, hence the conversion from the store's Windows-1251 text first.
QString FromStore(const std::string& cp1251) { return QString::fromStdString(Utf8FromCp1251(cp1251)); }

QColor ColourOf(std::uint32_t colour) {
  // Store colours hold red in the low byte, green in the next, blue in the third; 0x0000FF is pure
  // red.
  return QColor(static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
                static_cast<int>((colour >> 16) & 0xff));
}

// A label shows its text in the window's font, or in a smaller one (down to
// kSmallestFontPixelSize) when that is what it takes to fit the label; a label reaching past
// the expanded window's right edge has room only up to that edge.
void FitLabelText(QLabel& label, const QString& text, const QFont& windowFont) {
  // The room is the label's content width, cut at the expanded window's right edge. For example, a
  // label at x 450 with 200 pixels of contents has 150 pixels of room when the expanded width is
  // 600.
  const int room = std::min(label.contentsRect().width(), kClientWidthExpanded - label.x());
  QFont font = windowFont;
  // Tries 11, 10, 9 and 8 pixels in turn. If even 8 is too wide, the loop ends with the font still
  // at 8 and the text overflows.
  for (int size = kFontPixelSize; size >= kSmallestFontPixelSize; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
  }
  label.setFont(font);
  label.setText(text);
}

const char* IconOf(int id) {
  // Image buttons whose id has no case here get no icon.
  switch (id) {
    case 80:
      return ":/autostart_add.png";
    case 81:
      return ":/autostart_remove.png";
    case 82:
      return ":/load_effects.png";
    default:
      return nullptr;
  }
}

}  // namespace

MainWindow::MainWindow(ControlStore& store, EventSink sink)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      store_(store),
      sink_(std::move(sink)) {
  setWindowTitle(QStringLiteral("Glimmora"));
  setWindowIcon(ProgramIcon());
  // The window starts at its collapsed width; SetClientSize changes the size later.
  setFixedSize(kClientWidthCollapsed, kClientHeight);
  // The layout is in fixed pixels made for a GUI font 11 pixels high; larger desktop fonts
  // would not fit the 57-pixel buttons and 22-pixel pin labels.
  QFont small = font();
  small.setPixelSize(kFontPixelSize);
  setFont(small);
  Build();
  // Each control is filled from the store once. TakeChanges then drops the pending change list
  // that these values already cover, so ApplyStoreChanges does not apply them again.
  for (const ControlRow& row : MainWindowControls()) Mirror(row.id);
  store_.TakeChanges();
  FollowStore();
}

void MainWindow::FollowStore() {
  // Queued by name: the call Qt queues is made and taken inside Qt, under its own lock.
  store_.SetChangeNotifier([this] { QMetaObject::invokeMethod(this, "ApplyStoreChanges", Qt::QueuedConnection); });
}

void MainWindow::showEvent(QShowEvent* event) {
  // Hide clears the notifier, so each show renews it and catches up on the changes made while
  // hidden.
  FollowStore();
  ApplyStoreChanges();
  QWidget::showEvent(event);
}

// Clearing the notifier stops the store from calling into this window after it is gone.
MainWindow::~MainWindow() { store_.SetChangeNotifier(nullptr); }

void MainWindow::Build() {
  for (const ControlRow& row : MainWindowControls()) {
    const int id = row.id;
    QWidget* widget = nullptr;
    switch (row.kind) {
      case ControlKind::VerticalScrollBar:
      case ControlKind::HorizontalScrollBar: {
        auto* bar = new QScrollBar(row.kind == ControlKind::VerticalScrollBar ? Qt::Vertical : Qt::Horizontal, this);
        bar->setRange(row.min, row.max);
        // Rows without a page step get a step of 1.
        bar->setPageStep(row.page > 0 ? row.page : 1);
        bar->setStyle(ScrollBarStyle());
        // Every scroll action of the user (arrow, page, thumb, wheel, key) is an event, also
        // one at the end of the range; the position it reports is already the new one.
        connect(bar, &QScrollBar::actionTriggered, this, [this, id, bar] {
          store_.SetState(id, bar->sliderPosition());
          Send(EventKind::Control, id, 0);
        });
        widget = bar;
        break;
      }
      case ControlKind::TrackBar: {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(row.min, row.max);
        slider->setPageStep(row.page > 0 ? row.page : 1);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
        // The track bar is read when needed; it sends no events.
        connect(slider, &QSlider::actionTriggered, this,
                [this, id, slider] { store_.SetState(id, slider->sliderPosition()); });
        widget = slider;
        break;
      }
      case ControlKind::DropDownList: {
        // The chosen index reaches the store before the list's queued report, so the event loop
        // reads the new selection when the event arrives.
        widget = new ListBoxWidget([this, id](int index) { store_.SetState(id, index); },
                                   [this, id](int type) { Send(EventKind::Control, id, type); }, this);
        break;
      }
      case ControlKind::ToggleButton:
      case ControlKind::PushButton: {
        auto* button = new QPushButton(this);
        const bool toggle = row.kind == ControlKind::ToggleButton;
        button->setCheckable(toggle);
        connect(button, &QPushButton::clicked, this, [this, id, toggle](bool checked) {
          // Only toggle buttons keep a state; clicked carries the new checked state.
          if (toggle) store_.SetState(id, checked ? 1 : 0);
          Send(EventKind::Control, id, 0);
        });
        widget = button;
        break;
      }
      case ControlKind::ImageButton: {
        auto* button = new QToolButton(this);
        if (const char* icon = IconOf(id)) button->setIcon(QIcon(QString::fromLatin1(icon)));
        // The icon fills the button less 2 pixels on each side; a 24 x 24 button gets a 20 x 20
        // icon.
        button->setIconSize(QSize(row.w - 4, row.h - 4));
        connect(button, &QToolButton::clicked, this, [this, id] { Send(EventKind::Control, id, 0); });
        widget = button;
        break;
      }
      case ControlKind::TextLabel: {
        auto* label = new QLabel(this);
        label->setAlignment(row.alignment == Alignment::Centre ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        if (row.sunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = label;
        break;
      }
      case ControlKind::ImageControl: {
        // The channel is the id's offset from BandImageId(1) plus one, so BandImageId(1) is
        // channel 1.
        const int channel = id - BandImageId(1) + 1;
        widget = new BandImageWidget(
            store_, channel, [this, id](int type) { Send(EventKind::Control, id, type); }, this);
        break;
      }
    }
    widget->setObjectName(QString::fromLatin1(row.name));
    widget->setGeometry(row.x, row.y, row.w, row.h);
    // The fixed height keeps the closed part at the table's height, whatever height the style
    // would prefer.
    if (row.kind == ControlKind::DropDownList) widget->setFixedHeight(row.h);
    // widgets_ is indexed by control id and grows to the largest id. The gaps stay null, and
    // Control returns null for them.
    if (static_cast<int>(widgets_.size()) <= id) widgets_.resize(id + 1, nullptr);
    widgets_[id] = widget;
  }
}

void MainWindow::ApplyStoreChanges() {
  for (int id : store_.TakeChanges()) Mirror(id);
}

void MainWindow::Mirror(int id) {
  QWidget* widget = Control(id);
  const ControlRow* row = FindControl(id);
  if (widget == nullptr || row == nullptr) return;
  // The blocker keeps any signal emitted while setting values, indexes or checks from reaching the
  // handlers that Build connected, so mirroring sends no events.
  QSignalBlocker blocker(widget);
  const QString tooltip = FromStore(store_.Tooltip(id));
  // An unchanged tooltip is not set again.
  if (widget->toolTip() != tooltip) widget->setToolTip(tooltip);
  switch (row->kind) {
    case ControlKind::VerticalScrollBar:
    case ControlKind::HorizontalScrollBar:
    case ControlKind::TrackBar:
      static_cast<QAbstractSlider*>(widget)->setValue(store_.State(id));
      break;
    case ControlKind::DropDownList: {
      auto* list = static_cast<QComboBox*>(widget);
      // Preset and language items are file names: UTF-8 on a Linux desktop.
      const bool fileNames = id == PresetCombo || id == LanguageCombo;
      const auto shown = [fileNames](const std::string& item) {
        return fileNames ? QString::fromStdString(Utf8FromFileName(item)) : FromStore(item);
      };
      const std::vector<std::string> items = store_.Items(id);
      // The items are rebuilt only when the count or any text differs, so an unchanged list is
      // neither cleared nor refilled.
      bool same = list->count() == static_cast<int>(items.size());
      for (int i = 0; same && i < list->count(); ++i) same = list->itemText(i) == shown(items[i]);
      if (!same) {
        list->clear();
        for (const std::string& item : items) list->addItem(shown(item));
      }
      list->setCurrentIndex(store_.State(id));
      break;
    }
    case ControlKind::ToggleButton:
      static_cast<QPushButton*>(widget)->setChecked(store_.State(id) != 0);
      static_cast<QPushButton*>(widget)->setText(FromStore(store_.Text(id)));
      break;
    case ControlKind::PushButton:
      static_cast<QPushButton*>(widget)->setText(FromStore(store_.Text(id)));
      break;
    case ControlKind::ImageButton:
      break;
    case ControlKind::TextLabel: {
      auto* label = static_cast<QLabel*>(widget);
      // Fitting starts from the window's 11-pixel font and shrinks only as far as needed.
      FitLabelText(*label, FromStore(store_.Text(id)), font());
      const std::uint32_t colour = store_.TextColour(id);
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText,
                       colour == 0 ? this->palette().color(QPalette::WindowText) : ColourOf(colour));
      label->setPalette(palette);
      break;
    }
    case ControlKind::ImageControl:
      // Copies the band picture from the store and schedules its repaint.
      static_cast<BandImageWidget*>(widget)->Refresh();
      break;
  }
}

QWidget* MainWindow::Control(int id) const {
  if (id < 0 || id >= static_cast<int>(widgets_.size())) return nullptr;
  return widgets_[id];
}

void MainWindow::Send(EventKind kind, int number, int type) {
  // Every event of this window carries window number 0.
  if (sink_) sink_(Event{kind, 0, number, type});
}

// On Wayland a client does not position its own top-level window, so positions are neither set nor
// reported there.
bool MainWindow::PositionsApply() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void MainWindow::PlaceOnAScreen() {
  if (!PositionsApply()) return;
  std::vector<QRect> screens;
  // availableGeometry leaves out the panels and docks of each screen.
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
  const QPoint position = pos();
  const std::optional<QPoint> placed = PlacementOnScreens(position, frameSize(), screens);
  // With no placement returned, the window stays where it is and any earlier placement record is
  // kept.
  if (!placed) return;
  // given keeps the position from before the first of several placements in a row, so repeated
  // placements still remember where the window was put.
  placement_ = Placement{*placed, placement_ ? placement_->given : position};
  move(*placed);
}

void MainWindow::ShowAndRestore() {
  PlaceOnAScreen();
  // Only the minimised bit is cleared, so maximised or other state flags stay.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::Hide() {
  // While hidden, the window takes no store changes; showEvent catches up on them.
  store_.SetChangeNotifier(nullptr);
  hide();
}

QPoint MainWindow::OuterPosition() const {
  const QPoint position = frameGeometry().topLeft();
  // While the window still stands where the placement moved it, the position from before the
  // placement is reported, so saving it keeps that position.
  if (placement_ && position == placement_->placedAt) return placement_->given;
  return position;
}

int MainWindow::ClientWidth() const { return width(); }

void MainWindow::SetClientSize(int width, int height) {
  // The frame's top-left corner is put back after the resize, so the window grows or shrinks to
  // the right and downward.
  const QPoint frame = frameGeometry().topLeft();
  setFixedSize(width, height);
  if (PositionsApply()) move(frame);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only entering the minimised state is reported; restoring is not.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
    Send(EventKind::WindowMinimised);
}

// The placement's own move is not reported, so the position it was given stays saved.
void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!PositionsApply()) return;
  if (placement_) {
    // Any position other than the placed one is the user's move, which ends the placement record
    // and is reported.
    if (frameGeometry().topLeft() == placement_->placedAt) return;
    placement_.reset();
  }
  Send(EventKind::WindowMoved);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window stays open; CloseRequested leaves what happens to the event loop.
  event->ignore();
  Send(EventKind::CloseRequested);
}

}  // namespace glimmora
