/*
 * Turns each Operations call into a text line appended to calls in call order, with integer
 * arguments joined by single spaces, while the reading calls answer from public fields the test
 * sets. Some calls then run an optional hook once their line is written, so the hook already sees
 * that call recorded. EffectCountIn, MainWindowPosition and MainWindowClientWidth add no line;
 * OpenEffectFileDialog and ChooseColour both add one and answer.
 */
#include "tests/doubles/recording_operations.h"

namespace glimmora {

namespace {

// Formats a name and its numbers, e.g. Numbers("SetChannel", 3, 1) gives "SetChannel 3 1".
std::string Numbers(const char* name, int a) { return std::string(name) + " " + std::to_string(a); }
std::string Numbers(const char* name, int a, int b) { return Numbers(name, a) + " " + std::to_string(b); }

}  // namespace

void RecordingOperations::UsbCheck() { calls.push_back("UsbCheck"); }

void RecordingOperations::LptSwitchedOn() { calls.push_back("LptSwitchedOn"); }
void RecordingOperations::SetChannel(int channel, int on) { calls.push_back(Numbers("SetChannel", channel, on)); }
void RecordingOperations::ClearBandLevels() { calls.push_back("ClearBandLevels"); }
void RecordingOperations::SampleLockKeys() { calls.push_back("SampleLockKeys"); }
void RecordingOperations::RestoreLockKeys() {
  calls.push_back("RestoreLockKeys");
  // The line is pushed before the hook, so a hook that inspects calls finds RestoreLockKeys as the
  // last entry.
  if (onRestoreLockKeys) onRestoreLockKeys();
}
void RecordingOperations::ZeroThresholds() { calls.push_back("ZeroThresholds"); }
void RecordingOperations::LoadThresholds() {
  calls.push_back("LoadThresholds");
  // An empty std::function is skipped, so a test that sets no hook only gets the line.
  if (onLoadThresholds) onLoadThresholds();
}
void RecordingOperations::SaveThresholds() { calls.push_back("SaveThresholds"); }
void RecordingOperations::SaveSettings(std::optional<FramePosition> at) {
  // An engaged position prints x then y; an empty one prints a dash, so the two cases never record
  // the same line.
  calls.push_back(at ? Numbers("SaveSettings", at->x, at->y) : "SaveSettings -");
}
void RecordingOperations::SaveWindowPosition(int x, int y) { calls.push_back(Numbers("SaveWindowPosition", x, y)); }
void RecordingOperations::SaveChannelColour(int channel, int value) {
  calls.push_back(Numbers("SaveChannelColour", channel, value));
}
void RecordingOperations::LoadPreset() {
  calls.push_back("LoadPreset");
  if (onLoadPreset) onLoadPreset();
}
void RecordingOperations::SavePreset() { calls.push_back("SavePreset"); }
// The file name is ignored: every file reports effectCount, which is 3 unless the test changes it.
int RecordingOperations::EffectCountIn(const std::string&) { return effectCount; }

void RecordingOperations::ShowNoEffectsMessage() { calls.push_back("ShowNoEffectsMessage"); }

void RecordingOperations::ListEffects() {
  calls.push_back("ListEffects");
  if (onListEffects) onListEffects();
}
void RecordingOperations::LoadEffect(const std::string& name) { calls.push_back("LoadEffect " + name); }
void RecordingOperations::ApplyLanguage(const std::string& fileName) { calls.push_back("ApplyLanguage " + fileName); }
void RecordingOperations::SetAutostart(int enable, const std::string& name) {
  // The enable flag is printed as a number and the name follows after one more space, e.g. (1,
  // "x") gives "SetAutostart 1 x".
  calls.push_back(Numbers("SetAutostart", enable) + " " + name);
}
void RecordingOperations::ShowMainWindow() { calls.push_back("ShowMainWindow"); }
void RecordingOperations::HideMainWindow() { calls.push_back("HideMainWindow"); }
FramePosition RecordingOperations::MainWindowPosition() { return position; }
int RecordingOperations::MainWindowClientWidth() { return clientWidth; }
void RecordingOperations::SetMainWindowClientSize(int width, int height) {
  calls.push_back(Numbers("SetMainWindowClientSize", width, height));
}
void RecordingOperations::ShowTrayMenu() { calls.push_back("ShowTrayMenu"); }
void RecordingOperations::OpenInfoWindow(int windowId) { calls.push_back(Numbers("OpenInfoWindow", windowId)); }
void RecordingOperations::CloseInfoWindow(int windowId) { calls.push_back(Numbers("CloseInfoWindow", windowId)); }
std::optional<std::string> RecordingOperations::OpenEffectFileDialog() {
  calls.push_back("OpenEffectFileDialog");
  // The line is recorded before returning dialogPath, which stays empty unless the test sets it.
  return dialogPath;
}
int RecordingOperations::ChooseColour(std::uint32_t initial) {
  // The unsigned initial value is cast to int for the line, so 0xFFFFFFFF is recorded as -1; the
  // answer is colour, -1 by default.
  calls.push_back(Numbers("ChooseColour", static_cast<int>(initial)));
  return colour;
}
void RecordingOperations::WaitForEnginePassEnd() { calls.push_back("WaitForEnginePassEnd"); }
void RecordingOperations::SwitchOutputsOff() { calls.push_back("SwitchOutputsOff"); }
void RecordingOperations::LeaveEventLoop() { calls.push_back("LeaveEventLoop"); }

}  // namespace glimmora
