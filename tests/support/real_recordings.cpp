#include "tests/support/real_recordings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace glimmora {
namespace {

constexpr double kTrustedConfidence = 1.5;  // Essentia's "good" starts here

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const auto bytes = static_cast<std::size_t>(in.tellg());
  std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  return samples;
}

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

std::string SetAsideReason(const RealRecording& recording) {
  if (!recording.hasBeat) return "";
  if (recording.confidence < kTrustedConfidence) return "reference confidence below 1.5";
  if (recording.lowOffBeat > recording.lowOnBeat) return "low band rises more half a beat after the reference";
  return "";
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

std::vector<RealRecording> LoadRealRecordings(std::string& error) {
  const std::string cache = RealMusicCache();
  std::ifstream list(GLIMMORA_SOURCE_DIR "/bench/real_music/tracks.txt");
  std::vector<RealRecording> recordings;
  std::string line;
  while (std::getline(list, line)) {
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
    recordings.push_back(std::move(recording));
  }
  if (recordings.empty()) error = "no recordings listed in bench/real_music/tracks.txt";
  return recordings;
}

}  // namespace glimmora
