// One lane of the beat tracker: aubio's tempo object on the captured sound, either the whole
// sound or only its low band, where a kick drum has nearly all its energy and a bed of noise
// little of its own. The low band is low-passed and taken at a quarter of the rate, which
// keeps its aubio object cheap while its hops last as long as the whole sound's.
//
// Per hop the lane keeps the rise in its sound's energy (plain, and with the highs weighed up), aubio's latest beats,
// and from them a tempo grid of its own (the latest beat and the refined period), so that the tracker can see which
// lane's beats the sound confirms.
//
// One thread at a time. aubio's objects are made in the constructor; Run allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace glimmora {

class TempoLane {
 public:
  enum class Band { kWhole, kLow };
  static constexpr int kSampleRate = 22050;
  static constexpr int kHopSamples = 256;  // about 11.6 ms
  static constexpr int kRiseHops = 384;    // about 4.5 s of rises kept
  // A placed beat further than this share of a period from a grid breaks it.
  static constexpr double kOnGrid = 0.2;

  explicit TempoLane(Band band);
  ~TempoLane();
  TempoLane(const TempoLane&) = delete;
  TempoLane& operator=(const TempoLane&) = delete;

  // One hop of kHopSamples samples scaled to [-1, 1], number `hop` counted from the first.
  // Returns the sample (counted from the first sample fed) of a beat aubio placed in this
  // hop, or -1.
  std::int64_t Run(const float* samples, std::int64_t hop);
  // The latest beat placed, or -1.
  std::int64_t Latest() const { return placedCount_ > 0 ? placed_[(placedCount_ - 1) % kPlacedKept] : -1; }
  // Forgets the beats placed so far (silence, or the stream changed).
  void Forget() { placedCount_ = 0; }

  // Samples per beat refined from the placed beats of the last few seconds, or 0 while they
  // do not sit on one grid for long enough.
  double Period() const { return period_; }
  // The rise in energy of hop `hop` (one of the last kRiseHops), and the mean rise; where
  // the music's beats are.
  float Rise(std::int64_t hop) const { return rises_[hop % kRiseHops]; }
  // The same with the highs weighed up (for the low band, the same): how well they fall on a
  // grid tells music from noise.
  float SharpRise(std::int64_t hop) const { return sharpRises_[hop % kRiseHops]; }
  float MeanRise() const { return static_cast<float>(riseSum_ / kRiseHops); }
  // How much more often than evenly the sharp rises of the `span` hops up to `hop` - `near` fell
  // within `near` hops of the grid through sample `anchor` with `period` samples per beat.
  float GridLift(std::int64_t hop, int near, int span, double anchor, double period) const;
  // The same for this lane's own grid over the last kRiseHops hops; 0 without a grid.
  float OwnGridLift(std::int64_t hop, int near) const;

 private:
  double RefinedPeriod(double period) const;

  struct Aubio;
  std::unique_ptr<Aubio> aubio_;
  int decimation_ = 1;
  std::uint64_t aubioLast_ = 0;
  static constexpr int kPlacedKept = 32;
  std::array<std::int64_t, kPlacedKept> placed_{};  // aubio's latest beats, a ring
  int placedCount_ = 0;
  double period_ = 0;
  std::array<float, kRiseHops> rises_{};  // a ring by hop number
  double riseSum_ = 0;
  float previousEnergy_ = 0;
  float previousSample_ = 0;
  std::array<float, kRiseHops> sharpRises_{};  // a ring by hop number
  float previousChanges_ = 0;
};

}  // namespace glimmora
