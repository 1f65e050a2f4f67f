// The DMX library's writer: callers set channel values, a thread of its own sends the
// latest frame of universe 1 through its transport (olad, the OLA daemon, in the library).
//
// - Frames are coalesced: at most one per kFramePeriod, always carrying the newest values.
//   Values set together (an engine pass's frame) are paced only against the frames that
//   carried values set together, so a stream of single values (an effect line's channels, one
//   every few milliseconds) or a refresh never delays a pass's frame; at most two frames go
//   out per kFramePeriod.
// - Without olad nothing is sent and nothing fails; a connection is tried at most once per
//   kReconnectPeriod, and after a reconnection the whole current frame is sent again.
// - While connected and idle, the current frame is sent again every kRefreshPeriod.
// - Set never waits for olad: it only takes a short lock to store the value.
// - Stop sends values still pending (the shutdown's zeros) as one last frame before the
//   writer ends, without waiting out the frame period, and keeps the connection open until
//   kLastFrameLinger after the newest frame so that olad reads it; it gives up on that frame when the
//   writer cannot start sending it within kLastFramePeriod (it may be in the middle of a
//   frame to a slow olad).
//
// Thread: Set from any thread; Stop once (at unload or exit), after which Set only stores.
// The destructor stops the writer.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "dmx_transport.h"

namespace glimmora::dmx {

inline constexpr unsigned kUniverse = 1;
inline constexpr int kSlotCount = 512;
inline constexpr std::chrono::milliseconds kFramePeriod{25};
inline constexpr std::chrono::milliseconds kReconnectPeriod{1000};
inline constexpr std::chrono::milliseconds kRefreshPeriod{1000};
inline constexpr std::chrono::milliseconds kLastFramePeriod{100};
inline constexpr std::chrono::milliseconds kLastFrameLinger{200};

class DmxWriter {
 public:
  explicit DmxWriter(std::unique_ptr<DmxTransport> transport);
  ~DmxWriter();
  DmxWriter(const DmxWriter&) = delete;
  DmxWriter& operator=(const DmxWriter&) = delete;

  // Channel c (1..512) is slot c - 1; other channels are ignored. Values are clamped to
  // 0..255. Starts the writer thread on first use.
  void Set(int channel, int value);
  // channels[i] := values[i] for each i, as one change: no frame carries some of these values
  // without the others, and the writer is woken once.
  void Set(std::span<const int> channels, std::span<const int> values);
  // Sends the pending values, ends the writer thread and waits for it.
  void Stop();
  // Whether the last frame the writer tried to send reached olad.
  bool Connected() const { return connected_.load(); }

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // Stores one value; true when the frame changed (or the writer has yet to send a first one).
  bool StoreLocked(int channel, int value);
  // After a change: starts the writer, or wakes it when `needed`.
  void WakeLocked(bool needed);

  std::unique_ptr<DmxTransport> transport_;  // used on the writer's thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::array<std::uint8_t, kSlotCount> frame_{};  // guarded by mutex_
  bool dirty_ = false;                            // guarded by mutex_
  bool together_ = false;                         // guarded by mutex_: the change holds values set together
  bool stopping_ = false;                         // guarded by mutex_
  Clock::time_point lastFrameDeadline_;           // guarded by mutex_, set with stopping_
  std::atomic<bool> connected_ = false;           // written by the writer thread
  std::thread thread_;                            // started under mutex_
};

}  // namespace glimmora::dmx
