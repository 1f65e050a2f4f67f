// Installation: `cmake --install` into a DESTDIR puts every file where a Linux desktop looks
// for it (launcher, program and libraries, shipped data, desktop entry, AppStream file, theme
// icons, the udev rule script); the desktop entry and the AppStream file pass their
// validators; the installed launcher finds the installed program. The Debian package holds
// the same files and depends on the libraries the program links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using testing::RunShell;
using testing::ShellQuote;

struct InstalledFile {
  const char* path;  // under the prefix /usr
  bool executable;
};

const InstalledFile kInstalled[] = {
    {"bin/glimmora", true},
    {"lib/glimmora/glimmora", true},
    {"lib/glimmora/libglimmora-port.so", false},
    {"lib/glimmora/libglimmora-dmx.so", false},
    {"lib/glimmora/install-udev-rule.sh", true},
    {"share/applications/org.glimmora.Glimmora.desktop", false},
    {"share/metainfo/org.glimmora.Glimmora.metainfo.xml", false},
    {"share/icons/hicolor/16x16/apps/glimmora.png", false},
    {"share/icons/hicolor/22x22/apps/glimmora.png", false},
    {"share/icons/hicolor/24x24/apps/glimmora.png", false},
    {"share/icons/hicolor/32x32/apps/glimmora.png", false},
    {"share/icons/hicolor/48x48/apps/glimmora.png", false},
    {"share/icons/hicolor/64x64/apps/glimmora.png", false},
    {"share/icons/hicolor/128x128/apps/glimmora.png", false},
    {"share/icons/hicolor/256x256/apps/glimmora.png", false},
    {"share/icons/hicolor/scalable/apps/glimmora.svg", false},
};

// Every file of the source tree's data folder, as installed.
std::set<std::string> ShippedData() {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(GLIMMORA_SOURCE_DIR "/data")) {
    files.insert("share/glimmora/" + entry.path().filename().string());
  }
  return files;
}

std::set<std::string> Expected() {
  std::set<std::string> files = ShippedData();
  for (const InstalledFile& file : kInstalled) files.insert(file.path);
  return files;
}

class InstallTest : public ::testing::Test {
 protected:
  TempWorkingDirectory temp_;
};

TEST_F(InstallTest, EveryFileLandsWhereTheDesktopExpectsItAndValidates) {
  const std::string destdir = temp_.Path() + "root";
  const testing::ShellResult install =
      RunShell("DESTDIR=" + ShellQuote(destdir) + " cmake --install " GLIMMORA_BINARY_DIR " --prefix /usr");
  ASSERT_EQ(install.exitCode, 0) << install.output;
  const std::string prefix = destdir + "/usr/";

  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
    if (!entry.is_directory()) found.insert(entry.path().string().substr(prefix.size()));
  }
  EXPECT_EQ(found, Expected());
  for (const InstalledFile& file : kInstalled) {
    struct stat status {};
    ASSERT_EQ(stat((prefix + file.path).c_str(), &status), 0) << file.path;
    EXPECT_EQ((status.st_mode & 0111) != 0, file.executable) << file.path;
  }

  const testing::ShellResult desktop =
      RunShell("desktop-file-validate " + prefix + "share/applications/org.glimmora.Glimmora.desktop");
  EXPECT_EQ(desktop.exitCode, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "");
  const testing::ShellResult metainfo =
      RunShell("appstreamcli validate --no-net " + prefix + "share/metainfo/org.glimmora.Glimmora.metainfo.xml");
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output;

  // The launcher finds the program relative to itself, wherever the tree lies.
  const testing::ShellResult version = RunShell(prefix + "bin/glimmora --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "glimmora " GLIMMORA_VERSION "\n");
}

TEST_F(InstallTest, DebianPackageHoldsTheInstalledFilesAndDependsOnTheLinkedLibraries) {
  const testing::ShellResult pack = RunShell("cd " + ShellQuote(temp_.Path()) +
                                             " && cpack -G DEB --config " GLIMMORA_BINARY_DIR "/CPackConfig.cmake");
  ASSERT_EQ(pack.exitCode, 0) << pack.output;
  const std::string deb = temp_.Path() + "glimmora_" GLIMMORA_VERSION "_amd64.deb";
  ASSERT_TRUE(std::filesystem::exists(deb)) << pack.output;

  // dpkg-deb -c: one line per entry, the path last ("./usr/bin/glimmora").
  const testing::ShellResult contents = RunShell("dpkg-deb -c " + deb);
  ASSERT_EQ(contents.exitCode, 0) << contents.output;
  std::set<std::string> files;
  std::istringstream lines(contents.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == 'd') continue;
    files.insert(line.substr(line.rfind("./usr/") + 6));
  }
  EXPECT_EQ(files, Expected());

  const testing::ShellResult depends = RunShell("dpkg-deb -f " + deb + " Depends");
  for (const char* package : {"libqt6widgets6", "libqt6network6", "libpulse0", "libfftw3-single3", "libhidapi-hidraw0",
                              "libola1", "libx11-6", "libxtst6"}) {
    EXPECT_NE(depends.output.find(package), std::string::npos) << package << " missing from: " << depends.output;
  }
}

}  // namespace
}  // namespace glimmora
