/*
 * Shows the effect-file error box on the GUI thread, whichever thread asks. A GUI-thread request
 * runs a modal box at once; another thread's request is queued through ShowQueued as a non-modal
 * box. Open and Closed bracket every box under mutex_. closedCount_ and waitUntil_ tell waiting
 * threads when the box they asked for has gone.
 */
#include "ui/effect_file_message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <memory>

#include "core/codepage.h"
#include "core/language_keys.h"
#include "settings/language.h"

namespace glimmora {
namespace {

QString FromCp1251(const std::string& text) { return QString::fromUtf8(Utf8FromCp1251(text)); }

}  // namespace

void EffectFileMessageBox::Show() {
  if (QCoreApplication::instance() == nullptr) return;  // no GUI thread to show it on
  if (QThread::currentThread() == thread()) {
    if (!Open()) {
      std::lock_guard lock(mutex_);
      // The GUI thread must not block behind the open box; follows_ makes Closed queue one more
      // box for this request.
      follows_ = true;
      return;
    }
    const std::unique_ptr<QMessageBox> box(MakeBox());
    box->exec();
    Closed();
    return;
  }
  std::lock_guard lock(mutex_);
  // The next box to close is the one this thread waits for: the open one, or the one queued.
  waitUntil_ = closedCount_ + 1;
  // An open or already queued box answers this request too, so a second one is never queued.
  if (open_ || queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(this, "ShowQueued", Qt::QueuedConnection);
}

void EffectFileMessageBox::WaitWhileShown(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // The predicate is checked under mutex_, so a close that happens between Show and this wait is
  // not missed. The stop-token overload returns early once a stop is requested.
  closedSignal_.wait(lock, stop, [this] { return closedCount_ >= waitUntil_; });
}

void EffectFileMessageBox::ShowQueued() {
  {
    std::lock_guard lock(mutex_);
    queued_ = false;
  }
  // If a modal box opened meanwhile, its closing raises closedCount_ and releases the waiter
  // instead.
  if (!Open()) return;
  QMessageBox* box = MakeBox();
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // WA_DeleteOnClose frees the box; finished marks it closed and wakes the waiting threads.
  connect(box, &QDialog::finished, this, [this] { Closed(); });
  box->show();
}

bool EffectFileMessageBox::Open() {
  std::lock_guard lock(mutex_);
  if (open_) return false;
  open_ = true;
  return true;
}

void EffectFileMessageBox::Closed() {
  bool follow = false;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    ++closedCount_;
    // A pending GUI request queues a box only if none is queued already, because a queued box
    // shows the message anyway.
    follow = follows_ && !queued_;
    follows_ = false;
    queued_ = queued_ || follow;
  }
  closedSignal_.notify_all();
  if (follow) QMetaObject::invokeMethod(this, "ShowQueued", Qt::QueuedConnection);
}

QMessageBox* EffectFileMessageBox::MakeBox() {
  return new QMessageBox(QMessageBox::Critical, FromCp1251(texts_.Text(kTextError)),
                         FromCp1251(texts_.Text(kTextEffectFileUnread)), QMessageBox::Ok);
}

}  // namespace glimmora
