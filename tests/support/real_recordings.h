// Recordings of the real-music beat benchmark: the list in bench/real_music/tracks.txt, each
// cut to 45 s and held as the capture hands it on (22050 Hz mono 16-bit), with the beats an
// independent offline tracker (Essentia's RhythmExtractor2013) found in it. The audio and the
// references live in a cache folder that bench/real_music/fetch.sh fills; nothing of them is
// in the source tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora {

struct RealRecording {
  static constexpr int kSampleRate = 22050;
  std::string name;
  bool hasBeat = false;  // a steady beat; otherwise speech or ambient sound
  std::string source;    // the Debian package, or espeak-ng
  std::string file;      // in the package
  std::vector<std::int16_t> samples;
  // The reference.
  double bpm = 0;
  double confidence = 0;      // Essentia's: below 1 very low, 1 to 1.5 low, 1.5 to 3.5 good, above
  double lowOnBeat = 0;       // mean strongest low-band rise near the reference's beats,
  double lowOffBeat = 0;      // and half a beat later
  std::vector<double> beats;  // seconds from the start of the cut
  // The first time from which the beat can be heard: the start of the first 2.5 s in which the
  // onsets (sound/onset_envelope.h, of the whole sound or of its low band) fall on the
  // reference's beats at least twice as often as evenly. A cut that opens on an intro without
  // drums starts its beat later than its first sample. NaN without a beat or when never.
  double beatHeardFrom = 0;
  // Why the reference is not trusted, empty when it is: low confidence, or the low band rising
  // more strongly half a beat later (locked onto the off-beat).
  std::string setAside;
};

// The cache folder: $GLIMMORA_REAL_MUSIC, else $XDG_CACHE_HOME/glimmora/real_music, else
// ~/.cache/glimmora/real_music; with a trailing slash.
std::string RealMusicCache();

// All recordings of the list with their audio and references. Empty, with `error` saying
// what is missing, when the cache lacks any of them (run bench/real_music/fetch.sh).
std::vector<RealRecording> LoadRealRecordings(std::string& error);

}  // namespace glimmora
