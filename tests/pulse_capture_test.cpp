// The real capture end to end against a private PulseAudio daemon, wired as the program wires
// it (app/sound_input.h): a tone played into the daemon's null sink comes out of the capture on
// the reference scale; silence is silent; the capture survives the daemon's death, answers
// silence meanwhile and recovers by itself. The source: what the computer plays (the default
// sink's monitor, followed when the default sink changes), the default input, or a source by
// name, switched without a new capture; the server's sources are listed with their
// descriptions. A server that suspends idle devices keeps a recorded input running. A source or
// sink suspended by hand (pactl) while a tone plays gives silence, never the last sound, and
// the tone comes back when it is resumed. A monitor is corked while nothing plays into its sink
// (under PulseAudio after a hold once something has played; under PipeWire its passive stream
// stops with the graph), and the first sound into it is heard. Under PipeWire the fragment
// asked for is one period of the graph at the rate of the device recorded. A capture whose
// process is stopped for seconds while a tone plays loses none of it: it reads the backlog when
// it runs again, and says nothing of losses. No durations are asserted: every wait polls with a
// generous bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <thread>

#include "app/sound_input.h"
#include "tests/support/pulse_daemon.h"

namespace glimmora {
namespace {

using Bins = std::array<float, kSpectrumBins>;

// Polls `done` every 20 ms for up to `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

struct Reading {
  std::uint32_t level = 0;
  int largestBin = 0;
  float largest = 0;
  float total = 0;  // bins 4..2047: what the engine's silence decision sums
};

// One engine-style read: the level word, then the spectrum.
Reading Read(Capture& capture) {
  Reading r;
  r.level = capture.Level();
  Bins bins{};
  capture.Spectrum(bins);
  const auto largest = std::max_element(bins.begin(), bins.end());
  r.largestBin = static_cast<int>(largest - bins.begin());
  r.largest = *largest;
  r.total = std::accumulate(bins.begin() + 4, bins.end(), 0.0f);
  return r;
}

bool IsTone(const Reading& r) {
  const int level = static_cast<int>(r.level & 0xffff);
  // The tone fills the whole 4096-sample window once its largest bin is near its figure.
  return level >= 2900 && level <= 3100 && r.largestBin >= 185 && r.largestBin <= 187 &&
         (r.level >> 16) == (r.level & 0xffff) && std::abs(r.largest - 0.088194f) < 0.0045f;
}

bool IsSilent(const Reading& r) { return r.level == 0 && r.total < 0.1f; }

std::string Describe(const Reading& r) {
  return "level " + std::to_string(r.level & 0xffff) + ", largest bin " + std::to_string(r.largestBin) + " (" +
         std::to_string(r.largest) + "), total " + std::to_string(r.total);
}

TEST(PulseCapture, ToneSilenceAndADaemonThatHangsDiesAndReturns) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();

  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  ASSERT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kRecording; })) << daemon.Log();

  // Nothing playing: the null sink's monitor delivers zeros.
  Reading r;
  EXPECT_TRUE(WaitFor([&] { return IsSilent(r = Read(input.spectrum)); })) << Describe(r);

  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
  EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);

  daemon.StopTone();
  EXPECT_TRUE(WaitFor([&] { return IsSilent(r = Read(input.spectrum)); })) << Describe(r);

  // The daemon hangs while a tone plays: the stream stays connected but delivers nothing,
  // and the capture answers silence rather than the last sound it heard; then it goes on.
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
  ASSERT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
  daemon.Pause();
  EXPECT_TRUE(WaitFor([&] { return IsSilent(r = Read(input.spectrum)); })) << Describe(r);
  daemon.Resume();
  EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);

  // The daemon dies while a tone plays: the capture keeps answering, and answers silence.
  daemon.Kill();
  daemon.StopTone();
  EXPECT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kLost; }));
  EXPECT_TRUE(IsSilent(r = Read(input.spectrum))) << Describe(r);
  for (int pass = 0; pass < 50; ++pass) Read(input.spectrum);

  // It comes back by itself.
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
  EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
  EXPECT_EQ(capture.State(), CaptureState::kRecording);
}

TEST(PulseCapture, ASuspendedSourceOrSinkIsSilentAndRecordsAgainWhenResumed) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  // An input that hears the sink: a source that can be suspended by itself (a monitor follows
  // its sink).
  ASSERT_TRUE(daemon.Pactl(
      {"load-module", "module-remap-source", "source_name=input", "master=" + PulseDaemon::SinkName() + ".monitor"}));
  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  ASSERT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kRecording; })) << daemon.Log();
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 120));
  const struct {
    const char* command;
    std::string suspended;
    std::string recorded;
  } cases[] = {{"suspend-source", "input", "input"},
               {"suspend-sink", PulseDaemon::SinkName(), PulseDaemon::SinkName() + ".monitor"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    capture.SelectSource(c.recorded);
    Reading r;
    ASSERT_TRUE(WaitFor([&] { return capture.Device() == c.recorded && IsTone(r = Read(input.spectrum)); }))
        << Describe(r);
    ASSERT_TRUE(daemon.Pactl({c.command, c.suspended, "1"}));
    EXPECT_TRUE(WaitFor([&] { return IsSilent(r = Read(input.spectrum)); })) << Describe(r);
    for (int pass = 0; pass < 50; ++pass) Read(input.spectrum);
    ASSERT_TRUE(daemon.Pactl({c.command, c.suspended, "0"}));
    EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
    EXPECT_EQ(capture.State(), CaptureState::kRecording);
  }
}

// Without a server, Start returns at once, the capture answers silence and logs its state
// once however often it retries; when a server appears at the address, it records.
TEST(PulseCapture, NoServerIsSilentAndLogsOnceUntilAServerAppears) {
  PulseDaemon daemon;
  daemon.PointClientsHere();  // nothing listens there yet

  ::testing::internal::CaptureStderr();
  {
    SoundInput input;
    PulseCapture& capture = input.capture;
    ASSERT_TRUE(capture.Start());
    Reading r = Read(input.spectrum);
    EXPECT_TRUE(IsSilent(r)) << Describe(r);
    ASSERT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kLost; }));
    // Several retries go by (one a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    r = Read(input.spectrum);
    EXPECT_TRUE(IsSilent(r)) << Describe(r);
    EXPECT_EQ(capture.State(), CaptureState::kLost);

    ASSERT_TRUE(daemon.Start()) << daemon.Log();
    EXPECT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kRecording; }));
    ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
    EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Until the server appears. Under PipeWire the capture may meet the server's stand-in sink
  // (auto_null) before the test's sink replaces it; losing that sink is a loss of its own.
  const std::string waiting = log.substr(0, log.find("recording"));
  std::size_t lostLines = 0;
  for (std::size_t at = waiting.find("no sound capture"); at != std::string::npos;
       at = waiting.find("no sound capture", at + 1)) {
    ++lostLines;
  }
  EXPECT_EQ(lostLines, 1u) << log;
  EXPECT_NE(log.find("recording"), std::string::npos) << log;
}

// A server that accepts the connection but never answers: the attempt is given up, the
// capture answers silence meanwhile, and records once the server answers again.
TEST(PulseCapture, AServerThatDoesNotAnswerIsGivenUpAndRetried) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  daemon.Pause();

  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  Reading r = Read(input.spectrum);
  EXPECT_TRUE(IsSilent(r)) << Describe(r);
  EXPECT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kLost; }));
  EXPECT_TRUE(IsSilent(r = Read(input.spectrum))) << Describe(r);

  daemon.Resume();
  EXPECT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kRecording; }));
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
  EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
}

// A server without any source: silence, one log line, and recording as soon as a source
// appears.
TEST(PulseCapture, NoSourceIsSilentUntilOneAppears) {
  PulseDaemon daemon(PulseDaemon::Sink::kNone);
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();

  ::testing::internal::CaptureStderr();
  {
    SoundInput input;
    PulseCapture& capture = input.capture;
    ASSERT_TRUE(capture.Start());
    ASSERT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kLost; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Reading r = Read(input.spectrum);
    EXPECT_TRUE(IsSilent(r)) << Describe(r);

    ASSERT_TRUE(daemon.AddNullSink()) << daemon.Log();
    EXPECT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kRecording; }));
    ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
    EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// Two sinks: the daemon's own (the default sink, whose monitor the computer's sound is) and
// "other", whose monitor is the default source. The tone plays into the default sink.
TEST(PulseCapture, ListensToTheChosenSourceAndFollowsTheDefaults) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  ASSERT_TRUE(daemon.AddSink("other"));
  ASSERT_TRUE(daemon.Pactl({"set-default-source", "other.monitor"}));
  const std::string played = PulseDaemon::SinkName() + ".monitor";

  SoundInput input;  // a new capture listens to what the computer plays
  PulseCapture& capture = input.capture;
  EXPECT_EQ(capture.Source(), kPlayedSound);
  ASSERT_TRUE(capture.Start());
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 120));
  Reading r;
  EXPECT_TRUE(WaitFor([&] { return capture.Device() == played && IsTone(r = Read(input.spectrum)); })) << Describe(r);

  // Each choice in turn, without a new capture: the device it records from and what it hears.
  struct Step {
    std::string choice;
    std::string device;
    bool tone;
  };
  const Step steps[] = {
      {std::string(kDefaultInput), "other.monitor", false},
      {played, played, true},
      {"no-such-source", "", false},
      {"other.monitor", "other.monitor", false},
      {std::string(kPlayedSound), played, true},
  };
  for (const Step& step : steps) {
    capture.SelectSource(step.choice);
    EXPECT_TRUE(WaitFor([&] {
      r = Read(input.spectrum);
      // A source the server does not have counts as no source.
      const bool lost = capture.State() == CaptureState::kLost;
      return capture.Device() == step.device && lost == step.device.empty() && (step.tone ? IsTone(r) : IsSilent(r));
    })) << step.choice
        << ": device " << capture.Device() << ", " << Describe(r);
  }

  // The default sink changes: what the computer plays is now "other", silent until it plays.
  ASSERT_TRUE(daemon.Pactl({"set-default-sink", "other"}));
  EXPECT_TRUE(WaitFor([&] { return capture.Device() == "other.monitor" && IsSilent(r = Read(input.spectrum)); }))
      << capture.Device() << ", " << Describe(r);
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 120, "other"));
  EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);

  // Every source is listed, by name and description.
  EXPECT_TRUE(WaitFor([&] {
    int monitors = 0;
    for (const SoundSourceEntry& source : capture.Sources()) {
      if ((source.name == played || source.name == "other.monitor") && !source.description.empty()) ++monitors;
    }
    return monitors == 2;
  }));
}

// The state the server reports for a source ("RUNNING", "SUSPENDED", ...), through pactl.
std::string SourceState(const std::string& name) {
  FILE* out = ::popen("pactl list sources short 2>/dev/null", "r");
  if (out == nullptr) return "";
  std::string state;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string fields[5];
    int field = 0;
    for (const char* c = line; *c != '\0' && *c != '\n' && field < 5; ++c) {
      if (*c == '\t') {
        ++field;
      } else {
        fields[field] += *c;
      }
    }
    if (fields[1] == name) state = fields[4];
  }
  ::pclose(out);
  return state;
}

TEST(PulseCapture, ARecordedInputIsNotSuspendedWhileAnIdleMonitorMayBe) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  ASSERT_TRUE(daemon.Pactl({"load-module", "module-null-source", "source_name=line_in"}));
  ASSERT_TRUE(daemon.Pactl({"load-module", "module-suspend-on-idle", "timeout=1"}));

  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  capture.SelectSource("line_in");
  ASSERT_TRUE(WaitFor([&] { return capture.Device() == "line_in" && SourceState("line_in") == "RUNNING"; }))
      << SourceState("line_in");
  // Well past the server's idle timeout the input still runs for us.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(SourceState("line_in"), "RUNNING");

  // A monitor of a sink that plays nothing may be suspended although we record it.
  capture.SelectSource(PulseDaemon::SinkName() + ".monitor");
  EXPECT_TRUE(WaitFor([&] { return SourceState(PulseDaemon::SinkName() + ".monitor") == "SUSPENDED"; }))
      << SourceState(PulseDaemon::SinkName() + ".monitor");
}

// The "Corked:" answers of the server's source outputs (ours is the only one), through pactl.
std::string CorkedStreams() {
  FILE* out = ::popen("pactl list source-outputs 2>/dev/null", "r");
  if (out == nullptr) return "";
  std::string corked;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const std::string text(line);
    const auto at = text.find("Corked: ");
    if (at != std::string::npos) corked += text.substr(at + 8, text.find('\n') - at - 8);
  }
  ::pclose(out);
  return corked;
}

// Whether the server has any playing stream, through pactl.
bool SomethingPlays() {
  FILE* out = ::popen("pactl list sink-inputs short 2>/dev/null", "r");
  if (out == nullptr) return false;
  char line[512];
  const bool some = std::fgets(line, sizeof line, out) != nullptr;
  ::pclose(out);
  return some;
}

TEST(PulseCapture, AMonitorIsCorkedWhileNothingPlaysIntoItsSink) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  ASSERT_TRUE(daemon.AddSink("other"));

  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  ASSERT_TRUE(WaitFor([&] { return capture.State() == CaptureState::kRecording; })) << daemon.Log();
  EXPECT_TRUE(WaitFor([&] { return CorkedStreams() == "yes"; })) << CorkedStreams();

  // Sound played into another sink does not concern the monitor we record.
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60, "other"));
  ASSERT_TRUE(WaitFor(SomethingPlays));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(CorkedStreams(), "yes");

  // The first sound into the recorded sink is heard. Under PulseAudio a pause much shorter
  // than the hold leaves the stream running for the next sound. Once nothing has played for
  // the hold (under PipeWire at once: its passive stream stops with the graph, which pactl
  // shows as corked), the stream is corked and answers silence, and the next sound is heard.
  Reading r;
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
  EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
  EXPECT_EQ(CorkedStreams(), "no");
  daemon.StopTone();
  ASSERT_TRUE(WaitFor([] { return !SomethingPlays(); }));
  if (!daemon.PipeWire()) {
    std::this_thread::sleep_for(PulseCapture::kCorkHold / 10);
    EXPECT_EQ(CorkedStreams(), "no");
  }
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
    EXPECT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
    EXPECT_EQ(CorkedStreams(), "no");
    daemon.StopTone();
    EXPECT_TRUE(WaitFor([&] { return CorkedStreams() == "yes"; })) << CorkedStreams();
    EXPECT_TRUE(IsSilent(r = Read(input.spectrum))) << Describe(r);
  }
}

// The latency the capture's record stream asked the graph for ("node.latency" of the server's
// source outputs, ours the only one), through pactl.
std::string AskedLatency() {
  FILE* out = ::popen("pactl list source-outputs 2>/dev/null", "r");
  if (out == nullptr) return "";
  std::string latency;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const std::string text(line);
    const auto at = text.find("node.latency = \"");
    if (at != std::string::npos) latency = text.substr(at + 16, text.find('"', at + 16) - at - 16);
  }
  ::pclose(out);
  return latency;
}

// A graph made to run at 44100 while the server's default rate stays 48000: recording the
// monitor of a sound card at the graph's rate, the capture asks for one period of 256 frames
// at 44100 (128 samples at its 22050), not at 48000 (118 samples, which the graph would
// meet with a period of 128 frames for every client); recording a device at 48000 it asks
// for 118 again.
TEST(PulseCapture, UnderPipeWireTheFragmentIsOnePeriodAtTheRateOfTheGraph) {
  PulseDaemon daemon;
  if (!daemon.PipeWire()) GTEST_SKIP() << "a PipeWire graph only";
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  ASSERT_TRUE(daemon.ForceGraphRate(44100));
  ASSERT_TRUE(daemon.AddSink("card44", 44100));

  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  const struct {
    std::string source;
    std::string latency;
  } cases[] = {{"card44.monitor", "128/22050"}, {PulseDaemon::SinkName() + ".monitor", "118/22050"}};
  for (const auto& c : cases) {
    capture.SelectSource(c.source);
    EXPECT_TRUE(WaitFor([&] { return capture.Device() == c.source && AskedLatency() == c.latency; }))
        << c.source << ": " << capture.Device() << " asked " << AskedLatency();
  }
}

// The whole test process, and so the capture's thread, is stopped for four seconds (by a
// child of its own) while a tone plays: every sample of those seconds still arrives, the
// stream goes on recording, and nothing is said of lost samples.
TEST(PulseCapture, AReaderStoppedForSecondsLosesNoSamples) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  ::testing::internal::CaptureStderr();
  SoundInput input;
  PulseCapture& capture = input.capture;
  ASSERT_TRUE(capture.Start());
  ASSERT_TRUE(daemon.PlayTone(1000, 3000, 60));
  Reading r;
  ASSERT_TRUE(WaitFor([&] { return IsTone(r = Read(input.spectrum)); })) << Describe(r);
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t before = capture.Received();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const pid_t parent = getppid();
    kill(parent, SIGSTOP);
    const timespec pause{4, 0};
    nanosleep(&pause, nullptr);
    kill(parent, SIGCONT);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Two more seconds after the stop: the backlog is read, and a loss would have been said.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double received = static_cast<double>(capture.Received() - before);
  const CaptureLosses::Counts lost = capture.Lost();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The sound server's clock is not ours, and a busy machine delays it: half a second either
  // way. Samples lost past a record buffer shallower than the stop would miss seconds.
  EXPECT_NEAR(received / 22050.0, seconds, 0.5) << received << " samples in " << seconds << " s";
  EXPECT_EQ(lost.overruns + lost.holes, 0u);
  EXPECT_EQ(log.find("lost samples"), std::string::npos) << log;
  EXPECT_TRUE(IsTone(r = Read(input.spectrum))) << Describe(r);
}

}  // namespace
}  // namespace glimmora
