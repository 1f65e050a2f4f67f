// scripts/check_layers.sh: the source tree includes one way only, and the check itself
// tells an include against the order from one that follows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using testing::RunShell;
using testing::ShellQuote;

// The layer checker in the source tree; both tests run it with one argument, the root of the tree
// to check.
const std::string kScript = GLIMMORA_SOURCE_DIR "/scripts/check_layers.sh";

TEST(Layers, SourceTreeIncludesOneWay) {
  // Exit code 0 means every include in the real source tree follows the order; on failure the
  // script's own output shows in the test message.
  const testing::ShellResult result = RunShell(kScript + " " + ShellQuote(GLIMMORA_SOURCE_DIR));
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(Layers, CheckTellsUpwardIncludesFromDownwardOnes) {
  // Each case is one source file holding one quoted include, and allowed says whether the checker
  // must accept it.
  const struct {
    const char* file;
    const char* include;
    bool allowed;
  } cases[] = {
      {"core/a.h", "core/b.h", true},
      {"core/a.cpp", "engine/b.h", false},
      {"engine/a.cpp", "core/b.h", true},
      {"engine/a.cpp", "settings/b.h", false},
      {"engine/a.h", "devices/b.h", false},
      {"settings/a.cpp", "engine/b.h", true},
      {"settings/a.cpp", "devices/b.h", false},
      {"devices/a.cpp", "engine/b.h", true},
      {"ui/a.h", "app/b.h", false},
      {"ui/a.cpp", "settings/b.h", true},
      {"app/a.cpp", "engine/platform/b.h", true},
      {"engine/a.cpp", "engine/platform/b.h", false},
      {"engine/platform/a.cpp", "engine/platform/b.h", true},
      {"engine/platform/a.cpp", "core/b.h", true},
      {"devices/platform/a.cpp", "engine/platform/b.h", false},
      {"engine/a.cpp", "sound/b.h", true},
      {"sound/a.cpp", "engine/b.h", false},
      {"engine/a.cpp", "sound/platform/b.h", false},
      {"app/a.cpp", "sound/platform/b.h", true},
      {"hotkeys/a.cpp", "engine/b.h", true},
      {"engine/a.h", "hotkeys/b.h", false},
      {"hotkeys/platform/a.cpp", "hotkeys/b.h", true},
      {"ui/a.cpp", "hotkeys/platform/b.h", false},
      {"app/a.cpp", "tests/b.h", false},
      {"core/a.h", "../ui/b.h", false},
      {"devices/dmx_library/a.cpp", "b.h", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
    // A fresh tree for each case, so a file left by an earlier case cannot change the result.
    TempWorkingDirectory temp;
    const std::filesystem::path file = temp.Path() + c.file;
    std::filesystem::create_directories(file.parent_path());
    // The include sits on the third line, spaced around the hash, after an angle-bracket include:
    // the system include must not count, and the spaced directive must still be found.
    WriteFileBytes(file.string(), std::string("#pragma once\n#include <vector>\n  #  include \"") + c.include + "\"\n");
    const testing::ShellResult result = RunShell(kScript + " " + ShellQuote(temp.Path()));
    EXPECT_EQ(result.exitCode, c.allowed ? 0 : 1) << result.output;
    if (!c.allowed) {
      // A refused include is named as path, line and target, e.g. "core/a.cpp:3: includes
      // engine/b.h", with the path relative to the checked root.
      EXPECT_NE(result.output.find(std::string(c.file) + ":3: includes " + c.include), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace glimmora
