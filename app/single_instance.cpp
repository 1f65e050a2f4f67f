#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/exit_signals.h"

namespace glimmora {
namespace {

constexpr const char* kLockName = "/Glimmora";
constexpr const char* kSocketName = "/Glimmora.socket";
constexpr const char* kShowRequest = "show\n";
// A holder that does not answer is waited for until a lights-off run holding the lock would
// have been ended by its watchdog.
constexpr std::chrono::seconds kHolderWait{kShutdownWatchdogSeconds + 1};
constexpr int kAttemptWaitMs = 100;
constexpr int kAnswerWaitMs = 1000;

QString SocketPath(const std::string& directory) { return QString::fromStdString(directory + kSocketName); }

enum class Answer { NoInstance, Shown, Silent };

// One request to the instance listening in `directory` to show its window.
Answer AskToShow(const std::string& directory) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath(directory));
  if (!socket.waitForConnected(kAnswerWaitMs)) return Answer::NoInstance;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(kAnswerWaitMs);
  return socket.waitForReadyRead(kAnswerWaitMs) ? Answer::Shown : Answer::Silent;
}

}  // namespace

std::string PrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "Glimmora: cannot create %s; running without the single-instance guard\n", path.c_str());
    return {};
  }
  struct stat status {};
  const bool safe = lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
                    (status.st_mode & 07777) == 0700;
  if (!safe) {
    std::fprintf(stderr,
                 "Glimmora: %s is not a private directory of this user (mode 0700); running without the "
                 "single-instance guard\n",
                 path.c_str());
    return {};
  }
  return path;
}

std::string InstanceDirectory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
    return runtime;
  }
  return PrivateDirectory("/tmp/glimmora-" + std::to_string(getuid()));
}

bool AcquireSingleInstance(const std::string& directory) {
  if (directory.empty()) return true;
  const std::string path = directory + kLockName;
  // The descriptor stays open for the life of the process: closing it would drop the lock.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  const bool held = errno == EWOULDBLOCK;
  close(fd);
  return !held;
}

ShowRequestServer::ShowRequestServer(const std::string& directory, std::function<void()> show)
    : show_(std::move(show)), server_(std::make_unique<QLocalServer>()) {
  if (directory.empty()) return;
  // This process holds the lock, so a socket file left there belongs to an instance that died.
  const QString path = SocketPath(directory);
  QLocalServer::removeServer(path);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) return;
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
          // A request is one short line; anything longer is not ours.
          if (socket->bytesAvailable() > 64) socket->abort();
          return;
        }
        const bool show = socket->readLine(64) == kShowRequest;
        socket->write("ok\n");
        socket->disconnectFromServer();
        if (show) show_();
      });
    }
  });
}

ShowRequestServer::~ShowRequestServer() = default;

bool ShowRequestServer::Listening() const { return server_->isListening(); }

bool BecomeSingleInstance(const std::string& directory) {
  if (AcquireSingleInstance(directory)) return true;
  const auto end = std::chrono::steady_clock::now() + kHolderWait;
  while (std::chrono::steady_clock::now() < end) {
    if (AskToShow(directory) != Answer::NoInstance) return false;
    QThread::msleep(kAttemptWaitMs);
    if (AcquireSingleInstance(directory)) return true;
  }
  return false;
}

}  // namespace glimmora
