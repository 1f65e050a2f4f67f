// The tray icon's tooltip names the tempo of the music while it is confident, for example
// "Glimmora · 128 BPM", read from the beat source twice a second.
//
// Thread: main (GUI) thread only.
#pragma once

#include <string>

#include "sound/beat_source.h"

namespace glimmora {

class TrayIcon;

// "128 BPM" for a confident tempo, rounded to a whole number; empty otherwise.
std::string TempoText(const BeatTempo& tempo);

// Keeps the tooltip's tempo part current from `beats`, with a timer owned by the tray icon;
// `beats` must outlive the tray icon.
void ShowTempoInTooltip(TrayIcon& tray, const BeatSource& beats);

}  // namespace glimmora
