// A stand-in port library for tests: Out32 records every (port, value) call instead of
// touching hardware; RecordedOut32 hands the records to the test. When the environment names
// a file in GLIMMORA_OUT32_LOG, each call is appended to it as a line "port value" instead, so
// a test can follow the writes of a program it started (which never asks for its records, so
// keeping them too would grow the program's memory for as long as it runs); with
// GLIMMORA_OUT32_TIMES set as well, each line also carries the steady clock's time of the
// call in nanoseconds, "port value time", for timing the program's steps. HoldOut32 makes the next call hang
// until ReleaseOut32, as a port that stops answering would. PortPresent answers 1 unless
// SetPortPresent(0) was called, as the real library answers on a machine without a port.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {
std::mutex recordsMutex;
std::vector<std::pair<int, int>> records;  // guarded by recordsMutex
std::mutex holdMutex;
std::condition_variable holdChanged;
bool holdNext = false;  // guarded by holdMutex
bool holding = false;   // guarded by holdMutex
std::atomic<int> portPresent = 1;

void WaitWhileHeld() {
  std::unique_lock lock(holdMutex);
  if (!holdNext) return;
  holding = true;
  holdChanged.notify_all();
  holdChanged.wait(lock, [] { return !holdNext; });
  holding = false;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void SetPortPresent(int present) { portPresent = present; }

extern "C" __attribute__((visibility("default"))) int PortPresent() { return portPresent; }

extern "C" __attribute__((visibility("default"))) void HoldOut32() {
  std::lock_guard lock(holdMutex);
  holdNext = true;
}

// Returns once a call hangs in the hold.
extern "C" __attribute__((visibility("default"))) void AwaitHeldOut32() {
  std::unique_lock lock(holdMutex);
  holdChanged.wait(lock, [] { return holding; });
}

extern "C" __attribute__((visibility("default"))) void ReleaseOut32() {
  {
    std::lock_guard lock(holdMutex);
    holdNext = false;
  }
  holdChanged.notify_all();
}

extern "C" __attribute__((visibility("default"))) void Out32(short port, short value) {
  WaitWhileHeld();
  std::lock_guard lock(recordsMutex);
  if (const char* path = std::getenv("GLIMMORA_OUT32_LOG")) {
    if (std::FILE* log = std::fopen(path, "a")) {
      if (std::getenv("GLIMMORA_OUT32_TIMES") != nullptr) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(log, "%d %d %lld\n", port, value,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      } else {
        std::fprintf(log, "%d %d\n", port, value);
      }
      std::fclose(log);
    }
    return;
  }
  records.emplace_back(port, value);
}

// Copies up to `capacity` records as port, value pairs into `out`, forgets them all and
// returns how many there were.
extern "C" __attribute__((visibility("default"))) int RecordedOut32(int* out, int capacity) {
  std::lock_guard lock(recordsMutex);
  const int count = static_cast<int>(records.size());
  for (int i = 0; i < count && i < capacity; ++i) {
    out[2 * i] = records[static_cast<std::size_t>(i)].first;
    out[2 * i + 1] = records[static_cast<std::size_t>(i)].second;
  }
  records.clear();
  return count;
}
