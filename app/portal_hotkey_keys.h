// The global hotkeys through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts on the session bus), for sessions where X cannot see
// the keys (Wayland). Start asks the portal for a session and binds three shortcuts, "next
// preset", "next mode" and "next effect", with the preferred triggers Shift+Alt+F6, F7 and F8
// and descriptions in the chosen language; the desktop may let the user change the triggers.
//
// Every `Activated` signal of one of them counts once. The engine's Read takes the counted
// presses one at a time: a pass sees the shortcut held and pressed once, the next pass sees it
// released, so one signal gives exactly one step, and signals that arrive between two passes
// are all kept. `Deactivated` does nothing. The engine never waits on D-Bus: the calls are
// asynchronous, on the main thread, and the two threads share only atomic counters.
//
// Where no portal answers, or the session or the binding is declined, the hotkeys are off:
// one line on the error stream says so and why, and everything else goes on.
//
// Thread: construction, Start and the signals on the main (GUI) thread; Read on the engine
// thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <array>
#include <atomic>
#include <cstdio>

#include "engine/hotkey_keys.h"

class QDBusPendingCallWatcher;

namespace glimmora {

class PortalHotkeyKeys : public QObject, public HotkeyKeys {
  Q_OBJECT

 public:
  enum class Status { kIdle, kWaiting, kBound, kOff };

  // The shortcut ids the portal knows them by, for F6, F7 and F8 (in this order).
  static constexpr std::array<const char*, 3> kShortcutIds = {"next-preset", "next-mode", "next-effect"};
  static constexpr std::array<const char*, 3> kPreferredTriggers = {"SHIFT+ALT+F6", "SHIFT+ALT+F7", "SHIFT+ALT+F8"};

  explicit PortalHotkeyKeys(QDBusConnection bus, std::FILE* messages = stderr);

  // Creates the portal session and binds the shortcuts; returns at once. `descriptions`: what
  // each shortcut does, for F6, F7 and F8, as the desktop shows it. Once only.
  void Start(std::array<QString, 3> descriptions);
  Status State() const { return status_.load(); }

  HeldKeys Read() override;

 private slots:
  void SessionResponse(uint response, const QVariantMap& results);
  void BindResponse(uint response, const QVariantMap& results);
  void Activated(const QDBusMessage& message);

 private:
  // Calls a portal method that answers through a Request object's Response signal, which is
  // connected to `slot` before the call, so an early answer is not missed.
  void CallWithRequest(const QString& method, QList<QVariant> arguments, const char* slot);
  void TurnOff(const QString& why);

  QDBusConnection bus_;
  std::array<QString, 3> descriptions_;
  std::FILE* messages_;
  QString session_;
  QString requestPath_;  // the Request object whose Response is awaited
  int tokens_ = 0;
  std::atomic<Status> status_{Status::kIdle};
  std::array<std::atomic<int>, 3> presses_{};  // Activated signals not yet taken by Read
  bool shownHeld_ = false;                     // engine thread: the last Read reported a press
};

}  // namespace glimmora
