// Which sound the capture listens to: what the computer plays (the monitor of the default
// output, followed when the default output changes), the default input (followed likewise),
// or one source of the sound server by name. The choice is a text: one of the two names
// below, which the sound server itself reserves, or a source's own name.
//
// Thread: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glimmora {

inline constexpr std::string_view kPlayedSound = "@DEFAULT_MONITOR@";
inline constexpr std::string_view kDefaultInput = "@DEFAULT_SOURCE@";

struct SoundSourceEntry {
  std::string name;
  std::string description;  // UTF-8, as the sound server gives it
};

class SoundSources {
 public:
  virtual ~SoundSources() = default;
  // The server's sources in its order; empty without a server.
  virtual std::vector<SoundSourceEntry> Sources() const = 0;
  // The current choice.
  virtual std::string Source() const = 0;
  // Listens to `name` from now on (empty: what the computer plays).
  virtual void SelectSource(const std::string& name) = 0;
};

}  // namespace glimmora
