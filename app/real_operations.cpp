/*
 * Implements each Operations call by forwarding it to the matching AppContext object or settings
 * function. Each optional member is checked for null first, so a call made before start-up created
 * that member does nothing. The language name is read under namesMutex. WaitForEnginePassEnd and
 * SwitchOutputsOff tie the event loop's commands to the engine and to the shutdown path.
 */
#include "app/real_operations.h"

#include <QCoreApplication>
#include <mutex>

#include "app/app_context.h"
#include "app/apply_language_texts.h"
#include "app/live_outputs.h"
#include "app/shutdown.h"
#include "app/usb_status.h"
#include "core/control_ids.h"
#include "core/language_keys.h"
#include "engine/effects.h"
#include "engine/zero_thresholds.h"
#include "settings/colours.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/thresholds.h"
#include "ui/autostart.h"
#include "ui/dialogs.h"

namespace glimmora {

void RealOperations::UsbCheck() {
  // The USB status is refreshed only when the link exists, but the tooltip's outputs part is
  // redrawn either way.
  if (context_.usb) CheckUsbAndShowStatus(*context_.usb, context_.store);
  ShowLiveOutputs(context_);
}

void RealOperations::LptSwitchedOn() {
  // Stays silent when already told, when there is no port library, or when the library reaches a
  // port.
  if (context_.lptUnusableTold || !context_.port || context_.port->PortPresent()) return;
  context_.lptUnusableTold = true;
  // The flag is set even without a tray, so no later call shows the balloon.
  if (context_.tray) context_.tray->ShowBalloon(context_.texts.Text(kTextLptUnavailable));
}

void RealOperations::SetChannel(int channel, int on) {
  if (context_.channels) context_.channels->SetChannel(channel, on);
}

void RealOperations::ClearBandLevels() {
  if (context_.indicators) context_.indicators->ClearBandLevels();
}

void RealOperations::SampleLockKeys() {
  if (context_.keyboard) context_.keyboard->SampleLockKeys(context_.state);
}

void RealOperations::RestoreLockKeys() {
  if (context_.keyboard) context_.keyboard->RestoreLockKeys(context_.state);
}

// The glimmora:: prefix calls the free function rather than this member of the same name.
void RealOperations::ZeroThresholds() { glimmora::ZeroThresholds(context_.store); }

void RealOperations::LoadThresholds() { glimmora::LoadThresholds(context_.state, context_.store); }

void RealOperations::SaveThresholds() { glimmora::SaveThresholds(context_.store); }

void RealOperations::SaveSettings(std::optional<FramePosition> position) {
  // Without a position, the settings function gets a null window position; with one, FramePosition
  // is copied into the WindowPosition it takes.
  if (!position) {
    glimmora::SaveSettings(context_.state, context_.store, nullptr);
    return;
  }
  const WindowPosition window{position->x, position->y};
  glimmora::SaveSettings(context_.state, context_.store, &window);
}

void RealOperations::SaveWindowPosition(int x, int y) { glimmora::SaveWindowPosition(x, y); }

void RealOperations::SaveChannelColour(int channel, int colour) {
  glimmora::SaveChannelColour(context_.state, channel, colour);
}

void RealOperations::LoadPreset() { glimmora::LoadPreset(context_.state, context_.store); }

void RealOperations::SavePreset() { glimmora::SavePreset(context_.state, context_.store); }

void RealOperations::ListEffects() { glimmora::ListEffects(context_.state, context_.store); }

int RealOperations::EffectCountIn(const std::string& fileName) {
  std::string language;
  {
    // LanguageName is copied under namesMutex, and the file is counted with that copy after the
    // lock is released.
    std::lock_guard lock(context_.state.namesMutex);
    language = context_.state.LanguageName;
  }
  return CountEffects(fileName, language);
}

void RealOperations::ShowNoEffectsMessage() {
  ShowWarning(context_.window.get(), context_.texts.Text(kTextError), context_.texts.Text(kTextNoEffectsInFile));
}

void RealOperations::LoadEffect(const std::string& name) { glimmora::LoadEffect(context_.state, context_.store, name); }

void RealOperations::ApplyLanguage(const std::string& fileName) { ApplyLanguageTexts(context_, fileName); }

void RealOperations::SetAutostart(int enable, const std::string& name) {
  glimmora::SetAutostart(enable, name, context_.launcher);
}

void RealOperations::ShowMainWindow() {
  if (context_.window) context_.window->ShowAndRestore();
}

// Without a tray a hidden window could not be shown again; a minimised one stays on the
// taskbar instead.
void RealOperations::HideMainWindow() {
  if (context_.window && context_.trayAvailable) context_.window->Hide();
}

FramePosition RealOperations::MainWindowPosition() {
  // With no window, the position is {0, 0}.
  if (!context_.window) return {};
  // A minimised window, and one whose position the window system keeps to itself (Wayland),
  // report the position the event loop knows not to save.
  if (context_.window->isMinimized() || !MainWindow::PositionsApply()) return {kMinimisedX, kMinimisedX};
  const QPoint position = context_.window->OuterPosition();
  return {position.x(), position.y()};
}

// Reports a width of 0 when there is no window.
int RealOperations::MainWindowClientWidth() { return context_.window ? context_.window->ClientWidth() : 0; }

void RealOperations::SetMainWindowClientSize(int width, int height) {
  if (context_.window) context_.window->SetClientSize(width, height);
}

void RealOperations::ShowTrayMenu() {
  if (context_.tray) context_.tray->ShowMenu();
}

void RealOperations::OpenInfoWindow(int windowId) {
  // The information window is opened with the text the store holds for LanguageCombo.
  if (context_.infoWindows) context_.infoWindows->Open(windowId, context_.store.Text(LanguageCombo));
}

void RealOperations::CloseInfoWindow(int windowId) {
  if (context_.infoWindows) context_.infoWindows->Close(windowId);
}

std::optional<std::string> RealOperations::OpenEffectFileDialog() {
  return ChooseFile(context_.window.get(), context_.texts.Text(kTextOpenFile),
                    context_.texts.Text(kTextEffectFileFilter));
}

int RealOperations::ChooseColour(std::uint32_t initial) { return ChooseColourValue(context_.window.get(), initial); }

// At exit (outputs paused) the engine ends for good; otherwise (the keyboard toggle switched
// off) only the pass under way is waited for. Then the lock-key LED states the engine sent
// before are waited for, so that none of them follows the states set next.
void RealOperations::WaitForEnginePassEnd() {
  // A non-zero OutputsPaused marks the exit path, where StopEngine ends the engine.
  if (context_.state.OutputsPaused.load() != 0) {
    StopEngine(context_);
  } else if (context_.engine) {
    context_.engine->WaitForPassEnd();
  }
  if (context_.outputs) {
    OutputFrame lockLeds;
    // The flushed frame carries only lockLeds, set to three zeros; its other fields keep their
    // defaults.
    lockLeds.lockLeds = std::array<int, 3>{};
    context_.outputs->Flush(lockLeds);
  }
}

void RealOperations::SwitchOutputsOff() { SwitchOutputsOffAtExit(context_); }

// Asks the application's event loop to return with 0.
void RealOperations::LeaveEventLoop() { QCoreApplication::exit(0); }

}  // namespace glimmora
