#include "sound/beat_tracker.h"

#include <algorithm>
#include <cmath>

namespace glimmora {
namespace {

// A hop whose RMS stays below this (about -60 dBFS) is silent; this many silent hops in a
// row (about a second) drop the grid and the confidence.
constexpr float kSilentRms = 0.001f;
constexpr int kSilentHopsToDrop = BeatTracker::kSampleRate / BeatTracker::kHopSamples;
// The onset heard in a hop happened this many samples after the hop's start (before it: the
// window ends with the hop, and its Hann shape weighs the newest samples down, so an onset
// rises most a hop or two after it enters).
constexpr double kOnsetDelay = -128;
// The period is estimated every this many hops (about 0.19 s), once this many onset values
// are in (about 2.5 s).
constexpr int kTempoEveryHops = 16;
constexpr int kFirstTempoHops = 215;
// A comb period this share away from the grid's replaces it (and more than kNewPhase away, the
// grid's phase too: a new tempo); nearer, the grid keeps its own, which the beats refine.
constexpr double kNewPeriod = 0.04;
constexpr double kNewPhase = 0.15;
// A pulse faster than about 160 bpm whose every other beat matches the onsets this many times
// as well as the ones between is taken as eighths.
constexpr double kFastPeriodSeconds = 60.0 / 160;
constexpr float kAlternation = 1.45f;
// The comb's peak must stand this far above its mean, for this many estimates in a row at one
// period, for the tempo to become confident.
constexpr float kPeriodic = 2.0f;
constexpr int kSteadyEstimates = 2;
// ... and for this many hops in a row (about an eighth of a second).
constexpr int kEvidenceHops = 11;
// A comb peak down to kWeakPeriodic will do when the comb hears the beat's eighths as well, at
// kEighthsPeriodic (a slow beat only: its eighths within the comb's range).
constexpr float kWeakPeriodic = 1.6f;
constexpr float kEighthsPeriodic = 1.45f;
constexpr double kSlowestEighths = TempoComb::kMinPeriod - 1;
// Once the lift looks at all its onsets, this strength will do when they fall on the grid
// this clearly.
constexpr float kFairPeriodic = 1.9f;
constexpr float kClearLift = 3.0f;
// The pulse train that sets the phase reaches this far back; each beat further back counts
// this factor less.
constexpr double kPhaseSeconds = 4.0;
constexpr float kPhaseDecay = 0.85f;
// The grid is checked against the best pulse train every this many hops (about 1 s); one
// more than this factor better, off the grid, twice in a row, takes over.
constexpr int kPhaseCheckHops = 86;
constexpr float kPhaseMargin = 1.4f;
constexpr int kPhaseChallenges = 2;
constexpr double kOffGrid = 0.2;  // of a period
// After each counted beat: the onsets within this share of a period either side, weighed by
// a Gaussian this share wide; the strongest pulls the grid this share of the way, and the
// period this share of it, when it stands out at this many times the mean onset.
constexpr double kSearch = 0.2;
constexpr double kSearchWidth = 0.1;
constexpr double kPhaseGain = 0.5;
constexpr double kPeriodGain = 0.1;
constexpr float kStandsOut = 2.0f;
// The period the beats refine stays within this share of the comb's.
constexpr double kPeriodLeeway = 0.03;
// The lift looks at the onsets of this many hops (about 4.5 s). Before they are all in, the
// few seconds heard may fit a grid by chance (a pad's swells): the tempo becomes confident
// only at this higher lift.
constexpr int kLiftHops = 384;
constexpr float kEarlyLift = 2.5f;

}  // namespace

BeatTracker::BeatTracker(double leadSeconds)
    : envelope_(std::make_unique<OnsetEnvelope>()),
      comb_(std::make_unique<TempoComb>()),
      lead_(std::max(0.0, leadSeconds) * kSampleRate) {}

BeatTracker::~BeatTracker() = default;

void BeatTracker::Feed(std::span<const std::int16_t> samples) {
  for (const std::int16_t sample : samples) {
    hopSamples_[filled_++] = static_cast<float>(sample) / 32768.0f;
    if (filled_ == kHopSamples) {
      RunHop();
      filled_ = 0;
      fed_ += kHopSamples;
    }
  }
}

double BeatTracker::FrameOf(double sample) const { return (sample - kOnsetDelay) / kHopSamples; }
double BeatTracker::SampleOf(double frame) const { return frame * kHopSamples + kOnsetDelay; }

float BeatTracker::OnsetAt(const std::array<float, kKept>& onsets, double frame) const {
  const double first = std::max<double>(0, static_cast<double>(hop_ - kKept + 1));
  if (frame < first || frame > static_cast<double>(hop_)) return 0.0f;
  const auto below = static_cast<std::int64_t>(std::floor(frame));
  const auto part = static_cast<float>(frame - static_cast<double>(below));
  const float low = onsets[below % kKept];
  const float high = below + 1 <= hop_ ? onsets[(below + 1) % kKept] : low;
  return low + part * (high - low);
}

void BeatTracker::RunHop() {
  float energy = 0.0f;
  for (const float sample : hopSamples_) energy += sample * sample;
  const bool silent = std::sqrt(energy / kHopSamples) < kSilentRms;
  silentHops_ = silent ? std::min(silentHops_ + 1, kSilentHopsToDrop) : 0;

  float& slot = onsets_[hop_ % kKept];
  const OnsetEnvelope::Onset onset = envelope_->Run(hopSamples_.data());
  // The window fills during the first hops: their rise is the sound's start, not an onset.
  const std::int64_t heard = hop_ - soundFrom_;  // hops since the sound began
  const bool filling = heard < OnsetEnvelope::kWindowSamples / kHopSamples;
  slot = filling ? 0.0f : onset.whole;
  lows_[hop_ % kKept] = filling ? 0.0f : onset.low;
  both_[hop_ % kKept] = slot + lows_[hop_ % kKept];

  if (heard >= kFirstTempoHops && hop_ % kTempoEveryHops == 0 && silentHops_ == 0) EstimateTempo();
  if (period_ > 0) CorrectPhase();
  const std::int64_t hopEnd = fed_ + kHopSamples;
  // A beat reported ahead counts when its grid point comes, also when the grid was dropped
  // or moved meanwhile: the engine has stepped on it.
  if (pending_ && reported_ < static_cast<double>(hopEnd)) Count(static_cast<std::int64_t>(reported_));
  if (period_ > 0) {
    while (next_ < static_cast<double>(hopEnd)) {
      const auto at = static_cast<std::int64_t>(next_);
      if (static_cast<double>(at - counted_) > period_ / 2) Count(at);
      next_ += period_;
    }
  }
  // After a second of silence the next sound is a new song: nothing heard before it counts.
  if (silentHops_ >= kSilentHopsToDrop) {
    Forget();
    soundFrom_ = hop_ + 1;
  }

  // The onsets fall on the grid carried back over the last seconds, or on the beats counted,
  // whichever does better: a grid just found is confirmed by the sound before it, and after a
  // change of tempo the beats counted on the old grid still count.
  lift_ = period_ > 0 ? std::max({GridLift(onsets_), GridLift(lows_), CountedLift(onsets_), CountedLift(lows_)}) : 0.0f;
  onBeatShare_.store(lift_, std::memory_order_relaxed);
  // Confident once the evidence has held for a while (a pad's swell or a run of chords may
  // fit a grid for a moment), and it stays so while the onsets keep falling on the grid.
  const bool was = confident_.load(std::memory_order_relaxed);
  const bool usable = period_ > 0 && 60.0 * kSampleRate / period_ <= kMaxConfidentBpm;
  const bool periodic = strength_ >= kPeriodic || (eighthsToo_ && strength_ >= kWeakPeriodic) ||
                        (heard >= kLiftHops && strength_ >= kFairPeriodic && lift_ >= kClearLift) || Regaining();
  const bool evidence =
      lift_ >= (heard < kLiftHops ? kEarlyLift : kOnBeatLift) && periodic && steadyEstimates_ >= kSteadyEstimates;
  evidenceHops_ = usable && evidence ? evidenceHops_ + 1 : 0;
  const bool confident = usable && (was ? lift_ >= kStayLift : evidenceHops_ >= kEvidenceHops);
  confident_.store(confident, std::memory_order_relaxed);
  if (confident) {
    heldPeriod_ = period_;
    ReportAhead(hopEnd);
  }
  if (period_ > 0) bpm_.store(static_cast<float>(60.0 * kSampleRate / period_), std::memory_order_relaxed);
  ++hop_;
}

void BeatTracker::Forget() {
  period_ = 0;
  combPeriod_ = 0;
  combTracked_ = 0;
  phaseChallenges_ = 0;
  steadyEstimates_ = 0;
  evidenceHops_ = 0;
  strength_ = 0;
  eighthsToo_ = false;
  heldPeriod_ = 0;
  comb_->Forget();
  onsets_ = {};
  lows_ = {};
  both_ = {};
  countedCount_ = 0;
}

bool BeatTracker::Regaining() const {
  return heldPeriod_ > 0 && period_ > 0 && std::abs(period_ - heldPeriod_) <= kNewPeriod * heldPeriod_;
}

void BeatTracker::EstimateTempo() {
  for (int i = 0; i < kKept; ++i) window_[i] = onsets_[(hop_ + 1 + i) % kKept];
  const TempoComb::Estimate estimate = comb_->Run(window_.data(), combTracked_);
  if (estimate.period <= 0) return;
  combTracked_ = estimate.period;
  combPeriod_ = estimate.period * kHopSamples;
  // A slow beat whose eighths the comb hears too.
  const double half = estimate.period / 2;
  eighthsToo_ = half >= kSlowestEighths && comb_->Strength(window_.data(), half) >= kEighthsPeriodic;
  // A pulse this fast is likely the eighths of a beat half as fast when every other pulse is
  // clearly the stronger one, or when the comb hears the slower pulse at least as well; the
  // comb then follows the slower one.
  if (combPeriod_ < kFastPeriodSeconds * kSampleRate) {
    const Phase strong = BestPhase(2 * combPeriod_, onsets_);
    const bool alternates =
        strong.score >= kAlternation * PhaseScore(strong.at + combPeriod_, 2 * combPeriod_, onsets_);
    if (alternates || comb_->Strength(window_.data(), 2 * estimate.period) >= estimate.strength) {
      combPeriod_ *= 2;
      combTracked_ *= 2;
    }
  }
  const double change = period_ > 0 ? std::abs(combPeriod_ - period_) / period_ : 1.0;
  // A period the comb took over has held through the estimates it won.
  steadyEstimates_ = estimate.tookOver ? kSteadyEstimates : change <= kNewPeriod ? steadyEstimates_ + 1 : 0;
  // The low band alone may beat more clearly, under a bed of noise.
  for (int i = 0; i < kKept; ++i) window_[i] = lows_[(hop_ + 1 + i) % kKept];
  strength_ = std::max(estimate.strength, comb_->Strength(window_.data(), estimate.period));
  if (change > kNewPeriod) {
    // A new tempo, or a change of it: a small one keeps the grid's phase.
    const Phase best = BestPhase(combPeriod_, onsets_);
    if (change > kNewPhase) {
      SetGrid(best.at, combPeriod_);
    } else {
      period_ = combPeriod_;
    }
    phaseChallenges_ = 0;
    return;
  }
  if (hop_ % kPhaseCheckHops >= kTempoEveryHops) return;
  // A grid that slipped off the beat: the best pulse train lies off it and matches better. The
  // low band counts here as much as the whole sound: the kick marks the beat where the rest
  // plays between the beats.
  const Phase best = BestPhase(period_, both_);
  const double since = best.at - next_;
  const double off = std::abs(since - std::round(since / period_) * period_);
  if (off > kOffGrid * period_ && best.score > kPhaseMargin * PhaseScore(next_, period_, both_)) {
    if (++phaseChallenges_ >= kPhaseChallenges) {
      SetGrid(best.at, period_);
      phaseChallenges_ = 0;
    }
  } else {
    phaseChallenges_ = 0;
  }
}

float BeatTracker::PhaseScore(double anchor, double period, const std::array<float, kKept>& onsets) const {
  // Beats of the train from the newest hop back, the newest weighing most.
  const double latest = static_cast<double>(hop_);
  double frame = FrameOf(anchor);
  const double step = period / kHopSamples;
  frame -= std::ceil((frame - latest) / step) * step;
  float score = 0;
  float weight = 1;
  const double oldest = latest - kPhaseSeconds * kSampleRate / kHopSamples;
  for (; frame >= oldest; frame -= step, weight *= kPhaseDecay) {
    score += weight * (OnsetAt(onsets, frame) + 0.5f * (OnsetAt(onsets, frame - 1) + OnsetAt(onsets, frame + 1)));
  }
  return score;
}

BeatTracker::Phase BeatTracker::BestPhase(double period, const std::array<float, kKept>& onsets) const {
  Phase best;
  const double latest = static_cast<double>(hop_);
  const double step = period / kHopSamples;
  for (double back = 0; back < step; back += 0.5) {
    const double at = SampleOf(latest - back);
    const float score = PhaseScore(at, period, onsets);
    if (score > best.score) best = {at, score};
  }
  return best;
}

void BeatTracker::SetGrid(double anchor, double period) {
  period_ = period;
  const double hopEnd = static_cast<double>(fed_ + kHopSamples);
  next_ = anchor + std::ceil((hopEnd - anchor) / period) * period;
  if (next_ < hopEnd) next_ += period;
}

void BeatTracker::CorrectPhase() {
  // Once the onsets around the latest counted beat are all in.
  if (checked_ == counted_ || counted_ < 0) return;
  const double reach = kSearch * period_;
  if (static_cast<double>(hop_) < FrameOf(static_cast<double>(counted_) + reach)) return;
  checked_ = counted_;
  // The whole sound's onset, or the low band's where it stands out more (under a bed of noise).
  const Peak whole = PeakNear(onsets_, static_cast<double>(counted_), reach);
  const Peak low = PeakNear(lows_, static_cast<double>(counted_), reach);
  const Peak& peak = low.standsOut > whole.standsOut ? low : whole;
  if (peak.standsOut < kStandsOut) return;
  const double error = SampleOf(peak.frame) - static_cast<double>(counted_);
  next_ += kPhaseGain * error;
  period_ =
      std::clamp(period_ + kPeriodGain * error, (1 - kPeriodLeeway) * combPeriod_, (1 + kPeriodLeeway) * combPeriod_);
}

BeatTracker::Peak BeatTracker::PeakNear(const std::array<float, kKept>& onsets, double beat, double reach) const {
  // The onsets not yet heard since the sound began are 0.
  const std::int64_t kept = std::min<std::int64_t>(hop_ - soundFrom_ + 1, kKept);
  double sum = 0;
  for (const float onset : onsets) sum += onset;
  const double mean = sum / static_cast<double>(kept);
  const double beatFrame = FrameOf(beat);
  const double width = kSearchWidth * period_ / kHopSamples;
  Peak peak;
  double best = 0;
  const auto first = static_cast<std::int64_t>(std::ceil(FrameOf(beat - reach)));
  for (std::int64_t h = std::max<std::int64_t>({0, first, hop_ - kKept + 1}); h <= hop_; ++h) {
    const double off = (static_cast<double>(h) - beatFrame) / width;
    if (std::abs(off) * width > reach / kHopSamples) continue;
    const float onset = onsets[h % kKept];
    const double score = onset * std::exp(-off * off / 2);
    if (score > best) best = score, peak = {static_cast<double>(h), mean > 0 ? static_cast<float>(onset / mean) : 0.0f};
  }
  return peak;
}

float BeatTracker::GridLift(const std::array<float, kKept>& onsets) const {
  const std::int64_t last = hop_ - kNearHops;
  const std::int64_t first = std::max<std::int64_t>(0, last - kLiftHops + 1);
  const double step = period_ / kHopSamples;
  const double anchor = FrameOf(next_);
  float total = 0;
  float near = 0;
  for (std::int64_t h = first; h <= last; ++h) {
    const float onset = onsets[h % kKept] * onsets[h % kKept];
    total += onset;
    const double offset = static_cast<double>(h) - anchor;
    if (std::abs(offset - std::round(offset / step) * step) <= kNearHops + 0.5) near += onset;
  }
  const double expected = (2.0 * kNearHops + 1) / step;
  return total > 0 ? static_cast<float>(near / total / expected) : 0.0f;
}

float BeatTracker::CountedLift(const std::array<float, kKept>& onsets) const {
  const std::int64_t last = hop_ - kNearHops;
  const std::int64_t first = std::max<std::int64_t>(0, last - kLiftHops + 1);
  float total = 0;
  for (std::int64_t h = first; h <= last; ++h) total += onsets[h % kKept] * onsets[h % kKept];
  float near = 0;
  for (int i = std::max(0, countedCount_ - kCountedKept); i < countedCount_; ++i) {
    const auto beat =
        static_cast<std::int64_t>(std::lround(FrameOf(static_cast<double>(countedRing_[i % kCountedKept]))));
    for (std::int64_t h = std::max(first, beat - kNearHops); h <= std::min(last, beat + kNearHops); ++h)
      near += onsets[h % kKept] * onsets[h % kKept];
  }
  const double expected = (2.0 * kNearHops + 1) * kHopSamples / period_;
  return total > 0 ? static_cast<float>(near / total / expected) : 0.0f;
}

void BeatTracker::Count(std::int64_t at) {
  counted_ = at;
  countedRing_[countedCount_ % kCountedKept] = at;
  ++countedCount_;
  // A beat within half a period of the latest report is the one reported (ahead of its grid
  // point, which may have moved since); one before it would step back.
  if (static_cast<double>(at) - reported_ > period_ / 2) Report(static_cast<double>(at));
  pending_ = false;
}

void BeatTracker::ReportAhead(std::int64_t hopEnd) {
  // Only a grid point the grid would count: not within half a period of the latest counted
  // beat or of the latest report.
  if (lead_ <= 0 || next_ >= static_cast<double>(hopEnd) + lead_) return;
  if (next_ - static_cast<double>(counted_) > period_ / 2 && next_ - reported_ > period_ / 2) {
    Report(next_);
    pending_ = true;
  }
}

void BeatTracker::Report(double at) {
  reported_ = at;
  reportedSeconds_.store(at / kSampleRate, std::memory_order_relaxed);
  beats_.fetch_add(1, std::memory_order_release);
}

void BeatTracker::Reset() {
  // Nothing heard before carries over, and the sample count starts anew.
  envelope_ = std::make_unique<OnsetEnvelope>();
  comb_ = std::make_unique<TempoComb>();
  filled_ = 0;
  fed_ = 0;
  hop_ = 0;
  soundFrom_ = 0;
  silentHops_ = 0;
  Forget();
  next_ = 0;
  counted_ = -1;
  checked_ = -1;
  lift_ = 0;
  reported_ = -1e18;
  pending_ = false;
  onBeatShare_.store(0.0f, std::memory_order_relaxed);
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
