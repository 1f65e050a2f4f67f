/*
 * Asks the RealtimeKit broker on the system D-Bus to raise the scheduling of one of this process's
 * threads. Each request reads a broker property through org.freedesktop.DBus.Properties.Get to
 * bound the asked value, then sends the method call as a blocking call that waits at most
 * kTimeoutMs. Real-time requests first bring RLIMIT_RTTIME within the broker's RTTimeUSecMax and
 * are not sent when that fails. Every function gives an empty string on success and a reason
 * otherwise.
 */
#include "app/rtkit_scheduler.h"

#include <sys/resource.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glimmora {

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";

std::string Failure(const QDBusMessage& reply) {
  // The error message is preferred and the error name is used when the message is empty; a reply
  // with neither gives the fixed text below.
  const QString text = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
  return text.isEmpty() ? std::string("no answer from RealtimeKit") : text.toStdString();
}

// Calls one method of RealtimeKit; the reply, an error reply when the bus or the broker is
// missing.
QDBusMessage Call(const QString& interface, const QString& method, const QList<QVariant>& arguments) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    return QDBusMessage().createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                      QStringLiteral("no system bus"));
  }
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
  message.setArguments(arguments);
  // QDBus::Block waits without running the event loop, so the calling thread does nothing else
  // until the reply or the timeout.
  return bus.call(message, QDBus::Block, RtkitScheduler::kTimeoutMs);
}

// One of RealtimeKit's properties, or why it cannot be read.
struct Number {
  qlonglong value = 0;
  std::string failure;
};

Number Property(const char* name) {
  const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                  {QString::fromLatin1(kService), QString::fromLatin1(name)});
  if (reply.type() != QDBusMessage::ReplyMessage) return {0, Failure(reply)};
  bool ok = false;
  // Get answers with one variant wrapped in a QDBusVariant. ok is set only when that value
  // converts to a number, so an empty reply or a non-number gives the failure text.
  const qlonglong value =
      reply.arguments().isEmpty() ? 0 : reply.arguments().first().value<QDBusVariant>().variant().toLongLong(&ok);
  return ok ? Number{value, ""} : Number{0, std::string("RealtimeKit has no number ") + name};
}

// Brings RLIMIT_RTTIME within RealtimeKit's limit; the reason when it cannot.
std::string LimitRealtimeRun() {
  const Number most = Property("RTTimeUSecMax");
  if (!most.failure.empty()) return most.failure;
  rlimit limit{};
  // Nothing changes when the hard limit is already finite and no larger than the maximum: a hard
  // limit of 100000 µs with RTTimeUSecMax 200000 is kept.
  if (getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
      limit.rlim_max <= static_cast<rlim_t>(most.value)) {
    return "";
  }
  // Otherwise the soft and hard limits both become the maximum, so an infinite limit becomes
  // 200000 µs.
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(most.value);
  if (setrlimit(RLIMIT_RTTIME, &limit) != 0) return std::string("RLIMIT_RTTIME: ") + std::strerror(errno);
  return "";
}

}  // namespace

std::string RtkitScheduler::MakeThreadRealtime(pid_t tid, int priority) {
  if (const std::string limited = LimitRealtimeRun(); !limited.empty()) return limited;
  const Number highest = Property("MaxRealtimePriority");
  // A priority of 10 with MaxRealtimePriority 9 becomes 9. When the property cannot be read, the
  // asked priority is sent unchanged.
  if (highest.failure.empty()) priority = static_cast<int>(std::min<qlonglong>(priority, highest.value));
  // The thread id goes out as a 64-bit and the priority as an unsigned 32-bit value, the argument
  // types of RealtimeKit's method.
  const QDBusMessage reply =
      Call(QString::fromLatin1(kService), QStringLiteral("MakeThreadRealtime"),
           {QVariant::fromValue(static_cast<quint64>(tid)), QVariant::fromValue(static_cast<quint32>(priority))});
  // Any reply that is not a method return, including an error or a timeout, gives the reason.
  return reply.type() == QDBusMessage::ReplyMessage ? "" : Failure(reply);
}

std::string RtkitScheduler::MakeThreadHighPriority(pid_t tid, int nice) {
  const Number lowest = Property("MinNiceLevel");
  // A nice level of -20 with MinNiceLevel -15 becomes -15.
  if (lowest.failure.empty()) nice = static_cast<int>(std::max<qlonglong>(nice, lowest.value));
  const QDBusMessage reply =
      Call(QString::fromLatin1(kService), QStringLiteral("MakeThreadHighPriority"),
           {QVariant::fromValue(static_cast<quint64>(tid)), QVariant::fromValue(static_cast<qint32>(nice))});
  return reply.type() == QDBusMessage::ReplyMessage ? "" : Failure(reply);
}

}  // namespace glimmora
