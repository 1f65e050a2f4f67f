// The single-instance guard: the private lock directory used without XDG_RUNTIME_DIR is made
// 0700 and refused when it is not a real directory of this user closed to others; the lock is
// held once and never taken through a symbolic link; a second start's request makes the
// running instance show its window; a start waits for a holder that does not answer (a
// lights-off run) and takes the lock once it is free.
#include "app/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST(PrivateDirectory, IsMadeOrAcceptedOnlyWhenPrivateToThisUser) {
  TempWorkingDirectory temp;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    bool accepted;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, true},
      {"already 0700", [](const std::string& p) { mkdir(p.c_str(), 0700); }, true},
      {"open to others",
       [](const std::string& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 0755);
       },
       false},
      {"open to the group",
       [](const std::string& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 0770);
       },
       false},
      {"a file", [](const std::string& p) { WriteFileBytes(p, ""); }, false},
      {"a link to a private directory",
       [&temp](const std::string& p) {
         mkdir((temp.Path() + "target").c_str(), 0700);
         symlink((temp.Path() + "target").c_str(), p.c_str());
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = temp.Path() + "dir" + std::to_string(n++);
    c.prepare(path);
    EXPECT_EQ(PrivateDirectory(path), c.accepted ? path : std::string()) << c.name;
    if (c.accepted) {
      EXPECT_EQ(ModeOf(path), static_cast<mode_t>(S_IFDIR | 0700)) << c.name;
    }
  }
}

TEST(PrivateDirectory, OneOwnedBySomeoneElseIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "changing a directory's owner needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  TempWorkingDirectory temp;
  const std::string path = temp.Path() + "theirs";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_EQ(PrivateDirectory(path), "");
}

TEST(SingleInstanceLock, IsHeldOnceAndNeverThroughALink) {
  TempWorkingDirectory temp;
  const std::string held = temp.Path() + "held";
  ASSERT_EQ(mkdir(held.c_str(), 0700), 0);
  EXPECT_TRUE(AcquireSingleInstance(held));
  EXPECT_FALSE(AcquireSingleInstance(held)) << "a second holder";

  // A lock file planted as a link is not followed: its target is neither made nor locked.
  const std::string planted = temp.Path() + "planted";
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  ASSERT_EQ(symlink((temp.Path() + "victim").c_str(), (planted + "/Glimmora").c_str()), 0);
  EXPECT_TRUE(AcquireSingleInstance(planted));
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "victim"));
}

TEST(ShowRequest, ASecondStartMakesTheRunningInstanceShowItsWindow) {
  int argc = 1;
  char name[] = "single_instance_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  TempWorkingDirectory temp;
  const std::string directory = temp.Path().substr(0, temp.Path().size() - 1);

  ASSERT_TRUE(AcquireSingleInstance(directory));
  int shown = 0;
  // A socket file left behind by an instance that died does not stop the server.
  WriteFileBytes(directory + "/Glimmora.socket", "");
  ShowRequestServer server(directory, [&shown] { ++shown; });
  ASSERT_TRUE(server.Listening());

  std::atomic<bool> done = false;
  std::atomic<bool> instance = true;
  std::thread second([&] {
    instance = BecomeSingleInstance(directory);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  second.join();
  EXPECT_FALSE(instance);
  EXPECT_EQ(shown, 1);
}

TEST(ShowRequest, AStartWaitsForAHolderThatDoesNotAnswerAndRunsOnceItLetsGo) {
  int argc = 1;
  char name[] = "single_instance_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  TempWorkingDirectory temp;
  const std::string directory = temp.Path().substr(0, temp.Path().size() - 1);
  // A lights-off run holds the lock for a moment and listens on no socket.
  const int holder = open((directory + "/Glimmora").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  std::thread letGo([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    close(holder);
  });
  EXPECT_TRUE(BecomeSingleInstance(directory));
  letGo.join();
  EXPECT_FALSE(AcquireSingleInstance(directory)) << "the start holds the lock";
}

}  // namespace
}  // namespace glimmora
