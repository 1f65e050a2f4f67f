// Running-lights effects from the effect file (EffectFileName, opened in the working
// directory): the effect names of the current language for EffectCombo, and the loading of
// one effect's step and delay lines into the effect line list. The engine plays the list
// (engine/effect_player.h).
//
// The file is read as lines ending at CR, LF, CR LF, a zero byte or the end of the file,
// compared byte for byte. A line equal to LanguageName introduces an effect name (the next
// line), as does a line equal to its Windows-1251 form when the name is UTF-8 (the name of a
// language file on a Linux desktop); a line equal to the name being loaded starts that
// effect's lines: "speed=N" sets EffectSpeedBar, lines beginning with "0", "1" or "delay="
// are taken, and the first other line after a taken one ends the effect.
//
// Thread: ListEffects and LoadEffect on the main thread and on the engine thread (LoadEffect
// for the random choice, both for a preset chosen by its hotkey).
#pragma once

#include <string>

namespace glimmora {

struct ProcessState;
class ControlStore;

// Fills EffectCombo with the effect names of the current language, in file order. An
// unreadable file leaves the list as it is, silently.
void ListEffects(ProcessState& state, ControlStore& store);

// The number of effects the file `fileName` names for `languageName`, as ListEffects would
// list them; -1 when the file cannot be read.
int CountEffects(const std::string& fileName, const std::string& languageName);

// Replaces the effect line list with the lines of the effect called `name` (Windows-1251
// bytes); no line equal to the name leaves the list empty. An unreadable file leaves it empty
// and shows the effect-file error message (ProcessState::EffectFileError).
void LoadEffect(ProcessState& state, ControlStore& store, const std::string& name);

}  // namespace glimmora
