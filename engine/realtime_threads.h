// Real-time scheduling for the threads that carry the sound to the lights: the capture's,
// which must read each fragment before the next comes, the engine's, whose passes must wake
// on time for the lights to follow the beat, and the device senders', which must send each
// pass's frame before the next replaces it. On a busy machine (a compile on every core) both wait
// behind other work under normal scheduling. Desktops hand real-time scheduling to ordinary
// programs through a broker (RealtimeKit) that grants it within limits; the broker's client is
// a platform piece behind RealtimeScheduler.
//
// A thread the broker refuses real-time scheduling asks for a raised priority (a negative
// nice level) instead; a thread refused both runs as before. When any thread is refused, one
// line on the error output says so, once.
//
// Thread: any; the scheduler is called on the caller's thread.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <span>
#include <string>

namespace glimmora {

class RealtimeScheduler {
 public:
  virtual ~RealtimeScheduler() = default;
  // Asks that thread `tid` of this process runs real-time at `priority` (the broker may
  // lower it to its limit). Empty when granted, otherwise why not.
  virtual std::string MakeThreadRealtime(pid_t tid, int priority) = 0;
  // Asks that thread `tid` of this process runs at nice level `nice` (the broker may raise
  // it to its limit). Empty when granted, otherwise why not.
  virtual std::string MakeThreadHighPriority(pid_t tid, int nice) = 0;
};

struct SoundThread {
  const char* name;  // for the message
  pid_t tid;
  int priority;  // real-time priority asked for: higher runs first
};

// How the sound threads were raised.
struct RaisedThreads {
  int realtime = 0;
  int highPriority = 0;
  int unchanged = 0;
};

// The nice level asked for a thread refused real-time scheduling.
constexpr int kSoundThreadNice = -11;

// Asks real-time scheduling for each thread, a raised priority for a thread refused it, and
// says once on `log` when any was refused. A thread id of 0 or less is skipped.
RaisedThreads RaiseSoundThreads(RealtimeScheduler& scheduler, std::span<const SoundThread> threads, std::FILE* log);

}  // namespace glimmora
