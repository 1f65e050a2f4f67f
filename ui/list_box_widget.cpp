#include "ui/list_box_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ui/event.h"

namespace glimmora {

ListBoxWidget::ListBoxWidget(std::function<void(int index)> chosen, std::function<void(int type)> report,
                             QWidget* parent)
    : QComboBox(parent), chosen_(std::move(chosen)), report_(std::move(report)) {
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (chosen_) chosen_(index);
    Note(ListSelectionChanged);
  });
}

void ListBoxWidget::showPopup() {
  // As many rows as fit under the limit, the closed part included.
  const int row = std::max(1, view()->sizeHintForRow(0));
  setMaxVisibleItems(std::max(1, (kMaxListHeight - height() - 4) / row));
  // Wide enough for the widest item, with room for the scroll bar when not all rows fit.
  int width = view()->sizeHintForColumn(0) + 2 * view()->frameWidth();
  if (count() > maxVisibleItems()) width += view()->verticalScrollBar()->sizeHint().width();
  view()->setMinimumWidth(std::max(width, this->width()));
  Note(ListOpened);
  popupOpen_ = true;
  QComboBox::showPopup();
}

void ListBoxWidget::hidePopup() {
  QComboBox::hidePopup();
  popupOpen_ = false;
  Note(ListClosed);
}

int ListBoxWidget::TextRoom() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
}

QString ListBoxWidget::ShownText() const { return fontMetrics().elidedText(currentText(), Qt::ElideRight, TextRoom()); }

QString ListBoxWidget::ShownToolTip() const {
  if (ShownText() == currentText()) return toolTip();
  return toolTip().isEmpty() ? currentText() : currentText() + QLatin1Char('\n') + toolTip();
}

bool ListBoxWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const QString tip = ShownToolTip();
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    }
    return true;
  }
  return QComboBox::event(event);
}

// As QComboBox paints itself, with the text elided instead of cut.
void ListBoxWidget::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// While its list is open the keyboard focus stays with the list for the user, whatever the
// toolkit does with the popup window; focus changes are reported only when they change that.
void ListBoxWidget::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (focused_) return;
  focused_ = true;
  const bool back = lentToDialog_ && event->reason() == Qt::ActiveWindowFocusReason;
  lentToDialog_ = false;
  if (!back) Note(ListFocusGained);
}

void ListBoxWidget::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (!focused_ || popupOpen_ || event->reason() == Qt::PopupFocusReason) return;
  focused_ = false;
  // A message or dialog of the program that takes the focus and gives it back is no input on
  // the list. Reported, it would run the list's command again, and the effect-file message
  // shown by that command would come back with every closing.
  lentToDialog_ =
      event->reason() == Qt::ActiveWindowFocusReason &&
      (QApplication::activeModalWidget() != nullptr || qobject_cast<QDialog*>(QApplication::activeWindow()) != nullptr);
  if (!lentToDialog_) Note(ListFocusLost);
}

void ListBoxWidget::Note(int type) {
  const bool first = pending_ == 0;
  pending_ = type;
  if (type == ListSelectionChanged) selectionChanged_ = true;
  if (first)
    QMetaObject::invokeMethod(
        this, [this] { Report(); }, Qt::QueuedConnection);
}

void ListBoxWidget::Report() {
  // A choice closes the list and changes the selection; whatever order the toolkit takes
  // for the two, the change is what the input ends with.
  const int type = selectionChanged_ ? static_cast<int>(ListSelectionChanged) : pending_;
  pending_ = 0;
  selectionChanged_ = false;
  if (report_) report_(type);
}

}  // namespace glimmora
