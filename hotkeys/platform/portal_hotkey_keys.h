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
// The shortcuts live in the portal's session, so they are bound again in a new session when
// it is lost, with one line on the error stream each time: when the portal leaves the session
// bus (it stopped, or restarts; bound again once it is back), or when a portal comes onto it
// while the hotkeys are off for any reason but the user's refusal, or when the portal closes
// the session. A session closed again within a minute of being made for a closed one turns
// the hotkeys off instead, so a portal that closes every session is not asked again and
// again. A shortcut the user takes away in the desktop's settings (the portal's
// ShortcutsChanged lists it without a trigger or not at all) is said once, in one line.
//
// Thread: construction, Start and the signals on the main (GUI) thread; Read on the engine
// thread.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <array>
#include <atomic>
#include <cstdio>

#include "hotkeys/hotkey_keys.h"

class QDBusPendingCallWatcher;

namespace glimmora {

class PortalHotkeyKeys : public QObject, public HotkeyKeys {
  Q_OBJECT

 public:
  // kAway: the portal left the bus; the shortcuts are bound again when it is back.
  enum class Status { kIdle, kWaiting, kBound, kAway, kOff };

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
  void ShortcutsChanged(const QDBusMessage& message);
  void SessionClosed(const QDBusMessage& message);
  void PortalOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

 private:
  // Makes a new portal session and binds the shortcuts in it.
  void Bind();
  // Drops the current session and any answer still awaited for it.
  void Forget();
  // Calls a portal method that answers through a Request object's Response signal, which is
  // connected to `slot` before the call, so an early answer is not missed.
  void CallWithRequest(const QString& method, QList<QVariant> arguments, const char* slot);
  void TurnOff(const QString& why);
  void Say(const QString& what);

  QDBusConnection bus_;
  std::array<QString, 3> descriptions_;
  std::FILE* messages_;
  QString session_;
  QString requestPath_;            // the Request object whose Response is awaited
  const char* pending_ = nullptr;  // the slot that awaits it, or none
  int tokens_ = 0;
  int sessions_ = 0;
  int generation_ = 0;             // counts the sessions dropped, to ignore late answers
  bool declined_ = false;          // the user refused: not asked again
  QElapsedTimer closedRebind_;     // since a session was made for a closed one
  std::array<bool, 3> revoked_{};  // taken away by the user, and said
  std::atomic<Status> status_{Status::kIdle};
  std::array<std::atomic<int>, 3> presses_{};  // Activated signals not yet taken by Read
  bool shownHeld_ = false;                     // engine thread: the last Read reported a press
};

}  // namespace glimmora
