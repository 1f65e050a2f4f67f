/*
 * Loads the real-music benchmark from the cache folder. LoadRealRecordings reads each listed
 * track's raw samples and reference file. It then computes SetAsideReason and BeatHeardFrom, in
 * that order, because both depend on the reference fields just filled in. BeatHeardFrom feeds the
 * samples through OnsetEnvelope one hop at a time (OnsetsOf). It then compares the onset energy
 * near reference beats with what an even spread would give.
 */
#include "tests/support/real_recordings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sound/onset_envelope.h"

namespace glimmora {
namespace {

constexpr double kTrustedConfidence = 1.5;  // Essentia's "good" starts here

// Opening at the end makes tellg the file size. An odd last byte is dropped by the division. A
// missing file yields an empty vector, which the loader treats as missing audio. Samples are taken
// in the machine's byte order.
std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const auto bytes = static_cast<std::size_t>(in.tellg());
  std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  return samples;
}

// Reads key and value pairs until one fails to parse, skipping unknown keys. Each beat key appends
// one time in file order, and that order must be ascending for BeatHeardFrom's lower_bound.
// Returns false when not a single pair was read.
bool ReadReference(const std::string& path, RealRecording& recording) {
  std::ifstream in(path);
  std::string key;
  double value = 0;
  bool any = false;
  while (in >> key >> value) {
    any = true;
    if (key == "bpm") recording.bpm = value;
    if (key == "confidence") recording.confidence = value;
    if (key == "low_on") recording.lowOnBeat = value;
    if (key == "low_off") recording.lowOffBeat = value;
    if (key == "beat") recording.beats.push_back(value);
  }
  return any;
}

// Confidence is checked first, so a reference failing both tests reports the confidence reason.
std::string SetAsideReason(const RealRecording& recording) {
  if (!recording.hasBeat) return "";
  if (recording.confidence < kTrustedConfidence) return "reference confidence below 1.5";
  if (recording.lowOffBeat > recording.lowOnBeat) return "low band rises more half a beat after the reference";
  return "";
}

// The onsets of the whole sound and of the low band, one pair per hop.
struct Onsets {
  std::vector<float> whole, low;
};

// The samples are scaled to -1..1 by dividing by 32768. A tail shorter than a hop is dropped, so
// each vector has samples.size() / kHopSamples entries.
Onsets OnsetsOf(const std::vector<std::int16_t>& samples) {
  constexpr int kHop = OnsetEnvelope::kHopSamples;
  OnsetEnvelope envelope;
  Onsets onsets;
  std::vector<float> hop(kHop);
  for (std::size_t at = 0; at + kHop <= samples.size(); at += kHop) {
    std::transform(samples.begin() + static_cast<std::ptrdiff_t>(at),
                   samples.begin() + static_cast<std::ptrdiff_t>(at + kHop), hop.begin(),
                   [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; });
    const OnsetEnvelope::Onset onset = envelope.Run(hop.data());
    // The first hops' rise is the window filling, not an onset.
    const bool filling = at < static_cast<std::size_t>(OnsetEnvelope::kWindowSamples);
    onsets.whole.push_back(filling ? 0.0f : onset.whole);
    onsets.low.push_back(filling ? 0.0f : onset.low);
  }
  return onsets;
}

// Returns the start of the first window in which, in either band, on-beat hops hold at least kLift
// times the share of squared onset energy they would hold if it were spread evenly. `even` is 2 *
// kNearHops / period. For example, with beats 35 hops apart, even = 7 / 35 = 0.2, so at least 40%
// of a window's energy must lie near beats.
double BeatHeardFrom(const RealRecording& recording) {
  constexpr double kHopSeconds = static_cast<double>(OnsetEnvelope::kHopSamples) / RealRecording::kSampleRate;
  constexpr double kWindowSeconds = 2.5;
  constexpr double kStepSeconds = 0.5;
  constexpr double kNearHops = 3.5;
  constexpr double kLift = 2.0;
  if (!recording.hasBeat || recording.bpm <= 0 || recording.beats.empty()) return NAN;
  const Onsets onsets = OnsetsOf(recording.samples);
  const double period = 60.0 / recording.bpm / kHopSeconds;  // hops per beat
  // Whether each hop lies near a reference beat; an onset is heard about half a hop early.
  std::vector<bool> near(onsets.whole.size());
  for (std::size_t h = 0; h < near.size(); ++h) {
    const double t = (static_cast<double>(h) - 0.5) * kHopSeconds;
    // The gap to the nearest beat is the smaller of the gaps to the first beat at or after t and
    // to the beat before it. It is infinite only when there are no beats.
    const auto next = std::lower_bound(recording.beats.begin(), recording.beats.end(), t);
    double gap = next != recording.beats.end() ? *next - t : INFINITY;
    if (next != recording.beats.begin()) gap = std::min(gap, t - *std::prev(next));
    near[h] = gap / kHopSeconds <= kNearHops;
  }
  const auto window = static_cast<std::size_t>(kWindowSeconds / kHopSeconds);
  const auto step = static_cast<std::size_t>(kStepSeconds / kHopSeconds);
  const double even = (2 * kNearHops) / period;
  // Windows are tried in time order, and within a window the whole sound before the low band, so
  // the earliest passing window wins. A recording shorter than one window returns NaN.
  for (std::size_t first = 0; first + window <= near.size(); first += step) {
    for (const std::vector<float>* values : {&onsets.whole, &onsets.low}) {
      double total = 0, onBeat = 0;
      for (std::size_t h = first; h < first + window; ++h) {
        const double energy = (*values)[h] * (*values)[h];
        total += energy;
        if (near[h]) onBeat += energy;
      }
      // total > 0 skips silent windows, including the zeroed filling hops, instead of dividing by
      // zero.
      if (total > 0 && onBeat / total / even >= kLift) return static_cast<double>(first) * kHopSeconds;
    }
  }
  return NAN;
}

}  // namespace

std::string RealMusicCache() {
  if (const char* cache = std::getenv("GLIMMORA_REAL_MUSIC"); cache != nullptr && cache[0] != '\0')
    return std::string(cache) + "/";
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] != '\0')
    return std::string(xdg) + "/glimmora/real_music/";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.cache/glimmora/real_music/";
}

// A missing or empty audio or reference file for any listed track ends the load with an empty
// result, so a partial cache never gives a partial benchmark.
std::vector<RealRecording> LoadRealRecordings(std::string& error) {
  const std::string cache = RealMusicCache();
  std::ifstream list(GLIMMORA_SOURCE_DIR "/bench/real_music/tracks.txt");
  std::vector<RealRecording> recordings;
  std::string line;
  while (std::getline(list, line)) {
    // Each line is name|kind|source|file, where file takes the rest of the line. Any kind other
    // than "beat" means no beat.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    RealRecording recording;
    std::string kind;
    std::getline(fields, recording.name, '|');
    std::getline(fields, kind, '|');
    std::getline(fields, recording.source, '|');
    std::getline(fields, recording.file);
    recording.hasBeat = kind == "beat";
    recording.samples = ReadSamples(cache + "audio/" + recording.name + ".s16");
    if (recording.samples.empty() || !ReadReference(cache + "reference/" + recording.name + ".txt", recording)) {
      error = recording.name + " is not in " + cache + ": run bench/real_music/fetch.sh";
      return {};
    }
    recording.setAside = SetAsideReason(recording);
    recording.beatHeardFrom = BeatHeardFrom(recording);
    recordings.push_back(std::move(recording));
  }
  if (recordings.empty()) error = "no recordings listed in bench/real_music/tracks.txt";
  return recordings;
}

}  // namespace glimmora
