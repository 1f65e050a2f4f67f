// Beat tracking of the captured sound, causal, from the samples as they arrive, in hops of
// kHopSamples (about 11.6 ms at 22050 Hz):
//  - the onset strength of each hop (sound/onset_envelope.h), kept for the last few seconds;
//  - the beat period from the envelope's comb filter bank (sound/tempo_comb.h), a few times a
//    second;
//  - the phase: the grid of beats whose pulse train matches the envelope of the last seconds
//    best, found when the period is new or changes, and followed beat by beat: a few hops
//    after each beat the strongest onset near it, when it stands out, pulls the grid part of
//    the way to it and nudges the period (a phase-locked loop). Every second or so the grid is
//    checked against the best pulse train of the whole sound and the low band together; one
//    that matches them clearly better for two checks in a row takes over (the grid had slipped
//    off the beat);
//  - the confidence: the onsets (of the whole sound or of its low band) must fall near the
//    grid's beats clearly more often than evenly (the lift), the comb's peak must stand out,
//    and the period must hold over a few estimates. The tempo becomes confident at kOnBeatLift
//    and stays so down to kStayLift, so that a fill or a break does not hand the lights back;
//    after a break long enough to lose it, the tempo it had is trusted again at kOnBeatLift
//    without waiting for the comb's peak, which the break still dulls. A second of silence
//    drops it and the grid at once, and what follows is heard afresh.
//
// The grid point of a beat is its estimate; the report to Take comes a lead ahead of it while
// the tempo is confident, so that the step line the engine starts on the report reaches the
// lamps around the beat rather than after it. A grid point is reported once: a beat counted
// within half a period of the latest report is that reported beat, also when the grid moved
// in between, and a beat reported ahead is counted when its grid point comes even if the grid
// was dropped meanwhile. Without a confident tempo a beat is reported when it is counted.
//
// As a SoundConsumer it takes the capture's deliveries: Deliver feeds them, Clear resets.
//
// Threads: Feed and Reset from one thread at a time (the capture's reading thread); Take on
// the engine thread; Tempo on any thread. aubio's objects are made in the constructor and by
// Reset; Feed allocates nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "sound/beat_source.h"
#include "sound/onset_envelope.h"
#include "sound/sound_consumer.h"
#include "sound/tempo_comb.h"

namespace glimmora {

class BeatTracker : public BeatSource, public SoundConsumer {
 public:
  static constexpr int kSampleRate = OnsetEnvelope::kSampleRate;
  static constexpr int kHopSamples = OnsetEnvelope::kHopSamples;
  static constexpr int kNearHops = 3;  // about 35 ms
  static constexpr float kOnBeatLift = 1.8f;
  // Once confident, the tempo stays so down to this lift.
  static constexpr float kStayLift = 1.3f;
  static constexpr double kMaxConfidentBpm = 180.0;
  // The engine's step line lights channel k at 4(k - 1) ms and the parallel port and the USB
  // controller show the whole line after its 72 ms; the capture's fragment, the hop and the
  // pass cadence put the line's start about 10 ms after the report. Reported 60 ms ahead,
  // a line starts about 50 ms before the beat: DMX lights its middle channels about 15 ms
  // before the beat and the port shows the step about 20 ms after it.
  static constexpr double kLeadSeconds = 0.060;

  explicit BeatTracker(double leadSeconds = kLeadSeconds);
  ~BeatTracker() override;
  BeatTracker(const BeatTracker&) = delete;
  BeatTracker& operator=(const BeatTracker&) = delete;

  // Mono 16-bit samples at 22050 Hz, in the order captured.
  void Feed(std::span<const std::int16_t> samples);
  // The stream was lost or changed: the tempo stops counting as confident and the tracker
  // starts afresh with the next sound, as if newly made; nothing of the old sound's grid is
  // reported. Makes new aubio objects.
  void Reset();
  void Deliver(std::span<const std::int16_t> samples) override { Feed(samples); }
  void Clear() override { Reset(); }

  BeatReading Take() override;
  BeatTempo Tempo() const override;

  // Beats reported so far, and how much more often than evenly the onsets fell on the grid;
  // for measurements.
  std::uint32_t Beats() const { return beats_.load(std::memory_order_acquire); }
  float OnBeatShare() const { return onBeatShare_.load(std::memory_order_relaxed); }
  // The grid time of the beat reported last, in seconds from the first sample fed (since the
  // latest Reset); for measurements.
  double ReportedBeatSeconds() const { return reportedSeconds_.load(std::memory_order_acquire); }
  // Samples fed since the latest Reset; feeding thread only, for measurements.
  std::int64_t FedSamples() const { return fed_ + filled_; }

 private:
  static constexpr int kKept = TempoComb::kFrames;  // onset values kept, a ring by hop number

  void RunHop();
  void Forget();
  void EstimateTempo();
  // The grid's period is the one the tempo was confident at before it lost the beat.
  bool Regaining() const;
  // The sample of the latest beat of the pulse train with `period` samples per beat that best
  // matches the envelope of the last seconds, and how well it matches.
  struct Phase {
    double at = 0;
    float score = 0;
  };
  Phase BestPhase(double period, const std::array<float, kKept>& onsets) const;
  float PhaseScore(double anchor, double period, const std::array<float, kKept>& onsets) const;
  // Sets the grid through `anchor` with `period` samples per beat, from the next point on.
  void SetGrid(double anchor, double period);
  void CorrectPhase();
  // The strongest onset within `reach` samples of `beat`, the nearest weighing most, and how
  // many times the mean onset it is.
  struct Peak {
    double frame = -1;
    float standsOut = 0;
  };
  Peak PeakNear(const std::array<float, kKept>& onsets, double beat, double reach) const;
  // How much more often than evenly the onsets of the last seconds fell near the grid.
  float GridLift(const std::array<float, kKept>& onsets) const;
  // The same for the beats counted over those seconds.
  float CountedLift(const std::array<float, kKept>& onsets) const;
  // The onset value at a fractional hop, linearly between hops; 0 outside those kept.
  float OnsetAt(const std::array<float, kKept>& onsets, double frame) const;
  double FrameOf(double sample) const;
  double SampleOf(double frame) const;
  void Count(std::int64_t at);
  // Reports the next grid point when it lies within the lead of the end of the current hop.
  void ReportAhead(std::int64_t hopEnd);
  void Report(double at);

  // Feeding thread only. Sample positions count from the first sample fed.
  std::unique_ptr<OnsetEnvelope> envelope_;
  std::unique_ptr<TempoComb> comb_;
  std::array<float, kKept> onsets_{};
  std::array<float, kKept> lows_{};    // the same in the low band alone
  std::array<float, kKept> both_{};    // the two added
  std::array<float, kKept> window_{};  // the kept onsets in order, for the comb
  std::array<float, kHopSamples> hopSamples_{};
  int filled_ = 0;              // samples in the hop being gathered
  std::int64_t fed_ = 0;        // samples fed before the current hop
  std::int64_t hop_ = 0;        // number of the current hop
  std::int64_t soundFrom_ = 0;  // the hop the sound began at: the first, or the first after a silence
  int silentHops_ = 0;          // consecutive silent hops
  double period_ = 0;           // samples per beat; 0: no grid
  double combPeriod_ = 0;       // samples per beat, from the comb's latest estimate
  double combTracked_ = 0;      // hops per pulse, the period the comb follows
  double next_ = 0;             // the next grid point; valid while period_ > 0
  std::int64_t counted_ = -1;   // the latest beat counted
  static constexpr int kCountedKept = 32;
  std::array<std::int64_t, kCountedKept> countedRing_{};  // the latest beats counted
  int countedCount_ = 0;
  std::int64_t checked_ = -1;  // the latest counted beat whose phase was corrected
  int phaseChallenges_ = 0;    // checks in a row that found a better grid
  int steadyEstimates_ = 0;    // comb estimates in a row near the grid's period
  int evidenceHops_ = 0;       // hops in a row with the evidence to become confident
  float strength_ = 0;         // the comb's latest peak against its mean
  bool eighthsToo_ = false;    // the comb hears half the period about as well as the period
  double heldPeriod_ = 0;      // the period the tempo was last confident at, in this sound
  float lift_ = 0;
  const double lead_;        // samples
  double reported_ = -1e18;  // grid point of the latest report
  bool pending_ = false;     // reported ahead, not counted yet

  std::atomic<std::uint32_t> beats_{0};
  std::atomic<float> bpm_{0.0f};
  std::atomic<float> onBeatShare_{0.0f};
  std::atomic<double> reportedSeconds_{0.0};
  std::atomic<bool> confident_{false};
  std::uint32_t taken_ = 0;  // engine thread only: beats_ at the previous Take
};

}  // namespace glimmora
