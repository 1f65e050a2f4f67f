#include "engine/beat_tracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace glimmora {
namespace {

// A hop whose RMS stays below this (about -60 dBFS) is silent; this many silent hops in a
// row (about a second) drop the confidence.
constexpr float kSilentRms = 0.001f;
constexpr int kSilentHopsToDrop = BeatTracker::kSampleRate / BeatTracker::kHopSamples;
// The placed beats that refine the period reach back at most this far; they must cover at
// least kConfidentSeconds for the tempo to be confident.
constexpr double kRefineSeconds = 8.0;
constexpr double kConfidentSeconds = 2.0;
// A placed beat further than this share of a period from the grid breaks the grid.
constexpr double kOnGrid = 0.2;
// A rise stands out at this many times the mean rise; the grid moves this share of the way
// to it.
constexpr float kStandsOut = 6.0f;
constexpr double kPhasePull = 0.5;

}  // namespace

struct BeatTracker::Aubio {
  Aubio()
      : tempo(new_aubio_tempo("default", kWindowSamples, kHopSamples, kSampleRate)),
        input(new_fvec(kHopSamples)),
        output(new_fvec(1)) {}
  ~Aubio() {
    if (tempo != nullptr) del_aubio_tempo(tempo);
    if (input != nullptr) del_fvec(input);
    if (output != nullptr) del_fvec(output);
  }
  Aubio(const Aubio&) = delete;
  Aubio& operator=(const Aubio&) = delete;

  aubio_tempo_t* tempo;
  fvec_t* input;
  fvec_t* output;
};

BeatTracker::BeatTracker() : aubio_(std::make_unique<Aubio>()) {}

BeatTracker::~BeatTracker() = default;

void BeatTracker::Feed(std::span<const std::int16_t> samples) {
  if (aubio_->tempo == nullptr || aubio_->input == nullptr || aubio_->output == nullptr) return;
  smpl_t* hop = fvec_get_data(aubio_->input);
  for (const std::int16_t sample : samples) {
    hop[filled_++] = static_cast<smpl_t>(sample) / 32768.0f;
    if (filled_ == kHopSamples) {
      RunHop();
      filled_ = 0;
      fed_ += kHopSamples;
    }
  }
}

void BeatTracker::RunHop() {
  const smpl_t* hop = fvec_get_data(aubio_->input);
  float energy = 0.0f;
  for (int i = 0; i < kHopSamples; ++i) energy += hop[i] * hop[i];
  const bool silent = std::sqrt(energy / kHopSamples) < kSilentRms;
  silentHops_ = silent ? std::min(silentHops_ + 1, kSilentHopsToDrop) : 0;
  rises_[hop_ % kRiseHops] = std::max(0.0f, energy - previousEnergy_);
  previousEnergy_ = energy;

  aubio_tempo_do(aubio_->tempo, aubio_->input, aubio_->output);
  // A beat placed in this hop moves aubio's last beat. Its output sample holds only the
  // beat's fraction of a hop, which is 0 for a beat on a hop's first sample, so it cannot
  // tell every beat.
  const std::uint64_t last = aubio_tempo_get_last(aubio_->tempo);
  if (last != aubioLast_) {
    aubioLast_ = last;
    Place(static_cast<std::int64_t>(last));
  }
  if (period_ > 0) CorrectPhase();
  // Every grid point this hop reached.
  const std::int64_t hopEnd = fed_ + kHopSamples;
  if (period_ > 0) {
    while (next_ < hopEnd) {
      const auto at = static_cast<std::int64_t>(next_);
      if (at - counted_ > period_ / 2) Count(at);
      next_ += period_;
    }
  }
  if (silentHops_ >= kSilentHopsToDrop) {
    period_ = 0;
    placedCount_ = 0;
  }
  const float onBeat = period_ > 0 ? RisesOnBeats() : 0.0f;
  onBeatShare_.store(onBeat, std::memory_order_relaxed);
  confident_.store(period_ > 0 && onBeat >= kOnBeatLift, std::memory_order_relaxed);
  ++hop_;
  if (period_ > 0) bpm_.store(static_cast<float>(60.0 * kSampleRate / period_), std::memory_order_relaxed);
}

void BeatTracker::Place(std::int64_t at) {
  placed_[placedCount_ % kPlacedKept] = at;
  ++placedCount_;
  const float aubioBpm = aubio_tempo_get_bpm(aubio_->tempo);
  if (aubioBpm <= 0) return;
  const double previous = period_;
  period_ = RefinedPeriod(60.0 * kSampleRate / aubioBpm);
  if (period_ <= 0) return;
  // A beat near the grid we keep leaves its phase alone: the rises in loudness correct it.
  if (previous > 0) {
    const double sinceNext = static_cast<double>(at) - next_;
    const double fromGrid = sinceNext - std::round(sinceNext / period_) * period_;
    if (std::abs(fromGrid) < kOnGrid * period_) return;
  }
  // The beat counts unless the grid counted it already.
  if (at - counted_ > period_ / 2) Count(at);
  next_ = static_cast<double>(at) + period_;
}

void BeatTracker::CorrectPhase() {
  // Once the rises around the latest counted beat are all in: the strongest of them, if it
  // stands out, pulls the grid part of the way towards the start of its hop.
  if (checked_ == counted_ || hop_ != counted_ / kHopSamples + kNearHops) return;
  checked_ = counted_;
  const std::int64_t beatHop = counted_ / kHopSamples;
  std::int64_t best = -1;
  for (std::int64_t h = std::max<std::int64_t>(0, beatHop - kNearHops); h <= hop_; ++h) {
    if (best < 0 || rises_[h % kRiseHops] > rises_[best % kRiseHops]) best = h;
  }
  float total = 0;
  for (const float rise : rises_) total += rise;
  if (best < 0 || rises_[best % kRiseHops] < kStandsOut * total / kRiseHops) return;
  const double offset = static_cast<double>(best * kHopSamples - counted_);
  next_ += std::clamp(kPhasePull * offset, -period_ / 4, period_ / 4);
}

double BeatTracker::RefinedPeriod(double period) const {
  const std::int64_t newest = placed_[(placedCount_ - 1) % kPlacedKept];
  const int kept = std::min(placedCount_, kPlacedKept);
  // The oldest placed beat within reach that sits on the grid of the newest, with all those
  // between; the grid breaks at the first that does not.
  double refined = 0;
  for (int back = 1; back < kept; ++back) {
    const std::int64_t older = placed_[(placedCount_ - 1 - back) % kPlacedKept];
    const double span = static_cast<double>(newest - older);
    if (span > kRefineSeconds * kSampleRate) break;
    const double periods = std::round(span / period);
    if (periods < 1 || std::abs(span / period - periods) > kOnGrid) break;
    if (span >= kConfidentSeconds * kSampleRate) refined = span / periods;
  }
  return refined;
}

void BeatTracker::Count(std::int64_t at) {
  counted_ = at;
  countedHops_[countedCount_ % kCountedKept] = at / kHopSamples;
  ++countedCount_;
  beats_.fetch_add(1, std::memory_order_release);
}

float BeatTracker::RisesOnBeats() const {
  // The last few hops are left out: a beat counted ahead of its rise has not met it yet.
  constexpr int kNear = kNearHops;
  const std::int64_t last = hop_ - kNear;
  const std::int64_t first = std::max<std::int64_t>(0, hop_ - kRiseHops + 1);
  float total = 0;
  float near = 0;
  int beat = std::max(0, countedCount_ - kCountedKept);
  for (std::int64_t h = first; h <= last; ++h) {
    const float rise = rises_[h % kRiseHops];
    total += rise;
    // The counted beats are in order: skip those too far behind this hop.
    while (beat < countedCount_ - 1 && countedHops_[beat % kCountedKept] < h - kNear) ++beat;
    const std::int64_t b = countedHops_[beat % kCountedKept];
    if (beat < countedCount_ && b >= h - kNear && b <= h + kNear) near += rise;
  }
  // Against the share that rises spread evenly would give.
  const double expected = (2.0 * kNear + 1) * kHopSamples / period_;
  return total > 0 ? static_cast<float>(near / total / expected) : 0.0f;
}

void BeatTracker::Reset() {
  silentHops_ = kSilentHopsToDrop;
  period_ = 0;
  placedCount_ = 0;
  confident_.store(false, std::memory_order_relaxed);
}

BeatReading BeatTracker::Take() {
  const std::uint32_t beats = beats_.load(std::memory_order_acquire);
  BeatReading reading;
  reading.beat = beats != taken_;
  taken_ = beats;
  reading.tempo = Tempo();
  return reading;
}

BeatTempo BeatTracker::Tempo() const {
  return {bpm_.load(std::memory_order_relaxed), confident_.load(std::memory_order_relaxed)};
}

}  // namespace glimmora
