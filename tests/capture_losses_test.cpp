// Lost samples are counted as they come and said once, with the counts by then; a capture
// that lost nothing says nothing.
#include "sound/capture_losses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace glimmora {
namespace {

std::string Logged(std::FILE* log) {
  std::rewind(log);
  std::string text;
  for (int c = std::fgetc(log); c != EOF; c = std::fgetc(log)) text += static_cast<char>(c);
  return text;
}

TEST(CaptureLosses, CountsEveryLossAndSaysSoOnceWithTheCounts) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  CaptureLosses losses;
  losses.Report(log);
  EXPECT_EQ(Logged(log), "");

  // Only the first loss asks for the report.
  EXPECT_TRUE(losses.Hole(441));
  EXPECT_FALSE(losses.Overrun());
  EXPECT_FALSE(losses.Hole(100));
  losses.Report(log);
  EXPECT_FALSE(losses.Overrun());
  losses.Report(log);
  const CaptureLosses::Counts lost = losses.Lost();
  EXPECT_EQ(lost.overruns, 2u);
  EXPECT_EQ(lost.holes, 2u);
  EXPECT_EQ(lost.holeSamples, 541u);
  EXPECT_EQ(Logged(log),
            "Glimmora: the sound capture lost samples (1 overruns, 2 holes of 541 samples): its thread was kept "
            "from reading in time\n");
  std::fclose(log);
}

}  // namespace
}  // namespace glimmora
