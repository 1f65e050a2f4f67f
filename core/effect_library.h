// The effect library: one effect file read for one language, the effect names of that
// language in file order (EffectCombo's items) and the file's lines that an effect is taken
// from. The main thread reads the file into a new library when the file or the language
// changes and puts it in force as a whole; a load, and the engine's random choice (an index
// into the names), take effects from the library in force and never read the file.
//
// The file is read as lines ending at CR, LF, CR LF, a zero byte or the end of the file,
// compared byte for byte. A line equal to the language's name introduces an effect name (the
// next line), as does a line equal to its Windows-1251 form when the name is UTF-8 (the name
// of a language file on a Linux desktop). A line equal to the name being taken starts that
// effect's lines: "speed=N" sets the speed, lines beginning with "0", "1" or "delay=" are
// taken, and the first other line after a taken one ends the effect.
//
// Thread: a library never changes once made, so any thread may read it; SharedEffectLibrary
// may be used from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmora {

// The lines an effect takes, and its speed (EffectSpeedBar) when the effect sets one.
struct Effect {
  std::vector<std::string> lines;
  std::optional<std::int32_t> speed;
};

class EffectLibrary {
 public:
  // The library of an effect file's bytes for the language `languageName`.
  EffectLibrary(std::string bytes, const std::string& languageName);
  // The library of a file that could not be read: it keeps the names of the library before
  // it (the list still shows them), and every effect taken from it fails.
  explicit EffectLibrary(std::vector<std::string> keptNames);
  EffectLibrary(const EffectLibrary&) = delete;
  EffectLibrary& operator=(const EffectLibrary&) = delete;

  bool Readable() const { return readable_; }
  const std::vector<std::string>& Names() const { return names_; }
  int Count() const { return static_cast<int>(names_.size()); }
  // The effect called `name` (Windows-1251 bytes); none when the file could not be read, no
  // lines when no line is equal to the name.
  std::optional<Effect> Find(std::string_view name) const;

 private:
  bool readable_ = true;
  std::string bytes_;
  std::vector<std::string_view> lines_;  // into bytes_
  std::vector<std::string> names_;
};

// The library in force: replaced as a whole under a short lock, so a reader keeps the library
// it took for as long as it needs it. None until the file is first read.
class SharedEffectLibrary {
 public:
  void Replace(std::shared_ptr<const EffectLibrary> library);
  std::shared_ptr<const EffectLibrary> Current() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const EffectLibrary> library_;  // guarded by mutex_
};

}  // namespace glimmora
