// scripts/install-udev-rule.sh: the rule it writes names exactly the given controller's ids
// (as setting.dat holds them, or as lsusb shows them) and no other device; bad ids write
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using testing::RunShell;
using testing::ShellQuote;

// The lines of a rules file that are not comments.
std::string RuleLines(const std::string& file) {
  std::string rules;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find('\n', at);
    const std::string text = file.substr(at, end - at + 1);
    if (text[0] != '#') rules += text;
    at = end == std::string::npos ? file.size() : end + 1;
  }
  return rules;
}

TEST(UdevRuleScript, WritesARuleForTheGivenIdsOnly) {
  struct Case {
    const char* vid;
    const char* pid;
    const char* ids;  // the rule's vendor and product, "" when the ids are refused
  };
  const Case cases[] = {
      {"5824", "1503", "16c0:05df"},
      {"$16C0", "$05DF", "16c0:05df"},
      {"0x16c0", "0X05dF", "16c0:05df"},
      {"0", "65535", "0000:ffff"},
      {"0010", "$a", "000a:000a"},
      {"65536", "1", ""},
      {"16c0", "05df", ""},
      {"", "1", ""},
      {"$", "1", ""},
      {"$10000", "1", ""},
      {"-1", "1", ""},
      {"1", "99999999999999999999", ""},
      {"1 ; touch x", "1", ""},
  };
  for (const Case& c : cases) {
    TempWorkingDirectory temp;
    const testing::ShellResult result =
        RunShell(GLIMMORA_SOURCE_DIR "/scripts/install-udev-rule.sh --rules-dir " + ShellQuote(temp.Path() + "rules") +
                 " " + ShellQuote(c.vid) + " " + ShellQuote(c.pid));
    const std::string rulePath = temp.Path() + "rules/70-glimmora.rules";
    const std::string ids = c.ids;
    if (ids.empty()) {
      EXPECT_EQ(result.exitCode, 2) << c.vid << " " << c.pid;
      EXPECT_FALSE(std::filesystem::exists(rulePath)) << c.vid << " " << c.pid;
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string rule = ReadFileBytes(rulePath).value_or("");
    const std::string line = "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" + ids.substr(0, 4) +
                             "\", ATTRS{idProduct}==\"" + ids.substr(5) + "\", TAG+=\"uaccess\"\n";
    // Comments aside, the file holds that one rule.
    EXPECT_EQ(RuleLines(rule), line) << c.vid << " " << c.pid;
  }
}

// The keyboard LED rule opens the brightness and trigger of the three lock-key LEDs of input
// devices to one group, and nothing else.
TEST(UdevRuleScript, KeyboardLedRuleCoversTheLockLedsOnly) {
  TempWorkingDirectory temp;
  const testing::ShellResult result = RunShell(GLIMMORA_SOURCE_DIR "/scripts/install-udev-rule.sh --rules-dir " +
                                               ShellQuote(temp.Path() + "rules") + " --keyboard-leds someone");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::string rule = ReadFileBytes(temp.Path() + "rules/71-glimmora-leds.rules").value_or("");
  EXPECT_EQ(RuleLines(rule),
            "SUBSYSTEM==\"leds\", KERNEL==\"input*::numlock|input*::capslock|input*::scrolllock\", ACTION==\"add\", "
            "RUN+=\"/bin/chgrp glimmora-leds /sys%p/brightness /sys%p/trigger\", "
            "RUN+=\"/bin/chmod g+w /sys%p/brightness /sys%p/trigger\"\n");
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "rules/70-glimmora.rules"));
}

}  // namespace
}  // namespace glimmora
