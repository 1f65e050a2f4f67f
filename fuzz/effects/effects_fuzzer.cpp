// Effect files of any content: listing the effect names of a language (the input's first
// line) and loading each listed effect never fails, and a loaded effect holds only step and
// delay lines, none of them with a line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/number_text.h"
#include "core/process_state.h"
#include "engine/effects.h"
#include "fuzz/scratch_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glimmora;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& file = fuzz::WriteScratchFile(".sdu", bytes);
  ProcessState state;
  ControlStore store;
  {
    std::lock_guard lock(state.namesMutex);
    state.EffectFileName = file;
    state.LanguageName = bytes.substr(0, bytes.find_first_of(std::string_view("\r\n\0", 3)));
  }
  ListEffects(state, store);
  const int count = store.ItemCount(EffectCombo);
  for (int i = 0; i < count && i < 16; ++i) {
    LoadEffect(state, store, store.ItemText(EffectCombo, i));
    for (const std::string& line : *state.EffectLines.Current().lines) {
      Check(line.starts_with('0') || line.starts_with('1') || line.starts_with("delay="));
      Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
      if (line.starts_with("delay=")) LowWord(TextToNumber(std::string_view(line).substr(6)));
    }
    const int speed = store.State(EffectSpeedBar);
    Check(speed >= store.Minimum(EffectSpeedBar) && speed <= store.Maximum(EffectSpeedBar));
  }
  return 0;
}
