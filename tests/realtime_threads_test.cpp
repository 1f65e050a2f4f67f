// The sound threads ask the desktop's broker for real-time scheduling, fall back to a raised
// priority when it is refused, and say so once whatever the number of threads refused; a
// thread granted real-time scheduling asks for nothing more.
#include "engine/realtime_threads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace glimmora {
namespace {

// A broker that answers every request with the reply it was given, and records the requests.
class ScriptedScheduler : public RealtimeScheduler {
 public:
  ScriptedScheduler(std::string realtime, std::string highPriority)
      : realtime_(std::move(realtime)), highPriority_(std::move(highPriority)) {}
  std::string MakeThreadRealtime(pid_t tid, int priority) override {
    requests.push_back("realtime " + std::to_string(tid) + " " + std::to_string(priority));
    return realtime_;
  }
  std::string MakeThreadHighPriority(pid_t tid, int nice) override {
    requests.push_back("nice " + std::to_string(tid) + " " + std::to_string(nice));
    return highPriority_;
  }
  std::vector<std::string> requests;

 private:
  std::string realtime_;
  std::string highPriority_;
};

std::string Logged(std::FILE* log) {
  std::rewind(log);
  std::string text;
  for (int c = std::fgetc(log); c != EOF; c = std::fgetc(log)) text += static_cast<char>(c);
  return text;
}

TEST(RealtimeThreads, RealtimeWhereGrantedAHigherPriorityWhereRefusedAndOneLineWhenRefused) {
  const std::string nice = std::to_string(kSoundThreadNice);
  const struct {
    const char* name;
    std::string realtime, highPriority;
    std::vector<std::string> requests;
    RaisedThreads raised;
    std::string line;  // empty: nothing said
  } cases[] = {
      {"granted", "", "", {"realtime 101 10", "realtime 102 9"}, {2, 0, 0}, ""},
      {"real-time refused",
       "Operation not permitted",
       "",
       {"realtime 101 10", "nice 101 " + nice, "realtime 102 9", "nice 102 " + nice},
       {0, 2, 0},
       "Glimmora: the sound threads run without real-time scheduling (capture: Operation not permitted), at a "
       "raised priority\n"},
      {"no broker",
       "The name org.freedesktop.RealtimeKit1 was not provided",
       "The name org.freedesktop.RealtimeKit1 was not provided",
       {"realtime 101 10", "nice 101 " + nice, "realtime 102 9", "nice 102 " + nice},
       {0, 0, 2},
       "Glimmora: the sound threads run without real-time scheduling (capture: The name "
       "org.freedesktop.RealtimeKit1 was not provided)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedScheduler scheduler(c.realtime, c.highPriority);
    // A thread that has not started (id 0) is skipped.
    const SoundThread threads[] = {{"capture", 101, 10}, {"idle", 0, 8}, {"engine", 102, 9}};
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    const RaisedThreads raised = RaiseSoundThreads(scheduler, threads, log);
    EXPECT_EQ(scheduler.requests, c.requests);
    EXPECT_EQ(raised.realtime, c.raised.realtime);
    EXPECT_EQ(raised.highPriority, c.raised.highPriority);
    EXPECT_EQ(raised.unchanged, c.raised.unchanged);
    EXPECT_EQ(Logged(log), c.line);
    std::fclose(log);
  }
}

}  // namespace
}  // namespace glimmora
