// Time from sound to light through the whole program path: 50 noise bursts (300 ms, peak
// amplitude 16000) after half a second of silence each are played into the null sink of a
// private PulseAudio daemon, the real capture records its monitor, the engine runs its passes
// in mode 4 (the shipped preset LevelMeter's mode) with its loop and real clock on its own
// thread, and the device outputs go to a recording USB transport and, through the DMX
// library, to a private olad. Four cases: no effect, the preset's running lights (the shipped
// effect file's item 9) playing in the silence between the bursts, and, with no effect, each
// burst played by a new stream after silence: after the half second, and (20 bursts) after a
// silence longer than the capture's hold, after which PulseAudio has corked the capture's
// monitor stream and the new stream uncorks it (under PipeWire the passive monitor stream is
// never corked). For each burst two times are taken from the moment its first sample is
// played by the sink:
//  - usb: the first USB report after which at least 12 channels are lit;
//  - dmx: olad announcing at least 12 of DMX channels 1..18 at 255.
// Also reported: the median time to the first pass whose spectrum sounds and to the arrival of
// the fragment it saw, the time from that fragment's arrival to the pass, and the number of
// bursts whose first sounding pass did not light them (the USB report came later), and of
// those first sounding passes whose level word still said silence. With the running lights,
// the first sounding spectrum is often the look the engine takes between two channels of a line.
// The running lights never light more than 8 channels, so only the level meter's answer to a
// burst counts. Reports median and 95th percentile of each in milliseconds as counters. Needs
// root (the daemons run in a private network namespace with only loopback).
//
// Each burst lit late (USB after 25 ms or DMX after 40 ms) is written to stderr as a timeline
// from shortly before its first sample was played: the engine's passes (their level, whether
// the spectrum sounded, the time of the ring's latest fragment and how many fragments came
// since the pass before), the looks between a line's channels, the sleeps the engine asked
// for, the USB reports and olad's DMX frames with the number of channels they light.
#include <benchmark/benchmark.h>
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/ClientWrapper.h>
#include <ola/client/OlaClient.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/engine_selection_operations.h"
#include "app/sound_input.h"
#include "core/control_ids.h"
#include "devices/dmx_library.h"
#include "devices/frame_fan_out.h"
#include "devices/hid_transport.h"
#include "devices/platform/x11_keyboard.h"
#include "devices/port_library.h"
#include "devices/usb_link.h"
#include "engine/effects.h"
#include "engine/engine_loop.h"
#include "engine/platform/sleep_clock.h"
#include "hotkeys/hotkeys.h"
#include "sound/band_analysis.h"
#include "tests/doubles/scripted_hotkey_keys.h"
#include "tests/support/ola_daemon.h"
#include "tests/support/ola_universe_watch.h"
#include "tests/support/pin_lists.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kBursts = 50;
constexpr int kRate = 22050;
constexpr int kChunk = kRate / 100;  // 10 ms
constexpr int kBurstChunks = 30;     // 300 ms
constexpr int kLitChannels = 12;     // the level meter's answer to a burst; an effect line lights fewer
constexpr int kEffectItem = 9;       // LevelMeter.patt's EFFECT SDU
constexpr int kVendor = 0x16c0;
constexpr int kProduct = 0x05df;

std::string RunDir() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  self.erase(self.rfind('/'));
  return self.substr(0, self.rfind('/') + 1) + "run/";
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What happened around one burst, in order, from the engine's, the devices' and olad's threads.
class Trace {
 public:
  enum class Kind { kPass, kLook, kSleep, kUsb, kDmx };
  struct Event {
    Clock::time_point at;
    Kind kind;
    int value;  // the pass's input level; the sleep in ms; the channels a report or frame lights
    bool sounding = false;
    Clock::time_point fragment{};  // passes: when the ring's latest samples were written
    std::uint64_t fragments = 0;   // passes: writes to the ring since the pass before
    int heard = 0;                 // passes: samples in the ring since its first that is not 0
  };
  Trace() { events_.reserve(4096); }
  void Add(const Event& event) {
    std::lock_guard lock(mutex_);
    if (events_.size() < events_.capacity()) events_.push_back(event);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // The first pass whose spectrum sounded: when it started and when the fragment it saw had
  // arrived; none when no pass sounded.
  std::optional<std::pair<Clock::time_point, Clock::time_point>> FirstSoundingPass() const {
    std::lock_guard lock(mutex_);
    for (const Event& e : events_) {
      if (e.kind == Kind::kPass && e.sounding) return std::pair(e.at, e.fragment);
    }
    return std::nullopt;
  }
  // The timeline in ms from `played`, from 40 ms before it up to 5 ms after `until`.
  void Print(int burst, Clock::time_point played, Clock::time_point until) const {
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "burst %d (ms from its first played sample):\n", burst);
    for (const Event& e : events_) {
      if (e.at < played - 40ms || e.at > until + 5ms) continue;
      const double at = Millis(e.at - played);
      switch (e.kind) {
        case Kind::kPass:
          std::fprintf(stderr, "  %7.2f pass level %5d %s, %4d samples of sound, latest fragment at %7.2f, %llu new\n",
                       at, e.value, e.sounding ? "sounding" : "silent  ", e.heard,
                       e.fragment == Clock::time_point{} ? -999.0 : Millis(e.fragment - played),
                       static_cast<unsigned long long>(e.fragments));
          break;
        case Kind::kLook:
          std::fprintf(stderr, "  %7.2f look between channels: %s\n", at, e.sounding ? "sounding" : "silent");
          break;
        case Kind::kSleep:
          std::fprintf(stderr, "  %7.2f sleep %d ms\n", at, e.value);
          break;
        case Kind::kUsb:
          std::fprintf(stderr, "  %7.2f usb report, %d lit\n", at, e.value);
          break;
        case Kind::kDmx:
          std::fprintf(stderr, "  %7.2f dmx frame, %d lit\n", at, e.value);
          break;
      }
    }
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// The engine's clock, noting each sleep it asks for.
class TracedClock : public glimmora::Clock {
 public:
  explicit TracedClock(Trace& trace) : trace_(trace) {}
  void SleepMs(int milliseconds, std::stop_token stop) override {
    trace_.Add({std::chrono::steady_clock::now(), Trace::Kind::kSleep, milliseconds});
    clock_.SleepMs(milliseconds, stop);
  }

 private:
  Trace& trace_;
  SleepClock clock_;
};

// One controller whose reports are kept: the time of the first report after which at least
// kLitChannels channels are lit (each pin drives its own channel).
class TimedHidTransport : public HidTransport {
 public:
  explicit TimedHidTransport(Trace& trace) : trace_(trace) {}
  std::vector<HidDeviceRecord> Enumerate() override { return {{"timed", kVendor, kProduct, 1}}; }
  HidHandle OpenPath(const std::string&) override { return this; }
  void Close(HidHandle) override {}
  int Write(HidHandle, const std::uint8_t* data, std::size_t length) override {
    std::lock_guard lock(mutex_);
    if (length >= 2 && data[1] < 192) {
      ports_[data[1] >> 6] = data[1] & 63;
      const int lit = std::popcount(ports_[0]) + std::popcount(ports_[1]) + std::popcount(ports_[2]);
      const Clock::time_point now = Clock::now();
      if (lit != traced_) trace_.Add({now, Trace::Kind::kUsb, lit});
      traced_ = lit;
      if (lit >= kLitChannels && !lit_) lit_ = now;
    }
    return static_cast<int>(length);
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    lit_.reset();
  }
  std::optional<Clock::time_point> Lit() const {
    std::lock_guard lock(mutex_);
    return lit_;
  }

 private:
  Trace& trace_;
  mutable std::mutex mutex_;
  unsigned ports_[3] = {};  // the pins of ports C, B, D, as the last reports set them
  int traced_ = 0;          // the channels lit by the last report
  std::optional<Clock::time_point> lit_;
};

// Plays noise bursts into the default sink and notes when each burst's first sample is played.
// Either one stream plays silence without a break and a burst when asked (the moment of
// writing plus the stream's latency), or each burst is played by a stream of its own, opened
// for it and closed after it, as a player that starts after silence: the capture has corked
// its monitor while nothing played, and the new stream uncorks it. Such a stream starts
// playing as soon as its first 10 ms are written; its first sample is played when its last
// is, less the burst's length (the stream's latency after the last write).
class BurstPlayer {
 public:
  explicit BurstPlayer(bool streamPerBurst) : streamPerBurst_(streamPerBurst) {}
  bool Start() {
    if (!streamPerBurst_ && (stream_ = Open()) == nullptr) return false;
    thread_ = std::thread([this] { Play(); });
    return true;
  }
  ~BurstPlayer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  // Starts one burst and returns at once.
  void Burst() {
    std::lock_guard lock(mutex_);
    played_.reset();
    failed_ = false;
    burst_ = true;
    changed_.notify_all();
  }
  // When the burst's first sample was played, once that is known; none when its stream could
  // not be opened.
  std::optional<Clock::time_point> Played() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return played_.has_value() || failed_; });
    return played_;
  }

 private:
  // A stream of its own starts playing once 10 ms are written; the one that plays without a
  // break, once its buffer is full.
  pa_simple* Open() const {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // A buffer as large as a media player's, so that the sink's pace is set by the capture.
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(250'000, &spec));
    attributes.prebuf =
        streamPerBurst_ ? static_cast<std::uint32_t>(kChunk * sizeof(std::int16_t)) : static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    return pa_simple_new(nullptr, "latency bench", PA_STREAM_PLAYBACK, nullptr, "bursts", &spec, nullptr, &attributes,
                         nullptr);
  }

  void Note(std::optional<Clock::time_point> played) {
    std::lock_guard lock(mutex_);
    played_ = played;
    failed_ = !played;
    changed_.notify_all();
  }

  void Play() {
    std::vector<std::int16_t> silence(kChunk, 0);
    std::vector<std::int16_t> tone(static_cast<std::size_t>(kChunk * kBurstChunks));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-16000, 16000);
    for (std::int16_t& value : tone) value = static_cast<std::int16_t>(sample(random));
    const std::size_t chunkBytes = kChunk * sizeof(std::int16_t);
    while (true) {
      bool burst = false;
      {
        std::unique_lock lock(mutex_);
        if (streamPerBurst_) changed_.wait(lock, [this] { return burst_ || stop_; });
        if (stop_) return;
        burst = std::exchange(burst_, false);
      }
      if (!burst) {
        pa_simple_write(stream_, silence.data(), chunkBytes, nullptr);
        continue;
      }
      if (!streamPerBurst_) {
        const pa_usec_t latency = pa_simple_get_latency(stream_, nullptr);
        Note(Clock::now() + std::chrono::microseconds(latency));
        for (int c = 0; c < kBurstChunks; ++c) pa_simple_write(stream_, tone.data() + c * kChunk, chunkBytes, nullptr);
        continue;
      }
      pa_simple* own = Open();
      if (own == nullptr) {
        Note(std::nullopt);
        continue;
      }
      for (int c = 0; c < kBurstChunks; ++c) pa_simple_write(own, tone.data() + c * kChunk, chunkBytes, nullptr);
      const pa_usec_t latency = pa_simple_get_latency(own, nullptr);
      Note(Clock::now() + std::chrono::microseconds(latency) - kBurstChunks * 10ms);
      pa_simple_drain(own, nullptr);
      pa_simple_free(own);
    }
  }

  const bool streamPerBurst_;
  pa_simple* stream_ = nullptr;  // the stream that plays without a break
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;                        // guarded by mutex_
  bool burst_ = false;                       // guarded by mutex_
  bool failed_ = false;                      // guarded by mutex_
  std::optional<Clock::time_point> played_;  // guarded by mutex_
};

// The real capture, with the time of each pass's spectrum that sounds, so that a burst's first
// sounding pass can be told apart from the pass that first lit it.
class TimedCapture : public Capture {
 public:
  TimedCapture(RingCapture& capture, Trace& trace) : capture_(capture), trace_(trace) {}
  std::uint32_t Level() override {
    passStart_ = Clock::now();
    level_ = capture_.Level();
    levelRead_ = true;
    return level_;
  }
  void Spectrum(std::span<float, kSpectrumBins> out) override {
    capture_.Spectrum(out);
    // The engine also looks at the spectrum alone between the channels of an effect line.
    const bool passLevel = std::exchange(levelRead_, false);
    std::array<float, kSlots> bands;
    KeyLevels keys;
    SumBands(out, bands, keys);
    const bool sounding = !IsSilent(bands[kTotalSlot]);
    if (passLevel) {
      const SampleRing::Tally tally = capture_.Ring().Count();
      const Clock::time_point written{Clock::duration(tally.written)};
      capture_.Ring().Latest(latest_);
      const auto sound = std::find_if(latest_.begin(), latest_.end(), [](std::int16_t v) { return v != 0; });
      trace_.Add({passStart_, Trace::Kind::kPass, InputLevelOf(level_), sounding, written, tally.version - version_,
                  static_cast<int>(latest_.end() - sound)});
      version_ = tally.version;
    } else {
      trace_.Add({Clock::now(), Trace::Kind::kLook, 0, sounding});
    }
    std::lock_guard lock(mutex_);
    if (sounding && !sounding_) {
      sounding_ = Clock::now();
      if (passLevel && InputLevelOf(level_) == 0) ++levelBehind_;
    }
  }
  bool WaitForSamples(glimmora::Clock& clock, Clock::duration wait, std::stop_token stop) override {
    return capture_.WaitForSamples(clock, wait, stop);
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    sounding_.reset();
  }
  std::optional<Clock::time_point> Sounding() const {
    std::lock_guard lock(mutex_);
    return sounding_;
  }
  // First sounding passes whose level word still said silence.
  int LevelBehind() const {
    std::lock_guard lock(mutex_);
    return levelBehind_;
  }

 private:
  RingCapture& capture_;
  Trace& trace_;
  // Engine thread only:
  std::uint32_t level_ = 0;
  bool levelRead_ = false;
  Clock::time_point passStart_;
  std::uint64_t version_ = 0;  // the ring's version at the pass before
  std::array<std::int16_t, SampleRing::kCapacity> latest_{};
  mutable std::mutex mutex_;
  std::optional<Clock::time_point> sounding_;  // the first sounding spectrum since Forget
  int levelBehind_ = 0;
};

// Follows DMX channels 1..18 as olad announces them.
struct DmxWatcher {
  void OnDmx(const ola::client::DMXMetadata&, const ola::DmxBuffer& data) {
    litCount = 0;
    for (unsigned c = 0; c < 18; ++c) litCount += data.Get(c) == 255 ? 1 : 0;
    const Clock::time_point now = Clock::now();
    trace->Add({now, Trace::Kind::kDmx, litCount});
    if (litCount >= kLitChannels && !lit) lit = now;
  }
  void OnRegistered(const ola::client::Result& result) { registered = result.Success(); }
  Trace* trace = nullptr;
  int litCount = -1;
  std::optional<Clock::time_point> lit;
  bool registered = false;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(index, values.size() - 1)];
}

// Arguments: effect 0 none, 1 the running lights playing between the bursts; new_stream 0 one
// stream plays silence between the bursts, 1 each burst comes on a new stream after half a
// second of silence, 2 on a new stream after a silence past the capture's hold.
void BM_NoiseBurstToLight(benchmark::State& bench) {
  if (geteuid() != 0 || !OlaDaemon::EnterPrivateNetwork()) {
    bench.SkipWithError("needs root for a private network namespace");
    return;
  }
  PulseDaemon pulse;
  OlaDaemon olad;
  if (!pulse.Start() || !olad.Start()) {
    bench.SkipWithError("PulseAudio or olad did not start");
    return;
  }
  pulse.PointClientsHere();

  ProcessState state;
  ControlStore store;
  Indicators indicators(state, store);
  ChannelState channels(state, store, indicators);
  testing::MapEachPinToItsChannel(store);
  store.SetChangeNotifier([] {});
  state.UsbVendorId = kVendor;
  state.UsbProductId = kProduct;
  Trace trace;
  TimedHidTransport transport(trace);
  UsbLink usb(state, transport);
  usb.UsbCheck();
  PortLibrary port(RunDir());
  X11Keyboard keyboard(":31999");  // no display: the lock keys stay out of the path
  DmxLibrary dmx(RunDir());
  SoundInput input;
  PulseCapture& capture = input.capture;
  if (!dmx.Load() || !capture.Start()) {
    bench.SkipWithError("the DMX library or the capture did not start");
    return;
  }
  FrameFanOut outputs(state, store, {&usb, &port, &keyboard, &dmx});
  TracedClock clock(trace);
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps(state, store, channels, indicators);
  Hotkeys hotkeys(state, store, keys, selectionOps);
  TimedCapture timedCapture(input.spectrum, trace);
  Engine engine(state, store, timedCapture, clock, outputs, channels, indicators, hotkeys, selectionOps, 1);
  store.SelectNumber(ModeCombo, 4);
  TempWorkingDirectory folder;
  if (bench.range(0) == 1) {
    std::filesystem::copy_file(RunDir() + "effect.sdu", folder.Path() + "effect.sdu");
    {
      std::lock_guard lock(state.namesMutex);
      state.LanguageName = "English";
    }
    ListEffects(state, store);
    store.SelectNumber(EffectCombo, kEffectItem);
    LoadEffect(state, store, store.ItemText(EffectCombo, kEffectItem));
  }

  ola::client::OlaClientWrapper wrapper(false);
  if (!wrapper.Setup()) {
    bench.SkipWithError("no OLA client connection");
    return;
  }
  DmxWatcher watcher;
  watcher.trace = &trace;
  ola::io::SelectServer* server = testing::WatchUniverseOne(wrapper, watcher);
  auto runOla = [&](Clock::duration limit, auto done) {
    const Clock::time_point end = Clock::now() + limit;
    while (!done() && Clock::now() < end) server->RunOnce(ola::TimeInterval(0, 1000));
  };

  BurstPlayer player(bench.range(1) != 0);
  const bool pastHold = bench.range(1) == 2;
  const int bursts = pastHold ? 20 : kBursts;
  if (!player.Start()) {
    bench.SkipWithError("no playback stream");
    return;
  }
  std::jthread engineThread([&](std::stop_token stop) { engine.Run(stop); });
  for (int i = 0; i < 100 && capture.State() != CaptureState::kRecording; ++i) std::this_thread::sleep_for(50ms);

  std::vector<double> usbMs;
  std::vector<double> dmxMs;
  std::vector<double> soundMs;
  std::vector<double> fragmentMs;  // the fragment the first sounding pass saw arrived
  std::vector<double> passWaitMs;  // from that fragment's arrival to the pass
  int darkFirstPasses = 0;
  for (auto _ : bench) {
    for (int b = 0; b < bursts; ++b) {
      // Silence long enough for the engine to switch every channel off and the effect to
      // play; DMX channels 1..18 are set back to 0 by hand, since the level meter's silence
      // sends no values.
      std::this_thread::sleep_for(pastHold ? PulseCapture::kCorkHold + 1s : 500ms);
      for (int c = 1; c <= 18; ++c) dmx.ChannelSet(c, 0);
      runOla(2s, [&] { return watcher.litCount >= 0 && watcher.litCount < kLitChannels; });
      // The DMX writer sends at most one frame per 25 ms: the burst waits until that zero
      // frame no longer holds back the next one, so the figure is the program's own.
      std::this_thread::sleep_for(50ms);
      transport.Forget();
      timedCapture.Forget();
      watcher.lit.reset();
      trace.Clear();
      player.Burst();
      runOla(2s, [&] { return watcher.lit.has_value() && transport.Lit().has_value(); });
      const std::optional<Clock::time_point> burstPlayed = player.Played();
      if (!burstPlayed) {
        bench.SkipWithError("no playback stream");
        break;
      }
      const Clock::time_point played = *burstPlayed;
      const auto usbLit = transport.Lit();
      if (usbLit) usbMs.push_back(Millis(*usbLit - played));
      if (watcher.lit) dmxMs.push_back(Millis(*watcher.lit - played));
      if (!usbLit || !watcher.lit || *usbLit - played > 25ms || *watcher.lit - played > 40ms) {
        trace.Print(b, played, std::max(usbLit.value_or(played + 200ms), watcher.lit.value_or(played + 200ms)));
      }
      if (const auto pass = trace.FirstSoundingPass()) {
        fragmentMs.push_back(Millis(pass->second - played));
        passWaitMs.push_back(Millis(pass->first - pass->second));
      }
      if (const auto sounding = timedCapture.Sounding()) {
        soundMs.push_back(Millis(*sounding - played));
        // The first sounding pass sends its frame at once; 20 ms later, it lit nothing.
        if (const auto lit = transport.Lit(); lit && *lit - *sounding > 20ms) ++darkFirstPasses;
      }
      std::this_thread::sleep_for(300ms);  // the rest of the burst
    }
  }
  engineThread.request_stop();
  engineThread.join();
  bench.counters["usb_median_ms"] = Percentile(usbMs, 0.5);
  bench.counters["usb_p95_ms"] = Percentile(usbMs, 0.95);
  bench.counters["dmx_median_ms"] = Percentile(dmxMs, 0.5);
  bench.counters["dmx_p95_ms"] = Percentile(dmxMs, 0.95);
  bench.counters["sound_median_ms"] = Percentile(soundMs, 0.5);
  bench.counters["sound_fragment_median_ms"] = Percentile(fragmentMs, 0.5);
  bench.counters["pass_wait_median_ms"] = Percentile(passWaitMs, 0.5);
  bench.counters["pass_wait_p95_ms"] = Percentile(passWaitMs, 0.95);
  bench.counters["dark_first_passes"] = darkFirstPasses;
  bench.counters["level_behind"] = timedCapture.LevelBehind();
  bench.counters["usb_seen"] = static_cast<double>(usbMs.size());
  bench.counters["dmx_seen"] = static_cast<double>(dmxMs.size());
}
BENCHMARK(BM_NoiseBurstToLight)
    ->ArgNames({"effect", "new_stream"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace glimmora
