// One engine pass's output stage as the engine thread sees it: a frame of three USB port
// bytes, the two LPT registers and 18 DMX values handed to the device list, whose sender
// threads pass them on to the scripted HID transport and the recording stand-in port
// library, while the real DMX library takes its values within the call (no olad: they are
// only stored for its writer thread).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "bench/build_dir.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "devices/dmx_library.h"
#include "devices/frame_fan_out.h"
#include "devices/port_library.h"
#include "devices/usb_link.h"
#include "engine/output_frame.h"
#include "tests/doubles/fake_hid_transport.h"
#include "tests/doubles/scripted_lock_keys.h"

namespace glimmora {
namespace {

void BM_OutputStage(benchmark::State& bench) {
  const std::string build = BuildDir();
  ProcessState state;
  state.UsbVendorId = 0x16C0;
  state.UsbProductId = 0x05DF;
  ControlStore store;
  FakeHidTransport transport;
  transport.Attach({"/dev/hidraw3", 0x16C0, 0x05DF, 0x0100});
  UsbLink usb(state, transport);
  usb.UsbCheck();
  PortLibrary port(build + "tests/recording_port/");
  DmxLibrary dmx(build + "run/");
  if (!port.Load() || !dmx.Load()) {
    bench.SkipWithError("the stand-in port library or the DMX library is missing");
    return;
  }
  void* recorder = dlopen((build + "tests/recording_port/" + kPortLibraryFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  auto recorded = reinterpret_cast<int (*)(int*, int)>(dlsym(recorder, "RecordedOut32"));
  ScriptedLockKeys keyboard;
  FrameFanOut outputs(state, store, {&usb, &port, &keyboard, &dmx});

  int pass = 0;
  for (auto _ : bench) {
    OutputFrame frame;
    frame.lamps = LampFrame{};
    for (int k = 1; k < kSlots; ++k) frame.lamps->on[k] = (pass >> (k % 6)) & 1;
    frame.lamps->switchedOn = (static_cast<std::uint32_t>(pass) & 0xFFF) << 4;
    for (int channel = 1; channel <= 18; ++channel) frame.SetDmx(channel, DmxValueOf((pass + channel) & 15));
    outputs.Send(frame);
    if (++pass % 4096 == 0) {
      // Keep the doubles' records from growing without bound.
      bench.PauseTiming();
      outputs.Flush();
      transport.ClearReports();
      int discard[2];
      recorded(discard, 0);
      bench.ResumeTiming();
    }
  }
  dlclose(recorder);
}
BENCHMARK(BM_OutputStage)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace glimmora
