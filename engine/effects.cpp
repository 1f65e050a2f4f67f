#include "engine/effects.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/effect_library.h"
#include "core/process_state.h"
#include "core/regular_file.h"
#include "engine/effect_file_message.h"

namespace glimmora {
namespace {

struct EffectNames {
  std::string fileName;
  std::string languageName;
};

EffectNames NamesOf(const ProcessState& state) {
  std::lock_guard lock(state.namesMutex);
  return {state.EffectFileName, state.LanguageName};
}

// The whole file, or nothing when it cannot be opened or read or is not a regular file (a
// missing file, a directory, a FIFO that would block, a device that never ends).
std::optional<std::string> ReadEffectFile(const std::string& fileName) {
  RegularFileRead read = ReadRegularFile(fileName);
  if (!read.opened || read.readFailed) return std::nullopt;
  return std::move(read.bytes);
}

// The library of the effect file for the current language; an unreadable file gives one that
// keeps the names of the library in force.
std::shared_ptr<const EffectLibrary> ReadLibrary(const ProcessState& state) {
  const EffectNames names = NamesOf(state);
  std::optional<std::string> bytes = ReadEffectFile(names.fileName);
  if (bytes) return std::make_shared<const EffectLibrary>(std::move(*bytes), names.languageName);
  const std::shared_ptr<const EffectLibrary> before = state.Effects.Current();
  return std::make_shared<const EffectLibrary>(before ? before->Names() : std::vector<std::string>());
}

}  // namespace

int CountEffects(const std::string& fileName, const std::string& languageName) {
  std::optional<std::string> bytes = ReadEffectFile(fileName);
  if (!bytes) return -1;
  return EffectLibrary(std::move(*bytes), languageName).Count();
}

void ReadEffectLibrary(ProcessState& state) { state.Effects.Replace(ReadLibrary(state)); }

void ListEffects(ProcessState& state, ControlStore& store) {
  ReadEffectLibrary(state);
  const std::shared_ptr<const EffectLibrary> library = state.Effects.Current();
  if (!library->Readable()) return;
  const std::vector<std::string_view> items(library->Names().begin(), library->Names().end());
  store.ReplaceItems(EffectCombo, items);
}

void LoadEffectOf(const EffectLibrary& library, ProcessState& state, ControlStore& store, const std::string& name) {
  std::optional<Effect> effect = library.Find(name);
  if (!effect) {
    state.EffectLines.Replace({});
    if (EffectFileMessage* message = state.EffectFileError.load()) message->Show();
    return;
  }
  if (effect->speed) store.SetState(EffectSpeedBar, *effect->speed);
  state.EffectLines.Replace(std::move(effect->lines));
}

void LoadListedEffect(ProcessState& state, ControlStore& store, const std::string& name) {
  const std::shared_ptr<const EffectLibrary> library = state.Effects.Current();
  if (library) {
    LoadEffectOf(*library, state, store, name);
  } else {
    state.EffectLines.Replace({});
  }
}

void LoadEffect(ProcessState& state, ControlStore& store, const std::string& name) {
  if (!state.Effects.Current()) ReadEffectLibrary(state);
  LoadListedEffect(state, store, name);
}

}  // namespace glimmora
