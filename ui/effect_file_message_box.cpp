#include "ui/effect_file_message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

#include "settings/codepage.h"
#include "settings/language.h"

namespace glimmora {
namespace {

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

QString FromCp1251(const std::string& text) { return QString::fromUtf8(Utf8FromCp1251(text)); }

}  // namespace

void EffectFileMessageBox::Show() {
  if (QCoreApplication::instance() == nullptr) return;  // no GUI thread to show it on
  if (OnGuiThread()) {
    ShowOnGuiThread();
    return;
  }
  std::lock_guard lock(mutex_);
  // The next box to close is the one this thread waits for: the open one, or the one queued.
  waitUntil_ = closedCount_ + 1;
  if (open_ || queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(this, "ShowOnGuiThread", Qt::QueuedConnection);
}

void EffectFileMessageBox::WaitWhileShown() {
  std::unique_lock lock(mutex_);
  closedSignal_.wait(lock, [this] { return closedCount_ >= waitUntil_; });
}

void EffectFileMessageBox::ShowOnGuiThread() {
  {
    std::lock_guard lock(mutex_);
    queued_ = false;
    if (open_) return;
    open_ = true;
  }
  RunBox();
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    ++closedCount_;
  }
  closedSignal_.notify_all();
}

void EffectFileMessageBox::RunBox() {
  QMessageBox box(QMessageBox::Critical, FromCp1251(texts_.Text("ac56")), FromCp1251(texts_.Text("ac57")),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace glimmora
