#include "app/commands.h"

#include <mutex>

#include "app/operations.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/control_table.h"
#include "core/light_modes.h"
#include "core/process_state.h"
#include "engine/list_selections.h"

namespace glimmora {

namespace {

constexpr int kMidpointThreshold = 20;

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Commands::Commands(ProcessState& state, ControlStore& store, Operations& operations)
    : state_(state), store_(store), ops_(operations) {}

void Commands::Run(const Event& event) {
  if (event.kind == EventKind::Control) {
    RunControlEvent(event);
  } else {
    RunWindowEvent(event);
  }
}

// Window, tray, menu and timer commands.
void Commands::RunWindowEvent(const Event& event) {
  switch (event.kind) {
    case EventKind::TrayIcon:
      if (event.type == TrayRightPress) ops_.ShowTrayMenu();
      if (event.type == TrayLeftPress) ops_.ShowMainWindow();
      return;
    case EventKind::MenuItem:
      switch (event.number) {
        case MenuRestore:
          ops_.ShowMainWindow();
          return;
        case MenuHide:
          ops_.HideMainWindow();
          return;
        case MenuHelp:
          ops_.OpenInfoWindow(HelpWindowId);
          return;
        case MenuLptScheme:
          ops_.OpenInfoWindow(LptSchemeWindowId);
          return;
        case MenuHistory:
          ops_.OpenInfoWindow(HistoryWindowId);
          return;
        case MenuAbout:
          ops_.OpenInfoWindow(AuthorsWindowId);
          return;
        case MenuEffectBeat:
          state_.EffectBeat = state_.EffectBeat != 0 ? 0 : 1;
          return;
        case MenuExit:
          Exit();
          return;
        default:
          return;
      }
    case EventKind::TimerTick:
      if (event.number == kUsbCheckTimerId) ops_.UsbCheck();
      return;
    case EventKind::WindowMinimised:
      ops_.HideMainWindow();
      return;
    case EventKind::WindowMoved: {
      // A minimised window reports x = -32000; that position is never saved.
      const FramePosition position = ops_.MainWindowPosition();
      if (position.x != kMinimisedX) ops_.SaveWindowPosition(position.x, position.y);
      return;
    }
    case EventKind::CloseRequested:
      Close();
      return;
    case EventKind::Control:
      return;
  }
}

// Control commands. Controls without a row (LevelBar, AruBar, EffectSpeedBar, InvertToggle, the pin lists) are read by
// the engine directly; so are the threshold bars, whose moves only mark the thresholds as loaded in mode 1.
void Commands::RunControlEvent(const Event& event) {
  const int id = event.number;
  if (id >= BandImage1 && id <= BandImage18) {
    if (event.type == 1) Colour(id - (BandImage1 - 1));
    return;
  }
  if (id >= ThresholdBar1 && id <= ThresholdBar18) {
    ThresholdMoved();
    return;
  }
  switch (id) {
    case ModeCombo:
      Mode();
      return;
    case LanguageCombo:
      if (event.type == ListSelectionChanged) Language();
      return;
    case KeyboardToggle:
      KeyboardToggled();
      return;
    case LptToggle:
      if (store_.State(LptToggle) != 0) ops_.LptSwitchedOn();
      return;
    case EffectCombo:
      Effect();
      return;
    case ExpandButton:
      Expand();
      return;
    case BrightBar:
    case StepBar:
      state_.BrightnessDirty = 1;
      return;
    case PresetCombo:
      Preset();
      return;
    case AuthorsOkButton:
      ops_.CloseInfoWindow(AuthorsWindowId);
      return;
    case HelpOkButton:
      ops_.CloseInfoWindow(HelpWindowId);
      return;
    case HistoryOkButton:
      ops_.CloseInfoWindow(HistoryWindowId);
      return;
    case LptSchemeOkButton:
      ops_.CloseInfoWindow(LptSchemeWindowId);
      return;
    case AutostartAddButton:
      ops_.SetAutostart(1, kAutostartName);
      return;
    case AutostartRemoveButton:
      ops_.SetAutostart(0, kAutostartName);
      return;
    case LoadEffectsButton:
      EffectFile();
      return;
    case MidpointButton:
      Midpoint();
      return;
    default:
      return;
  }
}

// The engine drives the lock keys while KeyboardToggle is on and outputs are not paused; a
// pass still under way could press a key while they are restored, so it is waited for first.
// Num Lock, Caps Lock, then Scroll Lock get their saved states back (and, through the LED
// class, each LED its own state and trigger).
void Commands::RestoreLockKeys() {
  ops_.WaitForEnginePassEnd();
  ops_.RestoreLockKeys();
}

// Tray menu Exit: saves without the window position (the last move already saved it) and
// asks the loop to end. The outputs pause before the lock keys get their saved states back,
// so no later engine pass can change them again.
void Commands::Exit() {
  if (UsesStoredThresholds(store_.State(ModeCombo))) ops_.SaveThresholds();
  ops_.SaveSettings(std::nullopt);
  ops_.SavePreset();
  state_.OutputsPaused = 1;
  RestoreLockKeys();
  state_.QuitRequested = 1;
}

// The window position to save with the settings. A minimised window reports x = -32000;
// saved, it would open off the screen at the next start, so the position the last move
// saved is kept instead.
std::optional<FramePosition> Commands::SavablePosition() {
  const FramePosition position = ops_.MainWindowPosition();
  if (position.x == kMinimisedX) return std::nullopt;
  return position;
}

// Close request: pauses the outputs first and saves with the window position. The loop
// ends because the event was a close request.
void Commands::Close() {
  state_.OutputsPaused = 1;
  if (UsesStoredThresholds(store_.State(ModeCombo))) ops_.SaveThresholds();
  ops_.SaveSettings(SavablePosition());
  ops_.SavePreset();
  RestoreLockKeys();
}

// Runs on every event of the list, so merely opening it in mode 1 writes the thresholds
// when they were loaded since the last write.
void Commands::Mode() { ApplyModeSelection(state_, ops_, store_.State(ModeCombo)); }

void Commands::Language() {
  std::string name = store_.Text(LanguageCombo);
  {
    std::lock_guard lock(state_.namesMutex);
    state_.LanguageName = name;
  }
  ops_.SaveSettings(SavablePosition());
  ops_.ListEffects();
  ops_.ApplyLanguage(name + ".lng");
}

void Commands::Effect() { ApplyEffectSelection(store_, ops_); }

void Commands::Preset() { ApplyPresetSelection(state_, store_, ops_); }

// The new file's second item is selected and loaded. A file that names no effect in the
// current language is reported and changes nothing: the effect file and the list in use stay
// (a file that cannot be read at all is reported when its effect is loaded).
void Commands::EffectFile() {
  const std::optional<std::string> path = ops_.OpenEffectFileDialog();
  if (!path) return;
  const std::string name = FileNamePart(*path);
  if (ops_.EffectCountIn(name) == 0) {
    ops_.ShowNoEffectsMessage();
    return;
  }
  {
    std::lock_guard lock(state_.namesMutex);
    state_.EffectFileName = name;
  }
  store_.ClearItems(EffectCombo);
  ops_.ListEffects();
  store_.SelectNumber(EffectCombo, 1);
  ops_.LoadEffect(store_.Text(EffectCombo));
}

// SaveChannelColour ignores a cancelled dialog (-1) and a missing LedColor.dat.
// The dialog opens at the lamp's colour, so that OK without a change keeps it.
void Commands::Colour(int channel) {
  ops_.SaveChannelColour(channel, ops_.ChooseColour(state_.ChannelColours[channel]));
}

void Commands::KeyboardToggled() {
  if (store_.State(KeyboardToggle) != 0) {
    ops_.SampleLockKeys();
  } else {
    RestoreLockKeys();
  }
}

void Commands::Expand() {
  const int width = ops_.MainWindowClientWidth() == kClientWidthExpanded ? kClientWidthCollapsed : kClientWidthExpanded;
  ops_.SetMainWindowClientSize(width, kClientHeight);
}

void Commands::Midpoint() {
  for (int channel = 1; channel <= kChannelCount; ++channel)
    store_.SetState(ThresholdBarId(channel), kMidpointThreshold);
  ThresholdMoved();
}

// Thresholds the user set in mode 1 count as loaded: otherwise the engine's next silent pass
// would reload setting.dat over them (as it does right after a switch to mode 1), and the
// next write of the thresholds keeps them.
void Commands::ThresholdMoved() {
  if (UsesStoredThresholds(store_.State(ModeCombo))) state_.ThresholdsLoaded = 1;
}

}  // namespace glimmora
