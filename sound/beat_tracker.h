// Beat tracking of the captured sound with aubio's tempo object: the samples the spectrum is
// made from are fed in as they arrive, in hops of kHopSamples (about 11.6 ms at 22050 Hz).
//
// Two lanes listen (sound/tempo_lane.h): aubio on the whole sound, and aubio on its low
// band alone, which still hears a kick drum under a bed of noise as loud as the music. The
// grid follows the whole sound's lane unless the sound confirms the low band's grid
// twice as well, and goes back once the whole sound's grid is confirmed nearly as well.
//
// aubio places beats on its tempo grid, but not every beat it predicts comes out of it, so
// the tracker keeps a grid of its own: a beat is counted in every hop that reaches the next
// grid point. An aubio beat sets the grid's phase when it falls off that grid (a new grid, or
// the music moved) and the rises in loudness of the last seconds fall on its grid at least as
// well; one near the grid leaves it alone, as aubio's phase is coarse and runs early at fast
// tempi. While the lane's beats leave its grid, the tracker's grid keeps its period. Instead the grid follows the
// music: a few hops after each counted beat, the strongest rise in loudness around it, when it stands out, pulls the
// grid half way to it. The tempo is the lane's, refined from its aubio beats of the last few seconds.
//
// The grid point of a beat is its estimate; the report to Take comes a lead ahead of it while
// the tempo is confident, so that the step line the engine starts on the report reaches the
// lamps around the beat rather than after it. A grid point is reported once: a beat counted
// within half a period of the latest report is that reported beat, also when the grid moved
// in between, and a beat reported ahead is counted when its grid point comes even if the grid
// was dropped meanwhile. Without a confident tempo a beat is reported when it is counted.
//
// The tempo counts as confident once aubio's beats have stayed on one grid for a few seconds
// and the sound really rises on that grid: the rises in loudness (energy from one hop to the
// next, in the lane's band, the highs weighed up) over the last seconds must fall within kNearHops of a counted beat at
// least kOnBeatLift times as often as rises spread evenly would. aubio keeps placing beats on a pad or on noise; this
// tells them apart. Once confident, the tempo stays so while the rises still fall on the grid kStayLift times as often
// as evenly, so that a fill or a break does not hand the lights back; below that it lets go of a grid the music left. A
// second of silence drops it at once, so that a pause in the music or a beatless passage hands the running lights back
// to their own speed.
//
// As a SoundConsumer it takes the capture's deliveries: Deliver feeds them, Clear resets.
//
// Threads: Feed and Reset from one thread at a time (the capture's reading thread); Take on
// the engine thread; Tempo on any thread. aubio's objects are made in the constructor and by Reset;
// Feed allocates nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "sound/beat_source.h"
#include "sound/sound_consumer.h"
#include "sound/tempo_lane.h"

namespace glimmora {

class BeatTracker : public BeatSource, public SoundConsumer {
 public:
  static constexpr int kSampleRate = TempoLane::kSampleRate;
  static constexpr int kHopSamples = TempoLane::kHopSamples;
  static constexpr int kNearHops = 4;  // about 46 ms
  // A pad or a bed of noise reaches about 1.6 at its peak.
  static constexpr float kOnBeatLift = 1.8f;
  // Once confident, the tempo stays so down to this lift.
  static constexpr float kStayLift = 1.2f;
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

  // Beats reported so far, and how much more often than evenly the rises in loudness fell on
  // them; for measurements.
  std::uint32_t Beats() const { return beats_.load(std::memory_order_acquire); }
  float OnBeatShare() const { return onBeatShare_.load(std::memory_order_relaxed); }
  // The grid time of the beat reported last, in seconds from the first sample fed (since the
  // latest Reset); for measurements.
  double ReportedBeatSeconds() const { return reportedSeconds_.load(std::memory_order_acquire); }

 private:
  void RunHop();
  // Takes the lane whose beats the sound confirms best.
  void ChooseLane();
  // A beat the active lane's aubio placed at sample `at`.
  void Place(std::int64_t at);
  void Count(std::int64_t at);
  // Reports the next grid point when it lies within the lead of the end of the current hop.
  void ReportAhead(std::int64_t hopEnd);
  void Report(double at);
  // Moves the grid towards the rise in loudness that stands out around the latest counted beat.
  void CorrectPhase();
  // How much more often than evenly the rises in loudness of the last kRiseHops hops fell near
  // a counted beat.
  float RisesOnBeats() const;

  // Feeding thread only. Sample positions count from the first sample fed.
  static constexpr int kLanes = 2;
  std::array<std::unique_ptr<TempoLane>, kLanes> lanes_;  // the whole sound, its low band
  std::array<float, kLanes> laneLift_{};
  int active_ = 0;  // the lane the grid follows
  std::array<float, kHopSamples> hopSamples_{};
  int filled_ = 0;             // samples in the hop being gathered
  std::int64_t fed_ = 0;       // samples fed before the current hop
  int silentHops_ = 0;         // consecutive silent hops
  double period_ = 0;          // samples per beat, refined; 0: no grid
  std::int64_t counted_ = -1;  // the latest beat counted
  double next_ = 0;            // the next grid point; valid while period_ > 0
  static constexpr int kRiseHops = TempoLane::kRiseHops;
  std::int64_t hop_ = 0;       // number of the current hop
  std::int64_t checked_ = -1;  // the latest counted beat whose phase was checked
  static constexpr int kCountedKept = 32;
  std::array<std::int64_t, kCountedKept> countedHops_{};  // hop numbers of the latest counted beats
  int countedCount_ = 0;
  const double lead_;        // samples
  double reported_ = -1e18;  // grid point of the latest report
  bool pending_ = false;     // reported ahead, not counted yet
  float peakLift_ = 0;       // the best lift lately, decaying

  std::atomic<std::uint32_t> beats_{0};
  std::atomic<float> bpm_{0.0f};
  std::atomic<float> onBeatShare_{0.0f};
  std::atomic<double> reportedSeconds_{0.0};
  std::atomic<bool> confident_{false};
  std::uint32_t taken_ = 0;  // engine thread only: beats_ at the previous Take
};

}  // namespace glimmora
