// A RingCapture reuses its last answers while nothing new was written and answers 0s for
// silence without a transform: after every kind of write (sound, a little silence after
// sound, silence filling the window, one sample after silence, a clear) its level and
// spectrum equal those computed afresh from the ring's latest samples, however often asked.
// A pass's level and spectrum come from the same samples, also when sound arrives between the
// two calls, and agree on whether a live capture's samples are stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "sound/fft_analysis.h"
#include "sound/ring_capture.h"

namespace glimmora {
namespace {

std::vector<std::int16_t> Tone(std::size_t count, double bin) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t n = 0; n < count; ++n) {
    samples[n] = static_cast<std::int16_t>(
        std::lround(12000 * std::sin(2 * std::numbers::pi * bin * static_cast<double>(n) / kSpectrumSamples)));
  }
  return samples;
}

TEST(SpectrumReuse, AnswersEqualAFreshAnalysisAfterEveryWrite) {
  RingCapture capture;
  SpectrumAnalysis fresh;
  const struct {
    const char* what;
    std::function<void(SampleRing&)> write;
    bool silent;  // the whole window is 0
  } steps[] = {
      {"nothing written yet", [](SampleRing&) {}, true},
      {"a tone", [](SampleRing& r) { r.Write(Tone(kSpectrumSamples, 100)); }, false},
      {"nothing new", [](SampleRing&) {}, false},
      {"another tone", [](SampleRing& r) { r.Write(Tone(300, 37.5)); }, false},
      {"a little silence", [](SampleRing& r) { r.Write(std::vector<std::int16_t>(1000)); }, false},
      {"silence up to two samples short of the window",
       [](SampleRing& r) { r.Write(std::vector<std::int16_t>(kSpectrumSamples - 1002)); }, false},
      {"the window's last two samples of silence", [](SampleRing& r) { r.Write(std::vector<std::int16_t>(2)); }, true},
      {"one sample after silence", [](SampleRing& r) { r.Write(std::vector<std::int16_t>{-32768}); }, false},
      {"a tone then a clear",
       [](SampleRing& r) {
         r.Write(Tone(500, 3));
         r.Clear();
       },
       true},
  };
  for (const auto& step : steps) {
    step.write(capture.Ring());
    std::array<std::int16_t, kSpectrumSamples> latest;
    capture.Ring().Latest(latest);
    std::array<float, kSpectrumBins> expected;
    fresh.Magnitudes(latest, expected);
    for (int ask = 0; ask < 2; ++ask) {
      std::array<float, kSpectrumBins> spectrum;
      spectrum.fill(-1.0f);
      EXPECT_EQ(capture.Level(), LevelWord(latest)) << step.what;
      capture.Spectrum(spectrum);
      EXPECT_EQ(spectrum, expected) << step.what << ", asked " << ask + 1 << " times";
      EXPECT_EQ(std::all_of(spectrum.begin(), spectrum.end(), [](float m) { return m == 0.0f; }), step.silent)
          << step.what;
    }
  }
}

// The burst arrives between a pass's two calls: that pass sees silence in both, the next one
// the burst in both (a sounding spectrum with a level from before the burst would light
// nothing in the level-meter modes).
TEST(SpectrumReuse, APassesSpectrumComesFromTheSamplesOfItsLevel) {
  RingCapture capture;
  capture.Ring().Write(std::vector<std::int16_t>(kSpectrumSamples));
  std::array<float, kSpectrumBins> spectrum;
  EXPECT_EQ(capture.Level(), 0u);
  capture.Ring().Write(Tone(220, 100));
  capture.Spectrum(spectrum);
  EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.end(), [](float m) { return m == 0.0f; }));

  std::array<std::int16_t, kSpectrumSamples> latest;
  capture.Ring().Latest(latest);
  EXPECT_EQ(capture.Level(), LevelWord(latest));
  EXPECT_NE(capture.Level(), 0u);
  capture.Spectrum(spectrum);
  EXPECT_FALSE(std::all_of(spectrum.begin(), spectrum.end(), [](float m) { return m == 0.0f; }));
}

// A live capture that has heard nothing for longer than its limit answers silence, whatever
// its ring holds. The stream delivering again between a pass's two calls (as after a pause)
// is answered by the next pass in both: a silent level with a sounding spectrum would light
// nothing in the level-meter modes and keep the lights dark for a whole sounding pass.
TEST(SpectrumReuse, StaleSamplesAnswerSilenceAndAPassAgreesWithItselfWhenTheyTurnFresh) {
  auto silent = [](const std::array<float, kSpectrumBins>& s) {
    return std::all_of(s.begin(), s.end(), [](float m) { return m == 0.0f; });
  };
  std::array<float, kSpectrumBins> spectrum;

  RingCapture stalled(std::chrono::milliseconds(20));
  stalled.Ring().Write(Tone(kSpectrumSamples, 100));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(stalled.Level(), 0u);
  stalled.Spectrum(spectrum);
  EXPECT_TRUE(silent(spectrum));

  RingCapture capture(std::chrono::milliseconds(500));  // nothing heard yet: stale
  EXPECT_EQ(capture.Level(), 0u);
  capture.Ring().Write(Tone(220, 100));
  capture.Spectrum(spectrum);
  EXPECT_TRUE(silent(spectrum)) << "a sounding spectrum after a silent level";

  std::array<std::int16_t, kSpectrumSamples> latest;
  capture.Ring().Latest(latest);
  EXPECT_EQ(capture.Level(), LevelWord(latest));
  EXPECT_NE(LevelWord(latest), 0u);
  capture.Spectrum(spectrum);
  EXPECT_FALSE(silent(spectrum));
}

}  // namespace
}  // namespace glimmora
