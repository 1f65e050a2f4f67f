// Event-to-command dispatch: each event runs through the event loop against a recording
// Operations double, and the operations it calls are compared in order.
#include "app/commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "settings/thresholds.h"
#include "tests/doubles/engine_rig.h"
#include "tests/doubles/recording_operations.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using Calls = std::vector<std::string>;

// A fresh set is built for each test. The loop hands events to commands, and both share state,
// store and the recording ops, so calls arrive in ops.calls in the order they were made.
struct Fixture {
  ProcessState state;
  ControlStore store;
  RecordingOperations ops;
  Commands commands{state, store, ops};
  EventLoop loop{state, commands, ops};

  Fixture() {
    // The language items are English and De, which is why the language cases expect "English.lng"
    // and "De.lng".
    for (const char* mode : {"none", "manual", "auto", "random", "level 1", "level 2"}) store.AddItem(ModeCombo, mode);
    for (const char* preset : {"Disco", "Calm"}) store.AddItem(PresetCombo, preset);
    for (const char* language : {"English", "De"}) store.AddItem(LanguageCombo, language);
    for (const char* effect : {"Run", "Wave", "Off"}) store.AddItem(EffectCombo, effect);
    // The double reports this window position, so saves made while not minimised appear as
    // "SaveSettings 12 34".
    ops.position = {12, 34};
    // LoadThresholds sets ThresholdsLoaded when setting.dat exists.
    ops.onLoadThresholds = [this] { state.ThresholdsLoaded = 1; };
  }
};

// Tray events carry the press type in the last field, while menu and control events carry their id
// in the third field.
Event Tray(int type) { return {EventKind::TrayIcon, 0, 0, type}; }
Event Menu(int id) { return {EventKind::MenuItem, 0, id, 0}; }
Event Control(int id, int type = 0) { return {EventKind::Control, 0, id, type}; }

struct Case {
  const char* name;
  std::function<void(Fixture&)> setup;
  Event event;
  Calls expected;
};

// The lock keys are restored only after the engine's current pass has ended. Exit, close and the
// keyboard toggle turned off all expect this pair.
const Calls kRestoreLocks = {"WaitForEnginePassEnd", "RestoreLockKeys"};

// a is taken by value, so the shared call lists such as kRestoreLocks are never changed.
Calls Join(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each case runs its optional setup on a new Fixture, sends one event, and expects exactly these
// calls in this order.
const Case kCases[] = {
    {"tray left press shows", {}, Tray(TrayLeftPress), {"ShowMainWindow"}},
    {"tray right press opens the menu only", {}, Tray(TrayRightPress), {"ShowTrayMenu"}},
    {"tray double clicks do nothing more", {}, Tray(TrayLeftDoubleClick), {}},
    {"tray right double click", {}, Tray(TrayRightDoubleClick), {}},
    {"menu restore", {}, Menu(MenuRestore), {"ShowMainWindow"}},
    {"menu hide", {}, Menu(MenuHide), {"HideMainWindow"}},
    {"menu help", {}, Menu(MenuHelp), {"OpenInfoWindow 2"}},
    {"menu lpt scheme", {}, Menu(MenuLptScheme), {"OpenInfoWindow 4"}},
    {"menu history", {}, Menu(MenuHistory), {"OpenInfoWindow 3"}},
    {"menu about", {}, Menu(MenuAbout), {"OpenInfoWindow 1"}},
    {"unknown menu item", {}, Menu(7), {}},
    {"timer 2 checks the USB controller", {}, {EventKind::TimerTick, 0, 2, 0}, {"UsbCheck"}},
    {"other timers do nothing", {}, {EventKind::TimerTick, 0, 1, 0}, {}},
    {"minimise hides", {}, {EventKind::WindowMinimised}, {"HideMainWindow"}},
    {"move saves the position", {}, {EventKind::WindowMoved}, {"SaveWindowPosition 12 34"}},
    {"move while minimised writes nothing",
     [](Fixture& f) {
       // Both coordinates at kMinimisedX mark a minimised window. Moves then save nothing, and
       // settings are saved without a position ("SaveSettings -").
       f.ops.position = {kMinimisedX, kMinimisedX};
     },
     {EventKind::WindowMoved},
     {}},
    {"exit saves without position, switches off and leaves", [](Fixture& f) { f.store.SelectNumber(ModeCombo, 2); },
     Menu(MenuExit),
     Join(Join({"SaveSettings -", "SavePreset"}, kRestoreLocks),
          {"WaitForEnginePassEnd", "SwitchOutputsOff", "LeaveEventLoop"})},
    {"exit in mode 1 saves the thresholds first", [](Fixture& f) { f.store.SelectNumber(ModeCombo, 1); },
     Menu(MenuExit),
     Join(Join({"SaveThresholds", "SaveSettings -", "SavePreset"}, kRestoreLocks),
          {"WaitForEnginePassEnd", "SwitchOutputsOff", "LeaveEventLoop"})},
    {"close saves with the position",
     [](Fixture& f) { f.store.SelectNumber(ModeCombo, 1); },
     {EventKind::CloseRequested, 3},
     Join(Join({"SaveThresholds", "SaveSettings 12 34", "SavePreset"}, kRestoreLocks),
          {"WaitForEnginePassEnd", "SwitchOutputsOff", "LeaveEventLoop"})},
    {"close while minimised keeps the position the last move saved",
     [](Fixture& f) {
       f.ops.position = {kMinimisedX, kMinimisedX};
     },
     {EventKind::CloseRequested},
     Join(Join({"SaveSettings -", "SavePreset"}, kRestoreLocks),
          {"WaitForEnginePassEnd", "SwitchOutputsOff", "LeaveEventLoop"})},
    {"mode 1 not loaded: load, save, clear",
     [](Fixture& f) { f.store.SetState(ModeCombo, 1); },
     Control(ModeCombo, ListSelectionChanged),
     {"SetChannel 0 0", "LoadThresholds", "SaveThresholds", "ClearBandLevels"}},
    {"opening the list in mode 1 with thresholds loaded saves them",
     [](Fixture& f) {
       // In mode 1, the ListOpened event saves the thresholds when they have been loaded. Compare
       // the case just before it, where they are loaded first because ThresholdsLoaded is 0.
       f.store.SetState(ModeCombo, 1);
       f.state.ThresholdsLoaded = 1;
     },
     Control(ModeCombo, ListOpened),
     {"SetChannel 0 0", "SaveThresholds", "ClearBandLevels"}},
    {"another mode zeroes without writing",
     [](Fixture& f) { f.store.SetState(ModeCombo, 3); },
     Control(ModeCombo, ListSelectionChanged),
     {"SetChannel 0 0", "ZeroThresholds", "ClearBandLevels"}},
    {"another mode with thresholds loaded still writes them",
     [](Fixture& f) {
       // Any mode other than 1 zeroes the thresholds. SaveThresholds still follows when
       // ThresholdsLoaded is set.
       f.store.SetState(ModeCombo, 0);
       f.state.ThresholdsLoaded = 1;
     },
     Control(ModeCombo, ListFocusLost),
     {"SetChannel 0 0", "ZeroThresholds", "SaveThresholds", "ClearBandLevels"}},
    {"language selection",
     [](Fixture& f) {
       f.store.SetState(LanguageCombo, 0);
       // Effect item 2 stays selected across ListEffects. That refill does not appear as a
       // LoadEffect call in this case.
       f.store.SelectNumber(EffectCombo, 2);
     },
     Control(LanguageCombo, ListSelectionChanged),
     {"SaveSettings 12 34", "ListEffects", "ApplyLanguage English.lng"}},
    {"language selection while minimised keeps the saved position",
     [](Fixture& f) {
       f.store.SetState(LanguageCombo, 1);
       f.ops.position = {kMinimisedX, kMinimisedX};
     },
     Control(LanguageCombo, ListSelectionChanged),
     {"SaveSettings -", "ListEffects", "ApplyLanguage De.lng"}},
    {"language list opened does nothing",
     [](Fixture& f) { f.store.SetState(LanguageCombo, 0); },
     Control(LanguageCombo, ListOpened),
     {}},
    {"effect item",
     [](Fixture& f) { f.store.SetState(EffectCombo, 1); },
     Control(EffectCombo, ListSelectionChanged),
     {"SetChannel 0 0", "LoadEffect Wave"}},
    {"last effect item loads None",
     [](Fixture& f) { f.store.SetState(EffectCombo, 2); },
     Control(EffectCombo, ListOpened),
     {"SetChannel 0 0", "LoadEffect None"}},
    {"the current preset does nothing",
     [](Fixture& f) {
       // When the selected item's text matches PresetName, the preset is already the current one,
       // so nothing is saved or loaded.
       f.store.SetState(PresetCombo, 0);
       f.state.PresetName = "Disco";
     },
     Control(PresetCombo, ListSelectionChanged),
     {}},
    {"another preset saves the old one first, then loads",
     [](Fixture& f) {
       f.store.SetState(PresetCombo, 1);
       f.state.PresetName = "Disco";
       // Mode 3 makes the load zero the thresholds instead of loading them. The effect stays at
       // item 0, "Run", which is loaded last.
       f.store.SelectNumber(ModeCombo, 3);
     },
     Control(PresetCombo, ListSelectionChanged),
     {"SavePreset", "LoadPreset", "ZeroThresholds", "SetChannel 0 0", "ClearBandLevels", "LoadEffect Run"}},
    {"a preset in mode 1 loads the thresholds",
     [](Fixture& f) {
       f.store.SetState(PresetCombo, 1);
       f.store.SelectNumber(ModeCombo, 1);
     },
     Control(PresetCombo, ListSelectionChanged),
     {"SavePreset", "LoadPreset", "LoadThresholds", "SetChannel 0 0", "ClearBandLevels", "LoadEffect Run"}},
    {"colour on right release of a band image",
     [](Fixture& f) {
       // The dialog opens with channel 5's current colour from ChannelColours[5], and the double's
       // answer of 255 is saved for channel 5.
       f.ops.colour = 255;
       f.state.ChannelColours[5] = 65280;
     },
     Control(BandImageId(5), 1),
     {"ChooseColour 65280", "SaveChannelColour 5 255"}},
    {"cancelled colour dialog is passed on as -1",
     {},
     Control(BandImageId(18), 1),
     {"ChooseColour 255", "SaveChannelColour 18 -1"}},
    {"left click on a band image", {}, Control(BandImageId(1), 0), {}},
    {"keyboard toggle on samples the lock keys",
     [](Fixture& f) { f.store.SetState(KeyboardToggle, 1); },
     Control(KeyboardToggle),
     {"SampleLockKeys"}},
    {"keyboard toggle off restores them", [](Fixture& f) { f.store.SetState(KeyboardToggle, 0); },
     Control(KeyboardToggle), kRestoreLocks},
    {"expand from 180", {}, Control(ExpandButton), {"SetMainWindowClientSize 340 285"}},
    {"collapse from 340",
     [](Fixture& f) { f.ops.clientWidth = 340; },
     Control(ExpandButton),
     {"SetMainWindowClientSize 180 285"}},
    {"OK buttons close their windows", {}, Control(AuthorsOkButton), {"CloseInfoWindow 1"}},
    {"help OK", {}, Control(HelpOkButton), {"CloseInfoWindow 2"}},
    {"history OK", {}, Control(HistoryOkButton), {"CloseInfoWindow 3"}},
    {"scheme OK", {}, Control(LptSchemeOkButton), {"CloseInfoWindow 4"}},
    {"autostart add", {}, Control(AutostartAddButton), {"SetAutostart 1 Glimmora"}},
    {"autostart remove", {}, Control(AutostartRemoveButton), {"SetAutostart 0 Glimmora"}},
    {"effect file cancelled", {}, Control(LoadEffectsButton), {"OpenEffectFileDialog"}},
    {"LPT switched on asks whether a port is there",
     [](Fixture& f) { f.store.SetState(LptToggle, 1); },
     Control(LptToggle),
     {"LptSwitchedOn"}},
    {"LPT switched off", {}, Control(LptToggle), {}},
    {"controls read by the engine have no command", {}, Control(InvertToggle), {}},
    {"threshold bar", {}, Control(ThresholdBarId(4)), {}},
};

// Each entry of kCases becomes its own parameterised test.
class CommandTable : public testing::TestWithParam<Case> {};

TEST_P(CommandTable, CallsTheOperationsInOrder) {
  Fixture f;
  // The setup field can be an empty std::function, so it is checked before it is called.
  if (GetParam().setup) GetParam().setup(f);
  f.loop.Handle(GetParam().event);
  EXPECT_EQ(f.ops.calls, GetParam().expected);
}

// Test names may only contain letters, digits and underscores, so every other character becomes
// '_'. For example, "menu help" becomes "menu_help".
INSTANTIATE_TEST_SUITE_P(Events, CommandTable, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// Exit sets both flags, while close only pauses the outputs. Both end the loop.
TEST(Commands, ExitSetsBothFlagsCloseOnlyPausesOutputs) {
  Fixture exitRun;
  exitRun.loop.Handle(Menu(MenuExit));
  EXPECT_EQ(exitRun.state.OutputsPaused, 1);
  EXPECT_EQ(exitRun.state.QuitRequested, 1);
  EXPECT_TRUE(exitRun.loop.Ended());

  Fixture closeRun;
  closeRun.loop.Handle({EventKind::CloseRequested});
  EXPECT_EQ(closeRun.state.OutputsPaused, 1);
  EXPECT_EQ(closeRun.state.QuitRequested, 0);
  EXPECT_TRUE(closeRun.loop.Ended());
}

TEST(Commands, OnTheBeatMenuItemSwitchesRunningLightsOnTheBeat) {
  Fixture f;
  // EffectBeat starts at 0, so three menu events give 1, 0, 1, and none of them calls an
  // operation.
  for (int expected : {1, 0, 1}) {
    f.loop.Handle(Menu(MenuEffectBeat));
    EXPECT_EQ(f.state.EffectBeat, expected);
  }
  EXPECT_TRUE(f.ops.calls.empty());
}

TEST(Commands, LockKeysAreRestoredOnlyOnceTheEngineNoLongerDrivesThem) {
  // Exit and Close pause the outputs before the lock keys get their saved states back.
  for (const Event& event : {Menu(MenuExit), Event{EventKind::CloseRequested}}) {
    Fixture f;
    std::vector<int> pausedAtRestore;
    // The hook records OutputsPaused at the moment RestoreLockKeys runs. Exactly one call, made
    // with the value 1, is expected.
    f.ops.onRestoreLockKeys = [&f, &pausedAtRestore] { pausedAtRestore.push_back(f.state.OutputsPaused); };
    f.loop.Handle(event);
    EXPECT_EQ(pausedAtRestore, std::vector<int>({1}));
  }
}

TEST(Commands, EventsAfterTheEndAreIgnored) {
  Fixture f;
  f.loop.Handle(Menu(MenuExit));
  f.ops.calls.clear();
  // Once the loop has ended, both a close and the USB check timer tick are dropped without any
  // calls.
  f.loop.Handle({EventKind::CloseRequested});
  f.loop.Handle({EventKind::TimerTick, 0, kUsbCheckTimerId, 0});
  EXPECT_TRUE(f.ops.calls.empty());
}

TEST(Commands, ModeListInModeOneWritesOnlyOnceAfterALoad) {
  // Thresholds loaded by a preset: opening the list writes them, choosing mode 2 then
  // zeroes the bars without writing again.
  Fixture f;
  f.store.SetState(ModeCombo, 1);
  f.store.SelectNumber(ModeCombo, 1);
  f.state.ThresholdsLoaded = 1;
  // ListOpened saves the loaded thresholds and resets ThresholdsLoaded to 0. The later switch to
  // mode 2 therefore zeroes the bars without a second SaveThresholds.
  f.loop.Handle(Control(ModeCombo, ListOpened));
  EXPECT_EQ(f.state.ThresholdsLoaded, 0);
  f.store.SetState(ModeCombo, 2);
  f.loop.Handle(Control(ModeCombo, ListSelectionChanged));
  EXPECT_EQ(f.store.State(ModeCombo), 2);
  EXPECT_EQ(f.ops.calls, (Calls{"SetChannel 0 0", "SaveThresholds", "ClearBandLevels", "SetChannel 0 0",
                                "ZeroThresholds", "ClearBandLevels"}));
}

TEST(Commands, PresetChangeWithEmptyNameSavesIntoTheNamelessPreset) {
  Fixture f;
  f.store.SetState(PresetCombo, 0);
  // PresetName starts empty and differs from item 0, "Disco". So the empty-named preset is saved
  // first, and PresetName then becomes "Disco".
  f.loop.Handle(Control(PresetCombo, ListSelectionChanged));
  EXPECT_EQ(f.state.PresetName, "Disco");
  EXPECT_EQ(f.ops.calls.front(), "SavePreset");
}

TEST(Commands, LanguageSetsNameAndReselectsTheEffect) {
  Fixture f;
  f.store.SetState(LanguageCombo, 1);
  f.store.SelectNumber(EffectCombo, 2);
  // The refill replaces the three items with four. Selection 2 must still hold afterwards, and
  // ApplyLanguage must come last.
  f.ops.onListEffects = [&f] {
    f.store.ClearItems(EffectCombo);
    for (const char* effect : {"A", "B", "C", "D"}) f.store.AddItem(EffectCombo, effect);
  };
  f.loop.Handle(Control(LanguageCombo, ListSelectionChanged));
  EXPECT_EQ(f.state.LanguageName, "De");
  EXPECT_EQ(f.store.State(EffectCombo), 2);
  EXPECT_EQ(f.ops.calls.back(), "ApplyLanguage De.lng");
}

TEST(Commands, AnEffectEventOnAnEmptyListKeepsTheSelectedNumber) {
  // A focus event on the list emptied by a missing effect file: the last item loads "None",
  // whose message tells the file is missing, but -1 never becomes the preset's effect.
  Fixture f;
  f.store.ClearItems(EffectCombo);
  // Number 4 is selected on a list with no items. The event must neither reset it to -1 nor change
  // it.
  f.store.SelectNumber(EffectCombo, 4);
  f.loop.Handle(Control(EffectCombo, ListFocusGained));
  EXPECT_EQ(f.store.State(EffectCombo), 4);
  EXPECT_EQ(f.ops.calls, (Calls{"SetChannel 0 0", "LoadEffect None"}));
}

TEST(Commands, EffectFileKeepsOnlyTheNameAndLoadsTheSecondItem) {
  Fixture f;
  f.store.SelectNumber(EffectCombo, 0);
  // Only the last path component, "party.sdu", is kept as the file name.
  f.ops.dialogPath = "/home/user/lights/party.sdu";
  f.ops.onListEffects = [&f] {
    for (const char* effect : {"First", "Second", "None"}) f.store.AddItem(EffectCombo, effect);
  };
  f.loop.Handle(Control(LoadEffectsButton));
  EXPECT_EQ(f.state.EffectFileName, "party.sdu");
  // Three items after a hook that only appends proves the list was emptied before ListEffects ran.
  // The selected item 1 gives "LoadEffect Second".
  EXPECT_EQ(f.store.ItemCount(EffectCombo), 3);  // the old items were removed first
  EXPECT_EQ(f.store.State(EffectCombo), 1);
  EXPECT_EQ(f.ops.calls, (Calls{"OpenEffectFileDialog", "ListEffects", "LoadEffect Second"}));
}

TEST(Commands, AnEffectFileWithoutEffectsIsToldAndTheFileAndListInUseStay) {
  Fixture f;
  f.state.EffectFileName = "effect.sdu";
  f.store.ClearItems(EffectCombo);
  for (const char* effect : {"Calm", "Random"}) f.store.AddItem(EffectCombo, effect);
  f.store.SetState(EffectCombo, 0);
  f.ops.dialogPath = "/home/user/notes.sdu";
  // With zero effects, the message is shown, and the previous file name, items and selection all
  // remain.
  f.ops.effectCount = 0;
  f.loop.Handle(Control(LoadEffectsButton));
  EXPECT_EQ(f.ops.calls, (Calls{"OpenEffectFileDialog", "ShowNoEffectsMessage"}));
  EXPECT_EQ(f.state.EffectFileName, "effect.sdu");
  EXPECT_EQ(f.store.Items(EffectCombo), (std::vector<std::string>{"Calm", "Random"}));
  EXPECT_EQ(f.store.State(EffectCombo), 0);
}

// The window shows the effect that plays: a preset's effect is selected and loaded, from the
// list of the preset's own effect file when it names another one.
TEST(Commands, APresetSelectsAndLoadsItsEffect) {
  const struct {
    const char* name;
    int effect;
    const char* file;
    Calls effectCalls;  // after the switch's SetChannel and ClearBandLevels
    std::vector<std::string> items;
  } cases[] = {
      {"an effect of the same file", 1, "effect.sdu", {"LoadEffect Wave"}, {"Run", "Wave", "Off"}},
      {"random effects, the last item", 2, "effect.sdu", {"LoadEffect None"}, {"Run", "Wave", "Off"}},
      {"another effect file", 1, "party.sdu", {"ListEffects", "LoadEffect Second"}, {"First", "Second", "Random"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.state.PresetName = "Disco";
    f.state.EffectFileName = "effect.sdu";
    f.store.SetState(EffectCombo, 0);
    f.store.SetState(PresetCombo, 1);
    // The hook plays the part of LoadPreset by choosing the preset's effect and file. Only a file
    // other than effect.sdu triggers ListEffects, which refills the list with First, Second and
    // Random.
    f.ops.onLoadPreset = [&] {
      f.store.SelectNumber(EffectCombo, c.effect);
      f.state.EffectFileName = c.file;
    };
    f.ops.onListEffects = [&f] {
      f.store.ClearItems(EffectCombo);
      for (const char* effect : {"First", "Second", "Random"}) f.store.AddItem(EffectCombo, effect);
    };
    f.loop.Handle(Control(PresetCombo, ListSelectionChanged));
    // Mode 0 is neither 1 nor loaded, so ZeroThresholds follows LoadPreset before the switch-off
    // and the effect calls.
    EXPECT_EQ(f.ops.calls,
              Join({"SavePreset", "LoadPreset", "ZeroThresholds", "SetChannel 0 0", "ClearBandLevels"}, c.effectCalls));
    EXPECT_EQ(f.store.Items(EffectCombo), c.items);
    EXPECT_EQ(f.store.State(EffectCombo), c.effect);
  }
}

TEST(Commands, MidpointAndBrightness) {
  Fixture f;
  f.store.SetState(ThresholdBarId(1), 3);
  f.loop.Handle(Control(MidpointButton));
  // The midpoint button sets every threshold bar to 20, including bar 1, which was set to 3.
  for (int channel = 1; channel <= kChannelCount; ++channel) EXPECT_EQ(f.store.State(ThresholdBarId(channel)), 20);
  // The step and brightness bars only mark brightness as needing an update, and they call no
  // operation.
  f.loop.Handle(Control(StepBar));
  EXPECT_EQ(f.state.BrightnessDirty, 1);
  f.state.BrightnessDirty = 0;
  f.loop.Handle(Control(BrightBar));
  EXPECT_EQ(f.state.BrightnessDirty, 1);
  EXPECT_TRUE(f.ops.calls.empty());
}

// Thresholds set by the user in mode 1 right after switching to it (ThresholdsLoaded 0) are
// kept by the engine's next silent pass instead of being reloaded from setting.dat.
TEST(Commands, ThresholdsSetInModeOneSurviveTheNextSilentPass) {
  const struct {
    const char* name;
    int mode;
    Event event;
    int loaded;
    int bar3;
  } cases[] = {
      {"bar dragged", 1, Control(ThresholdBarId(3)), 1, 30},
      {"midpoint", 1, Control(MidpointButton), 1, 20},
      {"bar dragged in mode 2", 2, Control(ThresholdBarId(3)), 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SaveThresholds writes a file, so each case runs in its own temporary working directory.
    TempWorkingDirectory directory;
    EngineRig rig;
    RecordingOperations ops;
    Commands commands(rig.state, rig.store, ops);
    rig.store.SelectNumber(ModeCombo, 1);
    rig.store.SetState(ThresholdBarId(3), 12);
    // Bar 3 is saved as 12 in mode 1. This is the value a reload would bring back.
    SaveThresholds(rig.store);
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(c.mode));
    rig.state.ThresholdsLoaded = 0;
    rig.store.SetState(ThresholdBarId(3), 30);  // the window stores a drag before its event
    commands.Run(c.event);
    // In mode 1 the event marks the thresholds as loaded, so the silent pass keeps 30. In mode 2
    // the flag stays 0, and bar 3 keeps 30 as well.
    EXPECT_EQ(rig.state.ThresholdsLoaded, c.loaded);
    rig.engine.Pass();
    EXPECT_EQ(rig.store.State(ThresholdBarId(3)), c.bar3);
  }
}

}  // namespace
}  // namespace glimmora
