// The engine's idle loop against the floor of this machine:
//  - BM_QuietSleep: one 5 ms timed wait that a stop request would end, as the engine sleeps
//    between silent passes. Its CPU time per iteration is what one wake-up costs here, the
//    floor under any loop that passes every 5 ms, whatever its passes do.
//  - BM_SilentEngineLoop: the real loop (Engine::Run) in silence, with outputs that go nowhere,
//    on a thread of its own for a second per iteration; counters give that thread's share of
//    a core and its wake-ups per second (voluntary and involuntary context switches).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/engine_loop.h"
#include "tests/doubles/engine_rig.h"

namespace glimmora {
namespace {

void BM_QuietSleep(benchmark::State& bench) {
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable_any sleepEnd;
  for (auto _ : bench) {
    std::unique_lock lock(mutex);
    sleepEnd.wait_for(lock, stop.get_token(), std::chrono::milliseconds(Engine::kQuietSleepMs), [] { return false; });
  }
}
BENCHMARK(BM_QuietSleep)->Iterations(400)->Repetitions(5)->ReportAggregatesOnly(true);

// Context switches of one thread of this process so far.
long ContextSwitches(pid_t thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_SilentEngineLoop(benchmark::State& bench) {
  EngineRig rig;  // its capture hears silence
  rig.outputs.recording = false;
  rig.store.SetChangeNotifier([] {});
  rig.state.ThresholdsLoaded = 1;

  double cpu = 0;
  long switches = 0;
  double seconds = 0;
  for (auto _ : bench) {
    std::mutex started;
    std::condition_variable ready;
    pid_t thread = 0;
    std::jthread loop([&](std::stop_token stop) {
      {
        std::lock_guard lock(started);
        thread = gettid();
      }
      ready.notify_one();
      rig.engine.Run(stop);
    });
    {
      std::unique_lock lock(started);
      ready.wait(lock, [&] { return thread != 0; });
    }
    clockid_t threadClock{};
    pthread_getcpuclockid(loop.native_handle(), &threadClock);
    const double cpuBefore = CpuSeconds(threadClock);
    const long switchesBefore = ContextSwitches(thread);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cpu += CpuSeconds(threadClock) - cpuBefore;
    switches += ContextSwitches(thread) - switchesBefore;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    loop.request_stop();
  }
  bench.counters["cpu_percent"] = 100 * cpu / seconds;
  bench.counters["wakeups_per_s"] = static_cast<double>(switches) / seconds;
}
BENCHMARK(BM_SilentEngineLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimmora
