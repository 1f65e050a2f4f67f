// Running-lights effects from the effect file (EffectFileName, opened in the working
// directory): reading it into the effect library (core/effect_library.h) with EffectCombo
// listing the library's names, and loading one effect's step and delay lines from the
// library into the effect line list. The engine plays the list (engine/effect_player.h).
//
// Thread: ListEffects, CountEffects and LoadEffect read the file and run on the main thread
// (the next-preset hotkey lists a preset's own effect file on the engine thread);
// LoadListedEffect reads only the library in force and runs on either thread.
#pragma once

#include <string>

namespace glimmora {

struct ProcessState;
class ControlStore;
class EffectLibrary;

// Reads the effect file into a new library for the current language and puts it in force;
// an unreadable file gives a library whose loads fail, with the names of the one before.
void ReadEffectLibrary(ProcessState& state);

// ReadEffectLibrary, then EffectCombo filled with the library's names, in file order; the
// selection stays. An unreadable file leaves the list as it is, silently.
void ListEffects(ProcessState& state, ControlStore& store);

// The number of effects the file `fileName` names for `languageName`, as ListEffects would
// list them; -1 when the file cannot be read.
int CountEffects(const std::string& fileName, const std::string& languageName);

// Replaces the effect line list with the lines of the effect called `name` (Windows-1251
// bytes) in the library in force; no line equal to the name leaves the list empty. A library
// of an unreadable file leaves it empty and shows the effect-file error message
// (ProcessState::EffectFileError). No library in force gives the empty list.
void LoadListedEffect(ProcessState& state, ControlStore& store, const std::string& name);
// The same from `library`.
void LoadEffectOf(const EffectLibrary& library, ProcessState& state, ControlStore& store, const std::string& name);

// LoadListedEffect, after reading the file into the library first when none is in force yet
// (start-up lists the file before any load).
void LoadEffect(ProcessState& state, ControlStore& store, const std::string& name);

}  // namespace glimmora
