/*
 * Fills the preset and language lists from the program's directory and moves a preset's values
 * between its file, the controls and ProcessState. Names are copied out under namesMutex first, so
 * no directory or file is touched while the lock is held. LoadPreset opens the file named by
 * PresetCombo's text, while SavePreset writes under PresetName. Each opens its own PreferenceFile,
 * whose destructor writes it back when the function returns.
 */
#include "settings/presets.h"

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "settings/preference_store.h"
#include "settings/setting_keys.h"

namespace glimmora {
namespace {

constexpr std::string_view kPresetExtension = ".patt";
constexpr std::string_view kLanguageExtension = ".lng";
// LoadPreset uses this only when EFFECT DELAY is absent: it is read with ReadInteger, so a present
// but empty or non-numeric value gives DecimalPrefix's result, not this default.
constexpr std::int32_t kDefaultEffectDelay = 2;
constexpr std::string_view kEffectBeatKey = "EFFECT BEAT";

// Orders names alphabetically: ASCII letters compared without case, then by the bytes, so
// the order is the same on every file system.
bool NameBefore(std::string_view a, std::string_view b) {
  const auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto byte = [](char c) { return static_cast<unsigned char>(c); };
  // m points at the first pair that differs once case is folded. Example: "abc" against "ABD"
  // stops at c and d, so "abc" comes first. Bytes compare unsigned, so a byte with the high bit
  // set sorts after z.
  const auto m =
      std::mismatch(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return folded(x) == folded(y); });
  if (m.first != a.end() && m.second != b.end()) return byte(folded(*m.first)) < byte(folded(*m.second));
  // No pair differed, so one name is a folded prefix of the other and the shorter comes first
  // ("ab" before "abc"). At equal length the raw bytes break the tie, so "AB" comes before "ab".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void FillList(ControlStore& store, int list, const std::string& directory, std::string_view extension,
              const std::string& selected) {
  std::vector<std::string> names;
  // An empty directory name means the working directory. A directory that cannot be opened gives
  // an empty list, and the control is still cleared below.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.empty() ? "." : directory.c_str()), ::closedir);
  if (dir) {
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (entry->d_type == DT_DIR || !name.ends_with(extension)) continue;
      names.emplace_back(name.substr(0, name.size() - extension.size()));
    }
  }
  std::sort(names.begin(), names.end(), NameBefore);
  store.ClearItems(list);
  int selection = -1;
  for (const std::string& name : names) {
    // The match is byte for byte, case included, and only the first one counts. Its index is the
    // item count before the item is added.
    if (selection < 0 && name == selected) selection = store.ItemCount(list);
    store.AddItem(list, name);
  }
  store.SetState(list, selection);
}

}  // namespace

void FillPresetCombo(ProcessState& state, ControlStore& store) {
  std::string directory, preset;
  {
    std::lock_guard lock(state.namesMutex);
    directory = state.ProgramDirectory;
    preset = state.PresetName;
  }
  FillList(store, PresetCombo, directory, kPresetExtension, preset);
}

void FillLanguageCombo(ProcessState& state, ControlStore& store) {
  std::string directory, language;
  {
    std::lock_guard lock(state.namesMutex);
    directory = state.ProgramDirectory;
    language = state.LanguageName;
  }
  FillList(store, LanguageCombo, directory, kLanguageExtension, language);
}

void LoadPreset(ProcessState& state, ControlStore& store) {
  PreferenceFile file(store.Text(PresetCombo) + std::string(kPresetExtension));
  if (!file.Opened()) return;
  store.SetState(LevelBar, ReadNumber(file, "Level"));
  store.SetState(AruBar, ReadNumber(file, "ARU"));
  store.SetState(BrightBar, ReadNumber(file, "Bright"));
  store.SetState(StepBar, ReadNumber(file, "Step"));
  const auto mode = static_cast<std::int8_t>(ReadNumber(file, "EFFECT CMU"));
  const auto effect = static_cast<std::int8_t>(ReadNumber(file, "EFFECT SDU"));
  std::string effectFile = file.ReadText("EFFECT FILE", "effect.sdu");
  store.SetState(EffectSpeedBar, file.ReadInteger("EFFECT DELAY", kDefaultEffectDelay));
  // Any non-zero value counts as on. A missing key reads as 0 through kNoText.
  state.EffectBeat = ReadNumber(file, kEffectBeatKey) != 0 ? 1 : 0;
  {
    // EffectFileName is shared across threads, so it is set under namesMutex. Its text was read
    // before the lock, which keeps the file work outside it.
    std::lock_guard lock(state.namesMutex);
    state.EffectFileName = std::move(effectFile);
  }
  store.SelectNumber(ModeCombo, mode);
  store.SelectNumber(EffectCombo, effect);
}

void SavePreset(const ProcessState& state, const ControlStore& store) {
  std::string name, effectFile;
  {
    std::lock_guard lock(state.namesMutex);
    name = state.PresetName;
    effectFile = state.EffectFileName;
  }
  // Without a preset there is nothing to save into: a file named ".patt" would be hidden
  // from the user and come back as a preset without a name.
  if (name.empty()) return;
  PreferenceFile file(name + std::string(kPresetExtension));
  WriteNumber(file, "Bright", store.State(BrightBar));
  WriteNumber(file, "Step", store.State(StepBar));
  WriteNumber(file, "Level", state.LevelValue);
  WriteNumber(file, "ARU", state.AruValue);
  WriteNumber(file, "EFFECT CMU", store.State(ModeCombo));
  WriteNumber(file, "EFFECT SDU", store.State(EffectCombo));
  file.WriteText("EFFECT FILE", effectFile);
  file.WriteInteger("EFFECT DELAY", store.State(EffectSpeedBar));
  // Written only when on, or to switch off a preset that has it on, so that the files of a
  // user who never switches it on stay byte for byte as they were.
  if (state.EffectBeat != 0 || file.ReadText(kEffectBeatKey, kNoText) != kNoText)
    WriteNumber(file, kEffectBeatKey, state.EffectBeat != 0 ? 1 : 0);
}

}  // namespace glimmora
