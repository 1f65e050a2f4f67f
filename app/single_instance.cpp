#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace glimmora {
namespace {

constexpr const char* kLockName = "/Glimmora";
constexpr const char* kSocketName = "/Glimmora.socket";
constexpr const char* kShowRequest = "show\n";
constexpr int kConnectAttempts = 30;  // about 3 s for an instance still starting up
constexpr int kAttemptWaitMs = 100;
constexpr int kAnswerWaitMs = 1000;

QString SocketPath(const std::string& directory) { return QString::fromStdString(directory + kSocketName); }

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

bool AskRunningInstanceToShow(const std::string& directory) {
  if (directory.empty()) return false;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(directory));
    if (!socket.waitForConnected(kAnswerWaitMs)) {
      QThread::msleep(kAttemptWaitMs);
      continue;
    }
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kAnswerWaitMs);
    return socket.waitForReadyRead(kAnswerWaitMs);
  }
  return false;
}

}  // namespace glimmora
