/*
 * Asks the scheduler to raise each sound thread, falling back from real-time scheduling to a nice
 * level, and tallies the outcomes.
 */
#include "engine/realtime_threads.h"

namespace glimmora {

RaisedThreads RaiseSoundThreads(RealtimeScheduler& scheduler, std::span<const SoundThread> threads, std::FILE* log) {
  RaisedThreads raised;
  std::string refusal;
  for (const SoundThread& thread : threads) {
    if (thread.tid <= 0) continue;
    const std::string realtime = scheduler.MakeThreadRealtime(thread.tid, thread.priority);
    if (realtime.empty()) {
      ++raised.realtime;
      continue;
    }
    // Only the first refusal is kept for the message, however many threads are refused.
    if (refusal.empty()) refusal = std::string(thread.name) + ": " + realtime;
    if (scheduler.MakeThreadHighPriority(thread.tid, kSoundThreadNice).empty()) {
      ++raised.highPriority;
    } else {
      ++raised.unchanged;
    }
  }
  if (!refusal.empty() && log != nullptr) {
    // The suffix appears only when every refused thread got the raised priority; if even one
    // stayed unchanged, the line says nothing about priority.
    std::fprintf(log, "Glimmora: the sound threads run without real-time scheduling (%s)%s\n", refusal.c_str(),
                 raised.unchanged == 0 ? ", at a raised priority" : "");
  }
  return raised;
}

}  // namespace glimmora
