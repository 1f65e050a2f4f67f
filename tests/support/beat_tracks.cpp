/*
 * Builds synthetic 16-bit tracks with known beat times for tracker benchmarks. MakeBeatTrack lays
 * a beat grid from a recipe and adds kick, snare and hi-hat hits for its groove, or a beatless
 * chord pad instead. It can then mix in pink noise set relative to the mix's RMS, and finally
 * scales the peak to 90 % of full scale. Fixed random seeds make each track come out the same on
 * every run. BenchmarkTracks lists the recipes, each clean one followed by two noisy copies.
 */
#include "tests/support/beat_tracks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace glimmora {
namespace {

constexpr double kRate = BeatTrack::kSampleRate;

// Adds one hit starting at `at` seconds; `voice` gives its sample at time t after the onset.
template <typename Voice>
void AddHit(std::vector<double>& mix, double at, double length, Voice voice) {
  // The onset is rounded to the nearest sample; a hit that runs past the end of the mix is cut
  // short by the bound in the loop.
  const auto first = static_cast<std::size_t>(std::lround(at * kRate));
  const auto count = static_cast<std::size_t>(length * kRate);
  for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) mix[first + i] += voice(i / kRate);
}

class Kit {
 public:
  explicit Kit(std::uint32_t seed) : random_(seed) {}

  void Kick(std::vector<double>& mix, double at, double gain = 1.0) {
    // A sine falling from 150 to 50 Hz, its phase integrated from the sweep.
    AddHit(mix, at, 0.3, [gain](double t) {
      // This is the integral of 50 + 100·exp(-t/0.03) Hz, so the pitch decays with a 30 ms time
      // constant.
      const double phase = 2 * std::numbers::pi * (50 * t + 100 * 0.03 * (1 - std::exp(-t / 0.03)));
      return gain * 0.9 * std::exp(-t / 0.12) * std::sin(phase);
    });
  }
  void Snare(std::vector<double>& mix, double at, double gain = 1.0) {
    AddHit(mix, at, 0.25, [this, gain](double t) {
      // The noise comes from the kit's shared generator, so the order of hits changes every later
      // noise value; the 190 Hz sine adds a tone under the noise.
      return gain * std::exp(-t / 0.08) * (0.45 * noise_(random_) + 0.3 * std::sin(2 * std::numbers::pi * 190 * t));
    });
  }
  void HiHat(std::vector<double>& mix, double at, double gain = 1.0) {
    // White noise differenced once: most of its energy above 5 kHz.
    double previous = 0;
    // previous is captured by reference and lives only for this hit, so each hi-hat starts its
    // differencing from 0.
    AddHit(mix, at, 0.06, [this, gain, &previous](double t) {
      const double white = noise_(random_);
      const double high = white - previous;
      previous = white;
      return gain * 0.15 * std::exp(-t / 0.02) * high;
    });
  }

 private:
  std::mt19937 random_;
  std::uniform_real_distribution<double> noise_{-1.0, 1.0};
};

// Beat times on a grid that may change tempo once.
std::vector<double> BeatGrid(const TrackRecipe& recipe) {
  std::vector<double> beats;
  // The first beat is at 0.25 s and no beat falls within 0.3 s of the end. The tempo switches at
  // the first beat at or after changeAtSeconds; with 120 bpm changing to 128 bpm at 15 s, gaps are
  // 0.5 s up to the beat at 15.25 s, then 0.46875 s.
  double t = 0.25;
  while (t < recipe.seconds - 0.3) {
    beats.push_back(t);
    const bool changed = recipe.bpmAfterChange > 0 && t >= recipe.changeAtSeconds;
    t += 60.0 / (changed ? recipe.bpmAfterChange : recipe.bpm);
  }
  return beats;
}

void AddDrums(std::vector<double>& mix, const TrackRecipe& recipe, const std::vector<double>& beats, Kit& kit) {
  for (std::size_t i = 0; i < beats.size(); ++i) {
    const double at = beats[i];
    // A beat's length is the gap to the next beat, or for the last beat the gap before it.
    const double beat = i + 1 < beats.size() ? beats[i + 1] - at : beats[i] - beats[i - 1];
    // Even indexes are taken as beats 1 and 3, so kick and snare alternate from beat to beat.
    const bool first = i % 2 == 0;  // beats 1 and 3 of the bar
    switch (recipe.groove) {
      case Groove::kFourOnTheFloor:
        kit.Kick(mix, at);
        break;
      case Groove::kBackbeat:
      case Groove::kHiHatEighths:
      case Groove::kHiHatSixteenths:
      case Groove::kSwing:
        if (first) {
          kit.Kick(mix, at);
        } else {
          kit.Snare(mix, at);
        }
        if (recipe.groove == Groove::kHiHatEighths) {
          kit.HiHat(mix, at);
          kit.HiHat(mix, at + beat / 2, 0.7);
        } else if (recipe.groove == Groove::kHiHatSixteenths) {
          for (int s = 0; s < 4; ++s) kit.HiHat(mix, at + s * beat / 4, s == 0 ? 1.0 : 0.6);
        } else if (recipe.groove == Groove::kSwing) {
          kit.HiHat(mix, at);
          // The swung off-beat hat lands two thirds of the way into the beat instead of halfway.
          kit.HiHat(mix, at + beat * 2 / 3, 0.7);
        }
        break;
      case Groove::kDrumBreak: {
        // Two beats of sixteenths at a time: kick on 1 and the "and" of 2's last sixteenth,
        // snare on 2, ghost snares on the e of 1 and the a of 2.
        const double s = beat / 4;
        kit.HiHat(mix, at, 0.8);
        kit.HiHat(mix, at + 2 * s, 0.5);
        if (first) {
          kit.Kick(mix, at);
          kit.Snare(mix, at + 3 * s, 0.3);
          kit.Kick(mix, at + 2 * s, 0.7);
        } else {
          kit.Snare(mix, at);
          kit.Kick(mix, at + 2 * s, 0.8);
          kit.Snare(mix, at + 3 * s, 0.35);
        }
        break;
      }
      case Groove::kPad:
        break;
    }
  }
}

void AddPad(std::vector<double>& mix) {
  const double notes[] = {220.0, 277.18, 329.63, 440.0};
  // Four fixed chord tones, each with its frequency value reused as its start phase, play under a
  // swell with a period of about 14.3 s (0.07 Hz).
  for (std::size_t i = 0; i < mix.size(); ++i) {
    const double t = i / kRate;
    const double swell = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * 0.07 * t);
    double sum = 0;
    for (double f : notes) sum += std::sin(2 * std::numbers::pi * f * t + f);
    mix[i] += 0.12 * swell * sum;
  }
}

double Rms(const std::vector<double>& mix) {
  double energy = 0;
  for (double x : mix) energy += x * x;
  // Taking the max with 1 keeps an empty mix from dividing by zero; its RMS is then 0.
  return std::sqrt(energy / std::max<std::size_t>(mix.size(), 1));
}

// Pink noise from white noise by Paul Kellet's economy filter, at `rms`.
void AddPinkNoise(std::vector<double>& mix, double rms, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> white(0.0, 1.0);
  std::vector<double> pink(mix.size());
  double b0 = 0, b1 = 0, b2 = 0;
  for (double& p : pink) {
    const double w = white(random);
    b0 = 0.99765 * b0 + w * 0.0990460;
    b1 = 0.96300 * b1 + w * 0.2965164;
    b2 = 0.57000 * b2 + w * 1.0526913;
    p = b0 + b1 + b2 + w * 0.1848;
  }
  // Scaling the pink noise gives the added noise exactly the requested RMS.
  const double scale = rms / Rms(pink);
  for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += pink[i] * scale;
}

}  // namespace

BeatTrack MakeBeatTrack(const TrackRecipe& recipe) {
  BeatTrack track;
  // Hits are mixed in doubles and quantized only at the end, so overlapping hits cannot clip
  // before the peak scaling.
  std::vector<double> mix(static_cast<std::size_t>(recipe.seconds * kRate), 0.0);
  // A new kit with the same seed for every track makes each track's noise independent of which
  // tracks were built before it.
  Kit kit(7);
  // A pad track gets no beat grid, so its beats stay empty.
  if (recipe.groove == Groove::kPad) {
    AddPad(mix);
  } else {
    track.beats = BeatGrid(recipe);
    AddDrums(mix, recipe, track.beats, kit);
  }
  // noiseDb is the noise level relative to the mix: 0 dB gives equal RMS, and -10 dB gives about
  // 0.316 of it.
  if (recipe.noise) AddPinkNoise(mix, Rms(mix) * std::pow(10.0, recipe.noiseDb / 20), 11);
  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::abs(x));
  // A silent mix keeps a scale of 0, so every sample is 0; otherwise the loudest sample becomes
  // about ±29490.
  const double scale = peak > 0 ? 0.9 * 32767 / peak : 0;
  track.samples.reserve(mix.size());
  for (double x : mix) track.samples.push_back(static_cast<std::int16_t>(std::lround(x * scale)));
  return track;
}

std::vector<TrackRecipe> BenchmarkTracks() {
  std::vector<TrackRecipe> clean;
  for (double bpm : {90.0, 120.0, 128.0, 140.0, 174.0})
    clean.push_back({"kick " + std::to_string(static_cast<int>(bpm)), Groove::kFourOnTheFloor, bpm});
  clean.push_back({"backbeat 100", Groove::kBackbeat, 100});
  clean.push_back({"hats 8ths 128", Groove::kHiHatEighths, 128});
  clean.push_back({"hats 16ths 110", Groove::kHiHatSixteenths, 110});
  clean.push_back({"swing 96", Groove::kSwing, 96});
  clean.push_back({"kick 120>128", Groove::kFourOnTheFloor, 120, 128, 15});
  clean.push_back({"break 136", Groove::kDrumBreak, 136});
  clean.push_back({"pad", Groove::kPad, 0});
  std::vector<TrackRecipe> all;
  for (const TrackRecipe& recipe : clean) {
    all.push_back(recipe);
    // Each of the 12 clean recipes is followed by a 0 dB copy and a -10 dB pink-noise copy, which
    // makes 36 recipes in all.
    for (double db : {0.0, -10.0}) {
      TrackRecipe noisy = recipe;
      noisy.noise = true;
      noisy.noiseDb = db;
      noisy.name += db == 0 ? " +pink 0dB" : " +pink -10dB";
      all.push_back(noisy);
    }
  }
  return all;
}

}  // namespace glimmora
