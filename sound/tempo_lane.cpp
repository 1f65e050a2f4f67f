#include "sound/tempo_lane.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimmora {
namespace {

// The low band: below this, taken at a quarter of the rate.
constexpr double kLowCutoffHz = 200.0;
constexpr int kLowDecimation = 4;
constexpr double kLowFloorHz = 60.0;
// The placed beats that refine the period reach back at most this far; they must cover at
// least kConfidentSeconds for the lane to have a grid.
constexpr double kRefineSeconds = 8.0;
constexpr double kConfidentSeconds = 2.0;
// In the low band, beats a whole number of periods apart within this share of a period
// each are steady; kEarlySeconds of steady beats make a grid, and the beats before them
// (aubio's guesses while it settled) stay out of it. Under loud noise the whole sound's aubio
// tries 3/2 and twice the tempo for its first seconds, the low band's settles sooner.
constexpr double kEarlySeconds = 1.2;
constexpr double kSteadyStep = 0.15;

// Second-order Butterworth filters (the audio EQ cookbook's), as aubio's biquad takes them.
aubio_filter_t* NewLowPass(double cutoffHz, double rate) {
  const double w0 = 2 * std::numbers::pi * cutoffHz / rate;
  const double alpha = std::sin(w0) / std::numbers::sqrt2;
  const double cosine = std::cos(w0);
  const double a0 = 1 + alpha;
  return new_aubio_filter_biquad((1 - cosine) / 2 / a0, (1 - cosine) / a0, (1 - cosine) / 2 / a0, -2 * cosine / a0,
                                 (1 - alpha) / a0);
}
aubio_filter_t* NewHighPass(double cutoffHz, double rate) {
  const double w0 = 2 * std::numbers::pi * cutoffHz / rate;
  const double alpha = std::sin(w0) / std::numbers::sqrt2;
  const double cosine = std::cos(w0);
  const double a0 = 1 + alpha;
  return new_aubio_filter_biquad((1 + cosine) / 2 / a0, -(1 + cosine) / a0, (1 + cosine) / 2 / a0, -2 * cosine / a0,
                                 (1 - alpha) / a0);
}

}  // namespace

struct TempoLane::Aubio {
  Aubio(Band band, int decimation)
      : tempo(new_aubio_tempo("default", 4 * kHopSamples / decimation, kHopSamples / decimation,
                              kSampleRate / decimation)),
        input(new_fvec(kHopSamples / decimation)),
        output(new_fvec(1)) {
    if (band == Band::kLow) {
      // Two in a row: 24 dB per octave, so that the noise above the kick's band stays out
      // of the quarter rate too.
      lowPass[0] = NewLowPass(kLowCutoffHz, kSampleRate);
      lowPass[1] = NewLowPass(kLowCutoffHz, kSampleRate);
      highPass = NewHighPass(kLowFloorHz, static_cast<double>(kSampleRate) / decimation);
      whole = new_fvec(kHopSamples);
    }
  }
  ~Aubio() {
    if (tempo != nullptr) del_aubio_tempo(tempo);
    if (input != nullptr) del_fvec(input);
    if (output != nullptr) del_fvec(output);
    if (whole != nullptr) del_fvec(whole);
    for (aubio_filter_t* filter : lowPass)
      if (filter != nullptr) del_aubio_filter(filter);
    if (highPass != nullptr) del_aubio_filter(highPass);
  }
  Aubio(const Aubio&) = delete;
  Aubio& operator=(const Aubio&) = delete;

  bool Ready() const {
    return tempo != nullptr && input != nullptr && output != nullptr &&
           (lowPass[0] == nullptr || (lowPass[1] != nullptr && highPass != nullptr && whole != nullptr));
  }

  aubio_tempo_t* tempo;
  fvec_t* input;
  fvec_t* output;
  std::array<aubio_filter_t*, 2> lowPass{};
  aubio_filter_t* highPass = nullptr;
  fvec_t* whole = nullptr;  // the hop before it is low-passed
};

TempoLane::TempoLane(Band band)
    : aubio_(std::make_unique<Aubio>(band, band == Band::kLow ? kLowDecimation : 1)),
      decimation_(band == Band::kLow ? kLowDecimation : 1) {}

TempoLane::~TempoLane() = default;

std::int64_t TempoLane::Run(const float* samples, std::int64_t hop) {
  if (!aubio_->Ready()) return -1;
  smpl_t* input = fvec_get_data(aubio_->input);
  const int count = kHopSamples / decimation_;
  if (decimation_ == 1) {
    std::copy(samples, samples + kHopSamples, input);
  } else {
    smpl_t* whole = fvec_get_data(aubio_->whole);
    std::copy(samples, samples + kHopSamples, whole);
    for (aubio_filter_t* filter : aubio_->lowPass) aubio_filter_do(filter, aubio_->whole);
    for (int i = 0; i < count; ++i) input[i] = whole[i * decimation_];
    aubio_filter_do(aubio_->highPass, aubio_->input);
  }
  // The energy, and for the whole sound the energy of its changes from sample to sample,
  // which weighs the highs up: a snare or a hi-hat rises there above a bed of noise whose
  // energy swells slowly in the bass.
  float energy = 0.0f;
  float changes = 0.0f;
  for (int i = 0; i < count; ++i) {
    energy += input[i] * input[i];
    const float change = input[i] - previousSample_;
    previousSample_ = input[i];
    changes += change * change;
  }
  if (decimation_ != 1) changes = energy;
  sharpRises_[hop % kRiseHops] = std::max(0.0f, changes - previousChanges_);
  previousChanges_ = changes;
  const float rise = std::max(0.0f, energy - previousEnergy_);
  previousEnergy_ = energy;
  float& slot = rises_[hop % kRiseHops];
  riseSum_ += rise - slot;
  slot = rise;
  // The running sum is made afresh once round the ring, so that rounding cannot pile up.
  if (hop % kRiseHops == 0) {
    riseSum_ = 0;
    for (const float r : rises_) riseSum_ += r;
  }

  aubio_tempo_do(aubio_->tempo, aubio_->input, aubio_->output);
  // A beat placed in this hop moves aubio's last beat. Its output sample holds only the
  // beat's fraction of a hop, which is 0 for a beat on a hop's first sample, so it cannot
  // tell every beat.
  const std::uint64_t last = aubio_tempo_get_last(aubio_->tempo);
  if (last == aubioLast_) return -1;
  aubioLast_ = last;
  const auto at = static_cast<std::int64_t>(last) * decimation_;
  placed_[placedCount_ % kPlacedKept] = at;
  ++placedCount_;
  const float aubioBpm = aubio_tempo_get_bpm(aubio_->tempo);
  period_ = aubioBpm > 0 ? RefinedPeriod(60.0 * kSampleRate / aubioBpm) : 0;
  return at;
}

double TempoLane::RefinedPeriod(double period) const {
  const std::int64_t newest = placed_[(placedCount_ - 1) % kPlacedKept];
  const int kept = std::min(placedCount_, kPlacedKept);
  // The oldest placed beat within reach that sits on the grid of the newest, with all those
  // between; the grid breaks at the first that does not. The time between them divided by
  // the whole number of periods evens out aubio's coarse period. In the low band a run of
  // steady beats long enough for a grid ends it at its first unsteady step.
  double refined = 0;
  const bool early = decimation_ != 1;
  bool steady = true;
  bool steadyGrid = false;  // refined from steady beats alone
  for (int back = 1; back < kept; ++back) {
    const std::int64_t older = placed_[(placedCount_ - 1 - back) % kPlacedKept];
    const double span = static_cast<double>(newest - older);
    if (span > kRefineSeconds * kSampleRate) break;
    const double periods = std::round(span / period);
    if (periods < 1 || std::abs(span / period - periods) > kOnGrid) break;
    const double step = static_cast<double>(placed_[(placedCount_ - back) % kPlacedKept] - older) / period;
    steady = steady && std::abs(step - std::round(step)) <= kSteadyStep;
    if (!steady && steadyGrid) break;
    if (span >= kConfidentSeconds * kSampleRate || (early && steady && span >= kEarlySeconds * kSampleRate)) {
      refined = span / periods;
      steadyGrid = early && steady;
    }
  }
  return refined;
}

float TempoLane::OwnGridLift(std::int64_t hop, int near) const {
  if (period_ <= 0 || placedCount_ == 0) return 0.0f;
  return GridLift(hop, near, kRiseHops - near, static_cast<double>(Latest()), period_);
}

float TempoLane::GridLift(std::int64_t hop, int near, int span, double anchor, double period) const {
  if (period <= 0) return 0.0f;
  const std::int64_t last = hop - near;
  const std::int64_t first = std::max<std::int64_t>({0, hop - kRiseHops + 1, last - span + 1});
  float total = 0;
  float onGrid = 0;
  for (std::int64_t h = first; h <= last; ++h) {
    const float rise = sharpRises_[h % kRiseHops];
    total += rise;
    const double offset = static_cast<double>(h * kHopSamples) - anchor;
    const double fromGrid = std::abs(offset - std::round(offset / period) * period);
    if (fromGrid <= (near + 0.5) * kHopSamples) onGrid += rise;
  }
  const double expected = (2.0 * near + 1) * kHopSamples / period;
  return total > 0 ? static_cast<float>(onGrid / total / expected) : 0.0f;
}

}  // namespace glimmora
