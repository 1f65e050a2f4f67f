// The installed launcher, in a tree of its own with a stand-in program that records its
// working directory and arguments: the user's folder follows XDG_DATA_HOME (a relative one is
// ignored), the first start copies every shipped file into it, a shipped file added later
// appears at the next start, and a file the user has changed or replaced by a link is never
// overwritten. Arguments go straight to the program without touching the folder; --lights-off
// runs in the folder (which names the USB controller) without filling it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using testing::RunShell;
using testing::ShellQuote;

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    for (const char* folder : {"usr/bin", "usr/lib/glimmora", "usr/share/glimmora", "home"}) {
      std::filesystem::create_directories(root_ + folder);
    }
    std::filesystem::copy_file(GLIMMORA_BINARY_DIR "/resources/desktop/glimmora", launcher_);
    // The stand-in program writes where it ran and with which arguments.
    WriteFileBytes(root_ + "usr/lib/glimmora/glimmora",
                   "#!/bin/sh\npwd > \"$HOME/ran\"\necho \"$@\" >> \"$HOME/ran\"\n");
    chmod((root_ + "usr/lib/glimmora/glimmora").c_str(), 0755);
    Ship("setting.dat", "X_form = 1\r\n");
    Ship("Calm.patt", "Level = 5\r\n");
    Ship("English.lng", "[MainWin]\r\n");
  }

  void Ship(const std::string& name, const std::string& bytes) {
    WriteFileBytes(root_ + "usr/share/glimmora/" + name, bytes);
  }

  // Runs the launcher with HOME set to the tree's home and the given XDG_DATA_HOME.
  testing::ShellResult Launch(const std::string& dataHome, const std::string& arguments = "") {
    return RunShell("env -u XDG_DATA_HOME HOME=" + ShellQuote(home_) +
                    (dataHome.empty() ? "" : " XDG_DATA_HOME=" + ShellQuote(dataHome)) + " " + launcher_ + " " +
                    arguments);
  }

  std::string Ran() const { return ReadFileBytes(home_ + "/ran").value_or(""); }

  TempWorkingDirectory temp_;
  std::string root_ = temp_.Path();
  std::string home_ = root_ + "home";
  std::string launcher_ = root_ + "usr/bin/glimmora";
};

TEST_F(LauncherTest, UserFolderFollowsXdgDataHomeAndTheProgramRunsThereNamingTheLauncher) {
  struct Case {
    std::string dataHome;
    std::string folder;
  };
  const Case cases[] = {
      {"", home_ + "/.local/share/glimmora"},
      {root_ + "data", root_ + "data/glimmora"},
      {"relative/data", home_ + "/.local/share/glimmora"},
  };
  for (const Case& c : cases) {
    const testing::ShellResult result = Launch(c.dataHome);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(Ran(), c.folder + "\n--launcher=" + launcher_ + "\n") << "XDG_DATA_HOME=" << c.dataHome;
    for (const char* name : {"setting.dat", "Calm.patt", "English.lng"}) {
      EXPECT_EQ(ReadFileBytes(c.folder + "/" + name), ReadFileBytes(root_ + "usr/share/glimmora/" + name)) << name;
    }
  }
}

TEST_F(LauncherTest, LaterStartsAddNewShippedFilesAndKeepTheUsersOwn) {
  const std::string folder = root_ + "data/glimmora/";
  ASSERT_EQ(Launch(root_ + "data").exitCode, 0);
  WriteFileBytes(folder + "setting.dat", "X_form = 300\r\nVID = 5824\r\n");
  std::filesystem::remove(folder + "Calm.patt");
  std::filesystem::remove(folder + "English.lng");
  std::filesystem::create_symlink("/nonexistent/English.lng", folder + "English.lng");
  Ship("setting.dat", "X_form = 2\r\n");
  Ship("Ukrainian.lng", "[MainWin]\r\nac = x\r\n");

  const testing::ShellResult result = Launch(root_ + "data");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadFileBytes(folder + "setting.dat"), "X_form = 300\r\nVID = 5824\r\n");
  EXPECT_EQ(ReadFileBytes(folder + "Ukrainian.lng"), "[MainWin]\r\nac = x\r\n");
  EXPECT_EQ(ReadFileBytes(folder + "Calm.patt"), "Level = 5\r\n");
  EXPECT_EQ(std::filesystem::read_symlink(folder + "English.lng"), "/nonexistent/English.lng");
  // Nothing but the files themselves is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 4);
}

TEST_F(LauncherTest, ArgumentsGoToTheProgramAndLeaveTheFolderAlone) {
  const testing::ShellResult result = Launch(root_ + "data", "--version");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Ran(), root_.substr(0, root_.size() - 1) + "\n--version\n");
  EXPECT_FALSE(std::filesystem::exists(root_ + "data"));
}

TEST_F(LauncherTest, LightsOffRunsInTheUsersFolderWithoutFillingIt) {
  std::filesystem::create_directories(root_ + "data/glimmora");
  const testing::ShellResult result = Launch(root_ + "data", "--lights-off");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Ran(), root_ + "data/glimmora\n--lights-off\n");
  EXPECT_TRUE(std::filesystem::is_empty(root_ + "data/glimmora"));
}

TEST_F(LauncherTest, AFolderThatCannotBeMadeEndsWithAMessage) {
  WriteFileBytes(root_ + "data", "a file where the folder should be");
  const testing::ShellResult result = Launch(root_ + "data");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("glimmora: cannot write the user's folder"), std::string::npos) << result.output;
  EXPECT_EQ(Ran(), "");
}

}  // namespace
}  // namespace glimmora
