// Single instance: an exclusive flock on <directory>/Glimmora, where the directory is
// $XDG_RUNTIME_DIR or, without it, /tmp/glimmora-<uid>. The lock lives as long as the
// process; a second start finds it taken, asks the running instance to show its window over
// the local socket <directory>/Glimmora.socket, and ends at once. `glimmora --lights-off`
// holds the lock too, for the moment it switches the lamps off; a start meanwhile waits for it.
//
// Thread: main thread, at start-up (the socket server then runs in the Qt event loop).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace glimmora {

// The directory of the lock and the socket: $XDG_RUNTIME_DIR when set, else the private
// directory /tmp/glimmora-<uid>. Empty when that directory cannot be made safe.
std::string InstanceDirectory();

// Makes `path` a directory only this user may enter (0700), or accepts one that already is;
// refuses (empty result, a message on stderr) a symbolic link, a non-directory, a directory
// of another owner or one that others may use. The path on success.
std::string PrivateDirectory(const std::string& path);

// True when this process now holds the lock in `directory`; false when another instance
// holds it. Without a usable directory or lock file the program runs (true). The lock file
// is never opened through a symbolic link.
bool AcquireSingleInstance(const std::string& directory);

// The running instance's side: each connection that sends "show" calls `show`.
class ShowRequestServer : public QObject {
 public:
  ShowRequestServer(const std::string& directory, std::function<void()> show);
  ~ShowRequestServer() override;
  bool Listening() const;

 private:
  std::function<void()> show_;
  std::unique_ptr<QLocalServer> server_;
};

// Start-up's step: true when this process holds the lock in `directory` and runs as the
// instance. Otherwise it asks the holder to show its window and gives false once an instance
// has answered. A holder that does not answer may be an instance still starting, one that is
// ending, or a lights-off run: the lock is tried again between the attempts, for a little
// longer than a lights-off run may last (its watchdog); false when it stays held.
bool BecomeSingleInstance(const std::string& directory);

}  // namespace glimmora
