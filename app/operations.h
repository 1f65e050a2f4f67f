// Every operation a command of the event loop calls, behind one interface, so that the
// command table can run against a recording double in tests and against the real objects
// (app/real_operations.h) in the program.
//
// Thread: main thread only. Texts are Windows-1251 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/list_selections.h"
#include "ui/event.h"

namespace glimmora {

// Left and top edge of a window's frame in screen coordinates.
struct FramePosition {
  int x = 0;
  int y = 0;
};

// The x a minimised window reports as its position; a move event at this x is not saved.
inline constexpr int kMinimisedX = -32000;

// The list selections' operations (SetChannel, ClearBandLevels, the thresholds, the presets
// and LoadEffect) come from SelectionOperations.
class Operations : public SelectionOperations {
 public:
  // Devices.
  virtual void UsbCheck() = 0;
  // LptToggle was switched on: a port the writes cannot reach is told once per run; the
  // toggle stays on, as the user chose it.
  virtual void LptSwitchedOn() = 0;
  // Lock-key states of Caps Lock, Num Lock, Scroll Lock into SavedCapsLock/NumLock/ScrollLock.
  virtual void SampleLockKeys() = 0;
  // Gives the lock keys the states SampleLockKeys saved back (KeyboardLeds::RestoreLockKeys).
  virtual void RestoreLockKeys() = 0;

  // Settings and colours.
  // Writes setting.dat; with a position "X_form" and "Y_form" are written too.
  virtual void SaveSettings(std::optional<FramePosition> position) = 0;
  virtual void SaveWindowPosition(int x, int y) = 0;
  virtual void SaveChannelColour(int channel, int colour) = 0;

  // Effects and language (ListEffects comes from SelectionOperations).
  // The number of effects the effect file of that bare name holds for the current language;
  // -1 when it cannot be read.
  virtual int EffectCountIn(const std::string& fileName) = 0;
  // The message that the chosen effect file holds no effect (caption "ac56", text "ac65").
  virtual void ShowNoEffectsMessage() = 0;
  // Applies the language file of that name (with its ".lng").
  virtual void ApplyLanguage(const std::string& fileName) = 0;
  virtual void SetAutostart(int enable, const std::string& name) = 0;

  // Main window.
  // Makes the window visible, then restores it from minimised or maximised and activates it.
  virtual void ShowMainWindow() = 0;
  virtual void HideMainWindow() = 0;
  // The frame's position; x is kMinimisedX while the window is minimised.
  virtual FramePosition MainWindowPosition() = 0;
  virtual int MainWindowClientWidth() = 0;
  // Sets the client size; the position stays.
  virtual void SetMainWindowClientSize(int width, int height) = 0;

  // Tray menu, information windows, dialogs.
  virtual void ShowTrayMenu() = 0;
  virtual void OpenInfoWindow(int windowId) = 0;
  virtual void CloseInfoWindow(int windowId) = 0;
  // The open-file dialog for effect files (title "ac9", filter "ac10"); the chosen path, or
  // nothing when cancelled. Does not change the current directory.
  virtual std::optional<std::string> OpenEffectFileDialog() = 0;
  // The colour dialog starting at `initial` (the lamp's colour): the chosen colour (red in the
  // low byte), -1 when cancelled.
  virtual int ChooseColour(std::uint32_t initial) = 0;

  // Ending.
  // Returns once the engine has finished the pass it is in (it is neither stopped nor joined).
  virtual void WaitForEnginePassEnd() = 0;
  // Shutdown steps 1-4: USB all off, LPT idle, port library unloaded, DMX 1..19 to 0.
  virtual void SwitchOutputsOff() = 0;
  // Leaves the toolkit's event loop; Run() returns afterwards.
  virtual void LeaveEventLoop() = 0;
};

}  // namespace glimmora
