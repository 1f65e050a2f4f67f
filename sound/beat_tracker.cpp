#include "sound/beat_tracker.h"

#include <algorithm>
#include <cmath>

namespace glimmora {
namespace {

// A hop whose RMS stays below this (about -60 dBFS) is silent; this many silent hops in a
// row (about a second) drop the confidence.
constexpr float kSilentRms = 0.001f;
constexpr int kSilentHopsToDrop = BeatTracker::kSampleRate / BeatTracker::kHopSamples;
// A rise stands out at this many times the mean rise; the grid moves this share of the way
// to it.
constexpr float kStandsOut = 6.0f;
constexpr double kPhasePull = 0.5;
// A grid running late looks this far back for its rise (about 70 ms): after a change of tempo
// the grid keeps the old period for a few seconds and falls behind the music.
constexpr int kLateHops = 6;
// The grid moves to the other lane when the sound confirms that lane's grid this many times
// as well as the one it follows.
constexpr float kSwitchMargin = 2.0f;
// It goes back to the whole sound's lane, whose steps come a few milliseconds earlier, once
// the sound confirms that lane's grid nearly as well: the low band often finds its grid
// first, also on clean music.
constexpr float kBackMargin = 0.75f;
// ... and only to a lane whose own grid the sound confirms this well, a little more than the
// tempo's confidence asks: with a lower bar the low band's grid took over a drum break under
// loud noise, off the beat.
constexpr float kLaneLift = 2.0f;
constexpr int kChooseEveryHops = 8;  // about 93 ms
// The span of rises that decides between the grid's phase and an aubio beat off it.
constexpr int kPhaseCheckHops = 172;  // about 2 s
// A confident tempo stays so while the rises fall on the grid at least this share of their
// best lift (never asking more than to become confident); the best decays by this factor a
// hop (about 12 s to a third).
constexpr float kStayShareOfPeak = 0.6f;
constexpr float kPeakDecay = 0.999f;

}  // namespace

BeatTracker::BeatTracker(double leadSeconds)
    : lanes_{std::make_unique<TempoLane>(TempoLane::Band::kWhole), std::make_unique<TempoLane>(TempoLane::Band::kLow)},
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

void BeatTracker::RunHop() {
  float energy = 0.0f;
  for (const float sample : hopSamples_) energy += sample * sample;
  const bool silent = std::sqrt(energy / kHopSamples) < kSilentRms;
  silentHops_ = silent ? std::min(silentHops_ + 1, kSilentHopsToDrop) : 0;

  std::array<std::int64_t, kLanes> placed{};
  for (int lane = 0; lane < kLanes; ++lane) placed[lane] = lanes_[lane]->Run(hopSamples_.data(), hop_);
  const int before = active_;
  ChooseLane();
  if (active_ != before && lanes_[active_]->Period() > 0) {
    // The grid takes the new lane's period, and its phase unless that lies near the grid:
    // the new lane's latest beat carried forward to the last of its grid points so far.
    const double period = lanes_[active_]->Period();
    const auto latest = static_cast<double>(lanes_[active_]->Latest());
    const double hopEnd = static_cast<double>(fed_ + kHopSamples);
    placed[active_] = static_cast<std::int64_t>(latest + std::floor((hopEnd - 1 - latest) / period) * period);
  }
  if (placed[active_] >= 0) Place(placed[active_]);
  if (period_ > 0) CorrectPhase();
  // A beat reported ahead counts when its grid point comes, also when the grid was dropped
  // or moved meanwhile: the engine has stepped on it.
  const std::int64_t hopEnd = fed_ + kHopSamples;
  if (pending_ && reported_ < static_cast<double>(hopEnd)) Count(static_cast<std::int64_t>(reported_));
  // Every grid point this hop reached.
  if (period_ > 0) {
    while (next_ < hopEnd) {
      const auto at = static_cast<std::int64_t>(next_);
      if (at - counted_ > period_ / 2) Count(at);
      next_ += period_;
    }
  }
  if (silentHops_ >= kSilentHopsToDrop) {
    period_ = 0;
    for (const auto& lane : lanes_) lane->Forget();
  }
  // The rises fall on the beats counted, or on the grid carried back over the same seconds,
  // whichever does better: a grid just found is confirmed by the sound before it, and after a
  // change of tempo the beats counted on the old grid still count.
  const float onBeat =
      period_ > 0
          ? std::max(RisesOnBeats(), lanes_[active_]->GridLift(hop_, kNearHops, kRiseHops - kNearHops, next_, period_))
          : 0.0f;
  onBeatShare_.store(onBeat, std::memory_order_relaxed);
  // Confident on strong evidence, and it stays so while the rises keep falling on the grid
  // clearly more often than evenly, and not far below the best they did lately: a fill or a
  // quiet bar lowers the share for a few seconds without the grid being wrong, while a grid
  // that drifted off a clear beat loses most of it. A grid faster than kMaxConfidentBpm is
  // aubio's guess on the ornaments of music without a beat (or twice the tempo), never
  // confident.
  peakLift_ = period_ > 0 ? std::max(onBeat, peakLift_ * kPeakDecay) : 0.0f;
  const float needed = confident_.load(std::memory_order_relaxed)
                           ? std::clamp(kStayShareOfPeak * peakLift_, kStayLift, kOnBeatLift)
                           : kOnBeatLift;
  const bool confident = period_ > 0 && 60.0 * kSampleRate / period_ <= kMaxConfidentBpm && onBeat >= needed;
  confident_.store(confident, std::memory_order_relaxed);
  if (confident) ReportAhead(hopEnd);
  ++hop_;
  if (period_ > 0) bpm_.store(static_cast<float>(60.0 * kSampleRate / period_), std::memory_order_relaxed);
}

void BeatTracker::ChooseLane() {
  // A few times a second is soon enough.
  if (hop_ % kChooseEveryHops != 0) return;
  for (int lane = 0; lane < kLanes; ++lane) laneLift_[lane] = lanes_[lane]->OwnGridLift(hop_, kNearHops);
  const int other = 1 - active_;
  const float margin = other == 0 ? kBackMargin : kSwitchMargin;
  if (laneLift_[other] >= kLaneLift && laneLift_[other] > margin * laneLift_[active_]) active_ = other;
}

void BeatTracker::Place(std::int64_t at) {
  const double previous = period_;
  // A lane whose latest beats left its grid has no period until they settle on one again;
  // the grid keeps its own meanwhile, for as long as the rises bear it out.
  if (lanes_[active_]->Period() <= 0) return;
  period_ = lanes_[active_]->Period();
  // A beat near the grid we keep leaves its phase alone: the rises in loudness correct it.
  if (previous > 0) {
    const double sinceNext = static_cast<double>(at) - next_;
    const double fromGrid = sinceNext - std::round(sinceNext / period_) * period_;
    if (std::abs(fromGrid) < TempoLane::kOnGrid * period_) return;
    // One off the grid moves it only if the rises of the last seconds fall on its grid at
    // least as well: aubio's phase also slips now and then.
    const TempoLane& lane = *lanes_[active_];
    if (lane.GridLift(hop_, kNearHops, kPhaseCheckHops, static_cast<double>(at), period_) <
        lane.GridLift(hop_, kNearHops, kPhaseCheckHops, next_, period_))
      return;
  }
  // The beat counts unless the grid counted it already.
  if (at - counted_ > period_ / 2) Count(at);
  next_ = static_cast<double>(at) + period_;
}

void BeatTracker::CorrectPhase() {
  // Once the rises around the latest counted beat are all in: the strongest of them, if it
  // stands out, pulls the grid part of the way towards the start of its hop. A grid behind the
  // music finds its rise further back than one ahead finds it forward.
  if (checked_ == counted_ || hop_ != counted_ / kHopSamples + kNearHops) return;
  checked_ = counted_;
  const std::int64_t beatHop = counted_ / kHopSamples;
  const TempoLane& lane = *lanes_[active_];
  std::int64_t best = -1;
  for (std::int64_t h = std::max<std::int64_t>(0, beatHop - kLateHops); h <= hop_; ++h) {
    if (best < 0 || lane.Rise(h) > lane.Rise(best)) best = h;
  }
  if (best < 0 || lane.Rise(best) < kStandsOut * lane.MeanRise()) return;
  const double offset = static_cast<double>(best * kHopSamples - counted_);
  next_ += std::clamp(kPhasePull * offset, -period_ / 4, period_ / 4);
}

void BeatTracker::Count(std::int64_t at) {
  counted_ = at;
  countedHops_[countedCount_ % kCountedKept] = at / kHopSamples;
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

float BeatTracker::RisesOnBeats() const {
  // The last few hops are left out: a beat counted ahead of its rise has not met it yet.
  constexpr int kNear = kNearHops;
  const std::int64_t last = hop_ - kNear;
  const std::int64_t first = std::max<std::int64_t>(0, hop_ - kRiseHops + 1);
  float total = 0;
  float near = 0;
  int beat = std::max(0, countedCount_ - kCountedKept);
  for (std::int64_t h = first; h <= last; ++h) {
    const float rise = lanes_[active_]->SharpRise(h);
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
  // Nothing heard before carries over. aubio's tempo objects keep placing beats on the old
  // sound's period and phase for seconds, and the rises kept would confirm that old grid: the
  // lanes start anew, and the sample count with them.
  lanes_ = {std::make_unique<TempoLane>(TempoLane::Band::kWhole), std::make_unique<TempoLane>(TempoLane::Band::kLow)};
  laneLift_ = {};
  active_ = 0;
  filled_ = 0;
  fed_ = 0;
  silentHops_ = 0;
  period_ = 0;
  counted_ = -1;
  next_ = 0;
  hop_ = 0;
  checked_ = -1;
  countedCount_ = 0;
  reported_ = -1e18;
  pending_ = false;
  peakLift_ = 0;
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
