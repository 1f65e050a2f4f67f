/*
 * Talks to the desktop's GlobalShortcuts portal over D-Bus in a fixed sequence. Start connects
 * Activated and asks for a session, SessionResponse binds the three shortcuts in it, and
 * BindResponse marks them bound. Activated then counts each press in one atomic counter per
 * shortcut. Every request goes through CallWithRequest, which listens on the Request path before
 * calling and follows a different path if the portal returns one. Any failure goes to TurnOff,
 * which ends the sequence and reports once. Read, on the engine thread, turns the counters into
 * one held-then-released press at a time.
 */
#include "app/portal_hotkey_keys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

// One shortcut as the portal takes and reports it: (s a{sv}).
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  // Writes the id and then the property map inside one structure, matching the signature (s
  // a{sv}).
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  // Reads the same two fields in the same order.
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

// The portal's answer codes in a Response signal.
constexpr uint kSuccess = 0;
// Any other non-zero code counts as a failure other than the user declining.
constexpr uint kCancelled = 1;

}  // namespace

PortalHotkeyKeys::PortalHotkeyKeys(QDBusConnection bus, std::FILE* messages)
    : bus_(std::move(bus)), messages_(messages) {
  // Registered at construction, before any call, so QtDBus can marshal one shortcut and the list
  // BindShortcuts takes.
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
}

void PortalHotkeyKeys::Start(std::array<QString, 3> descriptions) {
  // Only the first call from kIdle proceeds; a later call, or one after TurnOff, does nothing.
  if (status_ != Status::kIdle) return;
  descriptions_ = std::move(descriptions);
  if (!bus_.isConnected()) {
    TurnOff(QStringLiteral("there is no session bus"));
    return;
  }
  status_ = Status::kWaiting;
  // Activated is connected before the session exists; it ignores signals until the status is
  // kBound.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this, SLOT(Activated(QDBusMessage)));
  const QVariantMap options{{QStringLiteral("session_handle_token"), QStringLiteral("glimmora")}};
  CallWithRequest(QStringLiteral("CreateSession"), {options}, SLOT(SessionResponse(uint, QVariantMap)));
}

// The portal names the Request object after our unique bus name and the token we give it.
void PortalHotkeyKeys::CallWithRequest(const QString& method, QList<QVariant> arguments, const char* slot) {
  // Each call gets a fresh token (the first one is glimmora1), so every request has its own
  // Request path.
  const QString token = QStringLiteral("glimmora%1").arg(++tokens_);
  // The unique bus name loses its leading colon and has its dots turned into underscores, so
  // ":1.42" becomes "1_42".
  QString sender = bus_.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  requestPath_ = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  bus_.connect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this, slot);

  // The last argument must be the options map, because handle_token is added to it; callers pass
  // an empty map when they have no options.
  QVariantMap options = arguments.takeLast().toMap();
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  // The watcher is parented to this object, and it deletes itself once the reply has been handled.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  // The captured path lets the reply handler tell whether a later request has since replaced
  // requestPath_.
  const QString expected = requestPath_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected, slot] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    // A failed call undoes its own Response connection and turns the hotkeys off.
    if (reply.isError()) {
      bus_.disconnect(kService, expected, kRequestInterface, QStringLiteral("Response"), this, slot);
      TurnOff(QStringLiteral("no GlobalShortcuts portal answers on the session bus (%1)").arg(reply.error().name()));
      return;
    }
    // Older portals choose the Request path themselves.
    const QString path = reply.value().path();
    // The Response connection moves to the returned path only when it differs and requestPath_
    // still names this request.
    if (path != expected && expected == requestPath_) {
      bus_.disconnect(kService, expected, kRequestInterface, QStringLiteral("Response"), this, slot);
      requestPath_ = path;
      bus_.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this, slot);
    }
  });
}

void PortalHotkeyKeys::SessionResponse(uint response, const QVariantMap& results) {
  // Each Response slot disconnects itself first, so one request's answer is handled only once.
  bus_.disconnect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(SessionResponse(uint, QVariantMap)));
  const QVariant handle = results.value(QStringLiteral("session_handle"));
  // The handle may arrive as an object path or as a string; both end up as a path string.
  session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
  // A success that carries no handle is treated as a failure too.
  if (response != kSuccess || session_.isEmpty()) {
    TurnOff(response == kCancelled ? QStringLiteral("the desktop declined a shortcuts session")
                                   : QStringLiteral("the portal could not make a shortcuts session"));
    return;
  }
  QList<PortalShortcut> shortcuts;
  // Builds one entry per shortcut in F6, F7, F8 order, pairing kShortcutIds[k] with
  // descriptions_[k] and kPreferredTriggers[k].
  for (std::size_t k = 0; k < kShortcutIds.size(); ++k) {
    shortcuts.append({QString::fromLatin1(kShortcutIds[k]),
                      {{QStringLiteral("description"), descriptions_[k]},
                       {QStringLiteral("preferred_trigger"), QString::fromLatin1(kPreferredTriggers[k])}}});
  }
  // The arguments are the session, the shortcuts, an empty parent window and the options map,
  // which CallWithRequest completes.
  CallWithRequest(
      QStringLiteral("BindShortcuts"),
      {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString(), QVariantMap()},
      SLOT(BindResponse(uint, QVariantMap)));
}

void PortalHotkeyKeys::BindResponse(uint response, const QVariantMap&) {
  bus_.disconnect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(BindResponse(uint, QVariantMap)));
  if (response != kSuccess) {
    TurnOff(response == kCancelled ? QStringLiteral("the shortcuts were declined")
                                   : QStringLiteral("the portal could not bind the shortcuts"));
    return;
  }
  // Only from here on does Activated count presses.
  status_ = Status::kBound;
}

// Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options).
void PortalHotkeyKeys::Activated(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  // Signals that come before binding, carry too few arguments or name another session are dropped.
  if (arguments.size() < 2 || status_ != Status::kBound) return;
  if (arguments[0].value<QDBusObjectPath>().path() != session_) return;
  const QString id = arguments[1].toString();
  for (std::size_t k = 0; k < kShortcutIds.size(); ++k) {
    // The counter is atomic because Read takes from it on the engine thread.
    if (id == QLatin1String(kShortcutIds[k])) presses_[k].fetch_add(1);
  }
}

void PortalHotkeyKeys::TurnOff(const QString& why) {
  // Once the hotkeys are off, later failures report nothing more.
  if (status_ == Status::kOff) return;
  status_ = Status::kOff;
  // A null stream suppresses the report line.
  if (messages_ == nullptr) return;
  std::fprintf(messages_,
               "glimmora: the hotkeys Shift+Alt+F6/F7/F8 are off: %s. The README says what each desktop needs.\n",
               why.toLocal8Bit().constData());
  std::fflush(messages_);
}

// A press shows as held, and as one press, for one Read and released for the next, so the
// hotkeys act once per signal; presses of several shortcuts waiting together show in the same
// Read, and further signals of one shortcut in the Reads after the next.
HeldKeys PortalHotkeyKeys::Read() {
  HeldKeys keys;
  // After a Read that reported a press, this Read reports everything released and takes no
  // presses.
  if (shownHeld_) {
    shownHeld_ = false;
    return keys;
  }
  for (std::size_t k = 0; k < presses_.size(); ++k) {
    int waiting = presses_[k].load();
    // Takes one waiting press, retrying whenever Activated changed the count meanwhile; waiting
    // ends as the count before the decrement, so 3 waiting leaves 2 and reports a press.
    while (waiting > 0 && !presses_[k].compare_exchange_weak(waiting, waiting - 1)) {
    }
    keys.function[k] = waiting > 0;
    keys.presses[k] = keys.function[k] ? 1 : 0;
    shownHeld_ = shownHeld_ || keys.function[k];
  }
  // Shift and Alt show as held exactly when some shortcut does, just as with the Shift+Alt
  // triggers.
  keys.shift = keys.alt = shownHeld_;
  return keys;
}

}  // namespace glimmora
