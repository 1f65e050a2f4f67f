// Fans the engine's frames out to the output devices: each frame the engine sends goes, unless
// the outputs are paused, to every device that has a part in it. Each device has a sender thread
// of its own (the latest frame wins, merged with a frame it replaces, see MergeFrames), so a
// device whose writes hang for seconds never holds up a pass nor the other devices. A device
// whose sends never wait (OutputDevice::NeverWaits) is sent to directly, in the pass.
//
// The real devices are the program's (devices/program_devices.h), in their shutdown order.
//
// Once OutputsPaused is set, every frame is dropped here (USB, LPT, and also the lock keys
// and DMX, so that the restored lock states and the DMX zeros of the exit stay).
// SwitchOutputsOff sends the frames posted before the pause, waits for every send under way
// (a direct send included), ends the sender threads and then switches each device off in
// list order, so no engine write can follow the shutdown's all-off values or reach the port
// library after it has been unloaded.
//
// Thread: Send on the engine thread; Flush on any other; SwitchOutputsOff on the main
// thread, once, at exit.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "devices/latest_frame_sender.h"
#include "devices/output_device.h"
#include "devices/program_devices.h"
#include "engine/engine_outputs.h"

namespace glimmora {

class ControlStore;
struct ProcessState;

class FrameFanOut : public EngineOutputs {
 public:
  // The program's devices; the USB controller and the parallel port read their options from
  // the store.
  FrameFanOut(const ProcessState& state, const ControlStore& store, const DeviceLinks& links);
  // Any devices, in their shutdown order; they must outlive the list.
  FrameFanOut(const ProcessState& state, std::vector<OutputDevice*> devices);
  ~FrameFanOut() override;

  void Send(const OutputFrame& frame) override;
  // Returns once every frame sent before has reached its devices or been replaced.
  void Flush();
  // The same for the devices that take a part of `parts` only (for instance the lock-key
  // LEDs, without waiting for a hung controller).
  void Flush(const OutputFrame& parts);
  // The shutdown steps, after OutputsPaused has been set.
  void SwitchOutputsOff();
  // The kernel's ids of the sender threads, for their scheduling: a sender kept from running
  // lets the next pass's frame replace a frame that showed a step.
  std::vector<pid_t> SenderThreadIds() const;

 private:
  FrameFanOut(const ProcessState& state, std::vector<std::unique_ptr<OutputDevice>> owned);
  bool Paused() const;

  const ProcessState& state_;
  std::vector<std::unique_ptr<OutputDevice>> owned_;
  std::vector<OutputDevice*> devices_;
  std::vector<std::unique_ptr<LatestFrameSender<OutputFrame>>> senders_;  // one per device
  std::mutex pausedWrites_;   // held around each Send and around the switch-off's start
  bool switchedOff_ = false;  // guarded by pausedWrites_
};

}  // namespace glimmora
