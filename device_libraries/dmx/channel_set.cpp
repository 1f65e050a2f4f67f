// The DMX library: ChannelSet(channel, value) sets DMX channel `channel` (slot channel - 1
// of universe 1) to `value` (0..255) through olad; ChannelSetMany sets several at once. Calls never wait for olad, and
// ChannelSetNeverWaits says so to the program, which then calls ChannelSet from its engine
// thread directly.
#include <memory>
#include <mutex>
#include <span>

#include "dmx_writer.h"
#include "ola_transport.h"

namespace {

// The writer exists from the first call until the library is unloaded or the process
// exits; an engine thread may still call ChannelSet after that, and such calls do nothing.
// The mutex has no destructor to run, so it stays usable for those late calls.
std::mutex writerMutex;
glimmora::dmx::DmxWriter* writer = nullptr;  // guarded by writerMutex
bool finished = false;                       // guarded by writerMutex

__attribute__((destructor)) void StopWriter() {
  glimmora::dmx::DmxWriter* last = nullptr;
  {
    std::lock_guard lock(writerMutex);
    finished = true;
    last = writer;
    writer = nullptr;
  }
  delete last;  // stops and joins the writer thread
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ChannelSetNeverWaits() { return 1; }

// Non-zero while the frames reach olad (the latest one the writer sent got through).
extern "C" __attribute__((visibility("default"))) int ChannelSetConnected() {
  std::lock_guard lock(writerMutex);
  return writer != nullptr && writer->Connected() ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) void ChannelSet(int channel, int value) {
  std::lock_guard lock(writerMutex);
  if (finished) return;
  if (writer == nullptr) writer = new glimmora::dmx::DmxWriter(std::make_unique<glimmora::dmx::OlaTransport>());
  writer->Set(channel, value);
}

// ChannelSet(channels[i], values[i]) for i in 0..count-1, as one change: the frame that goes
// out next carries all of them or none, so one engine pass never reaches olad in halves.
extern "C" __attribute__((visibility("default"))) void ChannelSetMany(const int* channels, const int* values,
                                                                      int count) {
  if (count <= 0) return;
  std::lock_guard lock(writerMutex);
  if (finished) return;
  if (writer == nullptr) writer = new glimmora::dmx::DmxWriter(std::make_unique<glimmora::dmx::OlaTransport>());
  writer->Set(std::span(channels, static_cast<std::size_t>(count)), std::span(values, static_cast<std::size_t>(count)));
}
