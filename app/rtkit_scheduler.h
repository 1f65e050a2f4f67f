// RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus), the desktop's broker of
// real-time scheduling: MakeThreadRealtime and MakeThreadHighPriority for threads of this
// process, by their kernel thread id. RealtimeKit only grants real-time scheduling to a
// process whose RLIMIT_RTTIME is at most its RTTimeUSecMax, so that a real-time thread that
// never sleeps is stopped by the kernel; the limit is set before the first request. The
// priority and nice level asked are brought within the broker's MaxRealtimePriority and
// MinNiceLevel. Without a system bus or without the broker every request is refused with the
// bus's reason; no call waits longer than kTimeoutMs.
//
// Thread: any; the blocking calls run on the caller's thread.
#pragma once

#include "engine/realtime_threads.h"

namespace glimmora {

class RtkitScheduler : public RealtimeScheduler {
 public:
  static constexpr int kTimeoutMs = 2000;

  std::string MakeThreadRealtime(pid_t tid, int priority) override;
  std::string MakeThreadHighPriority(pid_t tid, int nice) override;
};

}  // namespace glimmora
