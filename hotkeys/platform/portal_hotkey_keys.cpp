/*
 * Runs the GlobalShortcuts portal as a chain of asynchronous D-Bus calls on the main thread. Start
 * connects the portal's signals and a service watcher, then calls Bind. Bind asks for a session
 * through CallWithRequest, SessionResponse binds the three shortcuts through a second request, and
 * BindResponse marks them bound. Each answer comes as a Response signal on a Request object made
 * for that call, so requestPath_ and pending_ name the one answer awaited, and Forget drops it
 * together with the session. Failures end in TurnOff, while SessionClosed and PortalOwnerChanged
 * start the chain again from Bind. Activated only raises the atomic counters in presses_, which
 * Read on the engine thread takes one at a time.
 */
#include "hotkeys/platform/portal_hotkey_keys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <utility>

// One shortcut as the portal takes and reports it: (s a{sv}).
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};
// The metatype and the two stream operators let QtDBus marshal this struct and lists of it; the
// constructor registers both types before any call or signal uses them.
Q_DECLARE_METATYPE(PortalShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

// Reads the same (s a{sv}) structure back, as ShortcutsChanged receives it inside an a(sa{sv})
// list.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

namespace glimmora {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kAllKeys = QStringLiteral("Shift+Alt+F6/F7/F8");

// A session closed again within this time of being made for a closed one is not made again.
constexpr qint64 kQuickCloseMs = 60'000;

// The portal's answer codes in a Response signal.
constexpr uint kSuccess = 0;
// Only this code counts as the user's refusal; it sets declined_, so a portal that comes back
// later is not asked again.
constexpr uint kCancelled = 1;

}  // namespace

PortalHotkeyKeys::PortalHotkeyKeys(QDBusConnection bus, std::FILE* messages)
    : bus_(std::move(bus)), messages_(messages) {
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
}

void PortalHotkeyKeys::Start(std::array<QString, 3> descriptions) {
  // Start runs once: any status but kIdle, including kOff after a failed first Start, returns
  // here.
  if (status_ != Status::kIdle) return;
  descriptions_ = std::move(descriptions);
  // Without a session bus no signal or watcher is connected, so nothing can start the binding
  // later.
  if (!bus_.isConnected()) {
    TurnOff(QStringLiteral("there is no session bus"));
    return;
  }
  // Both signals are connected once, for every session; the handlers compare the session handle
  // with session_ themselves, so a new session after Forget needs no new connection.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this, SLOT(Activated(QDBusMessage)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
               SLOT(ShortcutsChanged(QDBusMessage)));
  // The watcher is owned by this object and reports the portal leaving, arriving or being replaced
  // to PortalOwnerChanged for as long as the object lives.
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PortalHotkeyKeys::PortalOwnerChanged);
  Bind();
}

void PortalHotkeyKeys::Bind() {
  // kWaiting marks the chain as running; SessionClosed and PortalOwnerChanged treat it like
  // kBound.
  status_ = Status::kWaiting;
  // Each session gets its own token from sessions_, glimmora1 first and glimmora2 after a rebind.
  const QVariantMap options{{QStringLiteral("session_handle_token"), QStringLiteral("glimmora%1").arg(++sessions_)}};
  CallWithRequest(QStringLiteral("CreateSession"), {options}, SLOT(SessionResponse(uint, QVariantMap)));
}

void PortalHotkeyKeys::Forget() {
  // Raising generation_ first makes the reply handler of any call still in flight return without
  // touching the new state.
  ++generation_;
  // Only the Response connection of the one awaited answer exists, and it is undone with the slot
  // it was made for.
  if (pending_ != nullptr) {
    bus_.disconnect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this, pending_);
    pending_ = nullptr;
  }
  if (!session_.isEmpty()) {
    bus_.disconnect(kService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                    SLOT(SessionClosed(QDBusMessage)));
    session_.clear();
  }
}

// The portal names the Request object after our unique bus name and the token we give it.
void PortalHotkeyKeys::CallWithRequest(const QString& method, QList<QVariant> arguments, const char* slot) {
  const QString token = QStringLiteral("glimmora%1").arg(++tokens_);
  QString sender = bus_.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  // Example: with the unique name :1.42 and the third token the path is
  // /org/freedesktop/portal/desktop/request/1_42/glimmora3; the leading colon is dropped and dots
  // become underscores.
  requestPath_ = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  bus_.connect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this, slot);
  pending_ = slot;

  // The last argument must be the options map; CreateSession's map then carries both tokens, and
  // BindShortcuts' empty map carries only this one.
  QVariantMap options = arguments.takeLast().toMap();
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  const QString expected = requestPath_;
  // expected and generation are copied into the handler, so it can tell whether its session was
  // dropped and whether this request is still the one awaited.
  const int generation = generation_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected, slot, generation] {
    watcher->deleteLater();
    if (generation != generation_) return;  // the session it was for has been dropped
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    // An error reply means no Response will come, so the connection made for it is undone before
    // TurnOff.
    if (reply.isError()) {
      bus_.disconnect(kService, expected, kRequestInterface, QStringLiteral("Response"), this, slot);
      pending_ = nullptr;
      TurnOff(QStringLiteral("no GlobalShortcuts portal answers on the session bus (%1)").arg(reply.error().name()));
      return;
    }
    // Older portals choose the Request path themselves.
    const QString path = reply.value().path();
    // The connection is moved only while requestPath_ still equals the expected path; a request
    // begun meanwhile keeps its own connection.
    if (path != expected && expected == requestPath_) {
      bus_.disconnect(kService, expected, kRequestInterface, QStringLiteral("Response"), this, slot);
      requestPath_ = path;
      bus_.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this, slot);
    }
  });
}

void PortalHotkeyKeys::SessionResponse(uint response, const QVariantMap& results) {
  // The Response connection is one-shot: it is removed first, whatever the answer.
  bus_.disconnect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(SessionResponse(uint, QVariantMap)));
  pending_ = nullptr;
  const QVariant handle = results.value(QStringLiteral("session_handle"));
  // The handle is read as an object path or as a plain string, whichever the portal sends; an
  // absent handle gives an empty string and counts as a failure.
  const QString session =
      handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
  if (response != kSuccess || session.isEmpty()) {
    // Any other failure code also turns the hotkeys off, but leaves a later portal arrival free to
    // try again.
    declined_ = response == kCancelled;
    TurnOff(response == kCancelled ? QStringLiteral("the desktop declined a shortcuts session")
                                   : QStringLiteral("the portal could not make a shortcuts session"));
    return;
  }
  session_ = session;
  // Closed is watched on this session's own object path; Forget disconnects it.
  bus_.connect(kService, session_, kSessionInterface, QStringLiteral("Closed"), this,
               SLOT(SessionClosed(QDBusMessage)));
  QList<PortalShortcut> shortcuts;
  // One entry per id in F6, F7, F8 order, so descriptions_[k] and kPreferredTriggers[k] pair with
  // kShortcutIds[k].
  for (std::size_t k = 0; k < kShortcutIds.size(); ++k) {
    shortcuts.append({QString::fromLatin1(kShortcutIds[k]),
                      {{QStringLiteral("description"), descriptions_[k]},
                       {QStringLiteral("preferred_trigger"), QString::fromLatin1(kPreferredTriggers[k])}}});
  }
  // The arguments are the session path, the shortcut list, an empty parent-window string and an
  // options map, which CallWithRequest fills with the handle token.
  CallWithRequest(
      QStringLiteral("BindShortcuts"),
      {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString(), QVariantMap()},
      SLOT(BindResponse(uint, QVariantMap)));
}

void PortalHotkeyKeys::BindResponse(uint response, const QVariantMap&) {
  bus_.disconnect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(BindResponse(uint, QVariantMap)));
  pending_ = nullptr;
  if (response != kSuccess) {
    declined_ = response == kCancelled;
    TurnOff(response == kCancelled ? QStringLiteral("the shortcuts were declined")
                                   : QStringLiteral("the portal could not bind the shortcuts"));
    return;
  }
  // This is the only place that sets kBound, the status Activated needs before it counts presses.
  status_ = Status::kBound;
}

// Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options).
void PortalHotkeyKeys::Activated(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  // Signals that come while the binding is pending, after TurnOff or while the portal is away are
  // dropped.
  if (arguments.size() < 2 || status_ != Status::kBound) return;
  if (arguments[0].value<QDBusObjectPath>().path() != session_) return;
  const QString id = arguments[1].toString();
  for (std::size_t k = 0; k < kShortcutIds.size(); ++k) {
    // Read decrements this same counter on the engine thread, so every signal is taken exactly
    // once.
    if (id == QLatin1String(kShortcutIds[k])) presses_[k].fetch_add(1);
  }
}

// ShortcutsChanged(o session_handle, a(sa{sv}) shortcuts): the shortcuts of the session as they
// are now. One the user took away is left out, or listed with an empty trigger_description.
void PortalHotkeyKeys::ShortcutsChanged(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  // Unlike Activated this needs only a session, so changes that come during kWaiting are noted
  // too.
  if (arguments.size() < 2 || session_.isEmpty()) return;
  if (arguments[0].value<QDBusObjectPath>().path() != session_) return;
  // Everything starts false, so a shortcut missing from the list counts as taken away, just like
  // one with an empty trigger_description.
  std::array<bool, 3> triggered{};
  for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(arguments[1])) {
    const bool trigger = !shortcut.properties.value(QStringLiteral("trigger_description")).toString().isEmpty();
    for (std::size_t k = 0; k < kShortcutIds.size(); ++k) {
      if (shortcut.id == QLatin1String(kShortcutIds[k])) triggered[k] = trigger;
    }
  }
  QStringList taken;
  for (std::size_t k = 0; k < kShortcutIds.size(); ++k) {
    // revoked_ holds the last state, so a loss is reported once; when the shortcut gets a trigger
    // again the flag clears, and a later loss is reported again. Example: next-preset with a
    // trigger and next-mode with an empty one give Shift+Alt+F7 (next mode) and Shift+Alt+F8 (next
    // effect), with the plural wording.
    if (!triggered[k] && !revoked_[k]) {
      taken.append(QStringLiteral("Shift+Alt+F%1 (%2)")
                       .arg(6 + k)
                       .arg(QString::fromLatin1(kShortcutIds[k]).replace(QLatin1Char('-'), QLatin1Char(' '))));
    }
    revoked_[k] = !triggered[k];
  }
  if (taken.isEmpty()) return;
  Say(QStringLiteral("the desktop took away the %1 %2; %3 nothing until given keys again in its shortcut settings")
          .arg(taken.size() == 1 ? QStringLiteral("hotkey") : QStringLiteral("hotkeys"),
               taken.join(QStringLiteral(", ")),
               taken.size() == 1 ? QStringLiteral("it does") : QStringLiteral("they do")));
}

// Closed(a{sv} details) on the session object: its shortcuts are gone.
void PortalHotkeyKeys::SessionClosed(const QDBusMessage& message) {
  // A Closed signal for a dropped session, or one that comes after TurnOff or while the portal is
  // away, is ignored.
  if (message.path() != session_ || (status_ != Status::kBound && status_ != Status::kWaiting)) return;
  Forget();
  // Example: a rebind after a close at 0 s followed by another close at 20 s gives 20000 < 60000,
  // so the hotkeys turn off; a close at 90 s instead restarts the timer and binds again.
  if (closedRebind_.isValid() && closedRebind_.elapsed() < kQuickCloseMs) {
    TurnOff(QStringLiteral("the desktop closed the shortcuts session again right after it was made"));
    return;
  }
  closedRebind_.start();
  Say(QStringLiteral("the desktop closed the shortcuts session; binding the hotkeys %1 again").arg(kAllKeys));
  Bind();
}

// The portal's name changed hands. When it leaves, its sessions are gone with it; when a portal
// takes the name, the shortcuts are bound with it unless they are still bound or being bound
// (a portal started by our own first call) or the user refused them.
void PortalHotkeyKeys::PortalOwnerChanged(const QString&, const QString& oldOwner, const QString& newOwner) {
  const Status status = status_;
  const bool live = status == Status::kBound || status == Status::kWaiting;
  // An empty new owner means the portal left the bus; without a live session there is nothing to
  // drop, and kOff stays kOff.
  if (newOwner.isEmpty()) {
    if (!live) return;
    Forget();
    status_ = Status::kAway;
    Say(QStringLiteral(
            "the GlobalShortcuts portal left the session bus; the hotkeys %1 are bound again when it is back")
            .arg(kAllKeys));
  } else if (status == Status::kAway) {
    Bind();
  } else if (status == Status::kOff && !declined_) {
    Say(QStringLiteral("a GlobalShortcuts portal came onto the session bus; binding the hotkeys %1 again")
            .arg(kAllKeys));
    Bind();
  } else if (live && !oldOwner.isEmpty()) {
    Forget();
    Say(QStringLiteral("the GlobalShortcuts portal restarted; binding the hotkeys %1 again").arg(kAllKeys));
    Bind();
  }
}

void PortalHotkeyKeys::TurnOff(const QString& why) {
  // Forget runs even when the hotkeys are already off, dropping any leftover request or session;
  // the message prints only at the first turn-off.
  Forget();
  if (status_ == Status::kOff) return;
  status_ = Status::kOff;
  Say(QStringLiteral("the hotkeys %1 are off: %2. The README says what each desktop needs").arg(kAllKeys, why));
}

void PortalHotkeyKeys::Say(const QString& what) {
  // A null stream silences every message.
  if (messages_ == nullptr) return;
  std::fprintf(messages_, "glimmora: %s.\n", what.toLocal8Bit().constData());
  std::fflush(messages_);
}

// A press shows as held, and as one press, for one Read and released for the next, so the
// hotkeys act once per signal; presses of several shortcuts waiting together show in the same
// Read, and further signals of one shortcut in the Reads after the next.
HeldKeys PortalHotkeyKeys::Read() {
  HeldKeys keys;
  // After a Read that reported a press, this Read reports all keys released and leaves the
  // counters alone.
  if (shownHeld_) {
    shownHeld_ = false;
    return keys;
  }
  for (std::size_t k = 0; k < presses_.size(); ++k) {
    int waiting = presses_[k].load();
    // Takes at most one press per shortcut: compare_exchange_weak reloads waiting when it fails,
    // so the loop retries against the current count until it succeeds or the count reaches 0, and
    // a concurrent fetch_add is not lost.
    while (waiting > 0 && !presses_[k].compare_exchange_weak(waiting, waiting - 1)) {
    }
    keys.function[k] = waiting > 0;
    keys.presses[k] = keys.function[k] ? 1 : 0;
    // Example: counters 2 and 1 for F7 and F8 give a Read with presses 0, 1, 1 and leave 0, 1, 0;
    // the next Read is all released, the third shows F7 once, and the fourth is released again.
    shownHeld_ = shownHeld_ || keys.function[k];
  }
  // Shift and Alt are reported together with the function key so that the combination reads as
  // held.
  keys.shift = keys.alt = shownHeld_;
  return keys;
}

}  // namespace glimmora
