// Presets: one preference file per preset, "<name>.patt", opened by bare name (working
// directory) and listed from the program's directory. Keys, in the order a new file gets
// them: Bright, Step, Level, ARU, EFFECT CMU, EFFECT SDU, EFFECT FILE, EFFECT DELAY, and
// EFFECT BEAT (running lights on the beat, 1 on; 0 or absent off) only once it was switched
// on, so that a user who never switches it on keeps byte-identical files.
// Thread: main thread (start-up, event loop, exit) and the engine thread (next-preset
// hotkey); each uses its own open preference file, names are taken under namesMutex.
#pragma once

namespace glimmora {

struct ProcessState;
class ControlStore;

// Lists "*.patt" (".lng") entries of ProgramDirectory sorted by name (ASCII letters without
// case, then by bytes), each item the entry name's bytes without its extension, and selects
// the item whose entry name is exactly PresetName + ".patt" (LanguageName + ".lng"); no match
// leaves no selection. Directories are not listed.
void FillPresetCombo(ProcessState& state, ControlStore& store);
void FillLanguageCombo(ProcessState& state, ControlStore& store);

// Loads the preset named by PresetCombo's text into LevelBar, AruBar, BrightBar, StepBar,
// the light mode (ModeCombo's selection), the effect item (EffectCombo's selection),
// EffectFileName, EffectSpeedBar and EffectBeat. Bars clamp; the mode and effect item keep
// the low 8 bits. A missing file changes nothing.
void LoadPreset(ProcessState& state, ControlStore& store);
// Saves the settings in force under PresetName; the level and ARU are the engine's copies
// LevelValue and AruValue. With no preset (an empty name) nothing is saved.
void SavePreset(const ProcessState& state, const ControlStore& store);

}  // namespace glimmora
