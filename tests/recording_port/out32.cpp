// A stand-in port library for tests: Out32 records every (port, value) call instead of
// touching hardware; RecordedOut32 hands the records to the test. When the environment names
// a file in GLIMMORA_OUT32_LOG, each call is appended to it as a line "port value" instead, so
// a test can follow the writes of a program it started (which never asks for its records, so
// keeping them too would grow the program's memory for as long as it runs); with
// GLIMMORA_OUT32_TIMES set as well, each line also carries the steady clock's time of the
// call in nanoseconds, "port value time", for timing the program's steps. HoldOut32 makes the next call hang
// until ReleaseOut32, as a port that stops answering would. PortPresent answers 1 unless
// SetPortPresent(0) was called, as the real library answers on a machine without a port.
//
// GLIMMORA_OUT32_CLAIM names a file through which the library claims the port as the real one
// does: once, at the first call, without waiting, and exclusively (an flock on that file), until it is
// unloaded. A library whose claim failed answers PortPresent 0 and records nothing, for the
// rest of its life. GLIMMORA_OUT32_DELAY_MS makes each call take that long after it was
// recorded, as a slow port would.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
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
std::once_flag claimOnce;
int claim = -1;       // the claimed file's descriptor; set once under claimOnce
bool claimed = true;  // set once under claimOnce

// True when this library holds the port (always, without GLIMMORA_OUT32_CLAIM).
bool Claimed() {
  std::call_once(claimOnce, [] {
    const char* path = std::getenv("GLIMMORA_OUT32_CLAIM");
    if (path == nullptr) return;
    claim = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    claimed = claim >= 0 && flock(claim, LOCK_EX | LOCK_NB) == 0;
  });
  return claimed;
}

__attribute__((destructor)) void ReleaseClaim() {
  if (claim >= 0) close(claim);
}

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

extern "C" __attribute__((visibility("default"))) int PortPresent() { return Claimed() ? portPresent.load() : 0; }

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

// Records one call. Requires recordsMutex.
static void Record(short port, short value) {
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

extern "C" __attribute__((visibility("default"))) void Out32(short port, short value) {
  WaitWhileHeld();
  if (!Claimed()) return;
  std::lock_guard lock(recordsMutex);
  Record(port, value);
  if (const char* delay = std::getenv("GLIMMORA_OUT32_DELAY_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
  }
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
