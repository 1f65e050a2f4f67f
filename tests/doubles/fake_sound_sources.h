// Sound sources for tests: a fixed list and the choice, which SelectSource records.
#pragma once

#include <string>
#include <vector>

#include "core/sound_sources.h"

namespace glimmora {

class FakeSoundSources : public SoundSources {
 public:
  std::vector<SoundSourceEntry> Sources() const override { return listed; }
  std::string Source() const override { return choice; }
  void SelectSource(const std::string& name) override { choice = name; }

  std::vector<SoundSourceEntry> listed;
  std::string choice{kPlayedSound};
};

}  // namespace glimmora
