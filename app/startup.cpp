#include "app/startup.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QSessionManager>
#include <QString>
#include <QSystemTrayIcon>
#include <array>
#include <cstdio>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/app_context.h"
#include "app/apply_language_texts.h"
#include "app/crash_guardian.h"
#include "app/desktop_session.h"
#include "app/display_check.h"
#include "app/live_outputs.h"
#include "app/missing_library_message.h"
#include "app/real_operations.h"
#include "app/rtkit_scheduler.h"
#include "app/shutdown.h"
#include "app/single_instance.h"
#include "app/tempo_tooltip.h"
#include "app/usb_status.h"
#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/language_keys.h"
#include "core/light_modes.h"
#include "core/program_file.h"
#include "engine/effects.h"
#include "engine/realtime_threads.h"
#include "engine/zero_thresholds.h"
#include "settings/colours.h"
#include "settings/first_start.h"
#include "settings/presets.h"
#include "settings/settings_file.h"

namespace glimmora {
namespace {

constexpr int kPinItemCount = 19;  // item 0 "none", items 1..18 the channel numbers
// Real-time priorities of the sound threads, within RealtimeKit's usual limit of 20: the
// capture above the engine, which waits for its samples, the engine above the device senders
// it feeds.
constexpr int kCaptureThreadPriority = 10;
constexpr int kEngineThreadPriority = 9;
constexpr int kOutputThreadPriority = 8;

// The working directory, with its trailing separator.
std::string WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? std::string("./") : directory.string() + "/";
}

// When Qt cannot start (a platform plugin that fails) it ends the process through qFatal;
// the program says why on stderr and ends with exit code 1.
void EndOnFatalMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) {
    std::fflush(nullptr);
    _exit(1);
  }
}

// Every event of the windows, the tray icon and timer 2 goes to the event loop. Until step
// 28 has made it there is none; the toolkit delivers no user input and no timer tick before
// its loop runs, so nothing is lost.
void Deliver(AppContext& context, const Event& event) {
  if (context.eventLoop) context.eventLoop->Handle(event);
}

MainWindow::EventSink SinkOf(AppContext& context) {
  return [&context](const Event& event) { Deliver(context, event); };
}

// Step 1: the toolkit and the HID transport.
void InitialiseToolkit(AppContext& context) {
  static char name[] = "glimmora";
  context.argv[0] = name;
  RequireDisplay();
  const QtMessageHandler previous = qInstallMessageHandler(EndOnFatalMessage);
  context.application = std::make_unique<QApplication>(context.argc, context.argv);
  qInstallMessageHandler(previous);
  context.qtTranslation = std::make_unique<QtTranslation>();
  // Only closing the main window (or the tray menu's Exit) ends the program; hiding the
  // last visible window does not.
  QApplication::setQuitOnLastWindowClosed(false);
  // Signals and the end of the desktop session end the program like the tray menu's Exit.
  context.exitSignals = std::make_unique<ExitSignals>([&context] { ExitOnRequest(context); });
  QObject::connect(context.application.get(), &QGuiApplication::commitDataRequest,
                   [&context](QSessionManager&) { ExitOnRequest(context); });
  QObject::connect(context.application.get(), &QCoreApplication::aboutToQuit, [&context] { ExitOnRequest(context); });
  context.hid = std::make_unique<HidapiTransport>();
}

// Steps 8 and 9: the hidden main window at the saved position (where the window system lets a
// program place its windows), the tray icon and its menu.
void CreateWindowAndTray(AppContext& context) {
  context.window = std::make_unique<MainWindow>(context.store, SinkOf(context));
  if (MainWindow::PositionsApply()) context.window->move(context.state.XForm, context.state.YForm);
  context.state.QuitRequested = 0;
  context.tray = std::make_unique<TrayIcon>(SinkOf(context));
  context.tray->Show();
  context.tray->Menu().FollowCheck(MenuEffectBeat, [&state = context.state] { return state.EffectBeat.load() != 0; });
  // The sound source sub-menu: a choice is saved and heard from the next pass on.
  context.tray->Menu().SoundSource().Connect(
      [&context]() -> SoundSources* { return context.sound ? &context.sound->capture : nullptr; },
      [&context](const std::string& source) {
        SaveSoundSource(source);
        if (context.sound) context.sound->capture.SelectSource(source);
      });
  context.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
  context.infoWindows = std::make_unique<InfoWindows>(SinkOf(context));
}

// Step 10: the lists' fixed items (ModeCombo's items, one per light mode, get their texts from the language at
// the end of start-up), with the colours loaded right after ModeCombo exists.
void FillControls(AppContext& context) {
  for (int i = 0; i < kLightModeCount; ++i) context.store.AddItem(ModeCombo, "");
  LoadColours(context.state);
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    context.store.AddItem(PinComboId(pin), "");
    for (int n = 1; n < kPinItemCount; ++n) context.store.AddItem(PinComboId(pin), std::to_string(n));
  }
}

// Step 15: the effect library and list of EffectFileName, the selected item's effect loaded.
void ListAndLoadEffects(AppContext& context) {
  context.effectFileMessage = std::make_unique<EffectFileMessageBox>(context.texts);
  context.state.EffectFileError = context.effectFileMessage.get();
  ListEffects(context.state, context.store);
  LoadEffect(context.state, context.store, context.store.Text(EffectCombo));
}

// Step 18: the band levels cleared, all channels off, and the thresholds zeroed in the modes
// that ask for it; Manual's thresholds are loaded when the engine's first silent pass asks for them.
void ResetChannels(AppContext& context) {
  context.indicators->ClearBandLevels();
  context.channels->SetChannel(0, 0);
  const LightModeRow* mode = FindLightMode(context.store.State(ModeCombo));
  if (mode != nullptr && mode->zeroedAtStart) ZeroThresholds(context.store);
  context.state.ThresholdsLoaded = 0;
}

// Step 19: the lock keys through X on an X11 session whose display answers; through the
// kernel's LED class otherwise.
void OpenKeyboard(AppContext& context) {
  if (!IsWaylandSession()) {
    auto x = std::make_unique<X11Keyboard>();
    if (x->HasDisplay()) {
      context.keyboard = std::move(x);
      return;
    }
  }
  context.keyboard = std::make_unique<LedClassKeyboard>(LedClassKeyboard::SystemLedFolder());
}

// Step 24: the hotkeys the engine polls: through an X connection of its own on an X11 session
// whose display answers, through the desktop's portal otherwise.
void OpenHotkeys(AppContext& context) {
  if (!IsWaylandSession()) {
    auto x = std::make_unique<X11HotkeyKeys>();
    if (x->HasDisplay()) {
      context.hotkeyKeys = std::move(x);
      return;
    }
  }
  auto portal = std::make_unique<PortalHotkeyKeys>(QDBusConnection::sessionBus());
  context.portalHotkeys = portal.get();
  context.hotkeyKeys = std::move(portal);
}

// Step 27: the portal's shortcuts are bound with their descriptions in the language in force.
void BindPortalHotkeys(AppContext& context) {
  if (context.portalHotkeys == nullptr) return;
  std::array<QString, 3> descriptions;
  const char* keys[] = {kTextNextPreset, kTextNextMode, kTextNextEffect};
  for (std::size_t k = 0; k < descriptions.size(); ++k) {
    descriptions[k] = QString::fromUtf8(Utf8FromCp1251(context.texts.Text(keys[k])));
  }
  context.portalHotkeys->Start(descriptions);
}

// Step 24: the engine thread runs the engine loop until the exit stops it.
void StartEngineThread(AppContext& context) {
  OpenHotkeys(context);
  context.engineSelectionOps =
      std::make_unique<EngineSelectionOperations>(context.state, context.store, *context.channels, *context.indicators);
  context.hotkeys =
      std::make_unique<Hotkeys>(context.state, context.store, *context.hotkeyKeys, *context.engineSelectionOps);
  context.engine = std::make_unique<Engine>(context.state, context.store, context.sound->spectrum, *context.clock,
                                            *context.outputs, *context.channels, *context.indicators, *context.hotkeys,
                                            *context.engineSelectionOps, std::random_device{}());
  context.thresholdLoadRequest = std::make_unique<ThresholdLoadRequest>(context.state, context.store);
  context.engine->SetThresholdLoadRequest([&request = *context.thresholdLoadRequest] { request.Ask(); });
  context.engine->SetBeatSource(&context.sound->beats);
  std::promise<pid_t> engineThreadId;
  std::future<pid_t> engineThread = engineThreadId.get_future();
  context.engineThread =
      std::jthread([&engine = *context.engine, id = std::move(engineThreadId)](std::stop_token stop) mutable {
        id.set_value(gettid());
        engine.Run(stop);
      });
  // The capture thread reads each fragment before the next, the engine wakes for its passes,
  // the device senders send each pass's frame before the next replaces it: they run real-time
  // where the desktop grants it, in that order. The requests run on a thread of their own, so
  // that a broker slow to answer never holds up the start.
  std::vector<SoundThread> threads = {{"capture", context.sound->capture.ThreadId(), kCaptureThreadPriority},
                                      {"engine", engineThread.get(), kEngineThreadPriority}};
  for (const pid_t sender : context.outputs->SenderThreadIds())
    threads.push_back({"output", sender, kOutputThreadPriority});
  std::thread([threads = std::move(threads)] {
    RtkitScheduler scheduler;
    RaiseSoundThreads(scheduler, threads, stderr);
  }).detach();
}

}  // namespace

bool StartUp(AppContext& context) {
  // 1. Process-wide state is at its defaults (AppContext); the toolkit and the HID transport.
  InitialiseToolkit(context);
  // 2. Single instance: a second start shows the running instance's window and ends at once.
  const std::string instanceDirectory = InstanceDirectory();
  if (!BecomeSingleInstance(instanceDirectory)) return false;
  // This instance owns the output devices: an abnormal end from here on darkens them.
  ArmCrashGuardian();
  context.showRequests = std::make_unique<ShowRequestServer>(instanceDirectory, [&context] {
    Deliver(context, Event{EventKind::MenuItem, 0, MenuRestore, 0});
  });
  // 3. Qt decodes the built-in PNG and JPEG pictures itself.
  // 4. The DMX library; without it every DMX call does nothing.
  const std::string programDirectory = RunningProgramDirectory();
  context.dmx = std::make_unique<DmxLibrary>(programDirectory);
  context.dmx->Load();
  // 5. Defaults of the state and the texts are set (AppContext); the indicator picture.
  context.indicators = std::make_unique<Indicators>(context.state, context.store);
  context.channels = std::make_unique<ChannelState>(context.state, context.store, *context.indicators);
  // 6. X_form, Y_form, PID, VID, Preset, Language.
  ReadStartupSettings(context.state);
  // The first start in this folder takes its language from the desktop's locale.
  context.firstStart = TakeFirstStart(context.state, DesktopLocale());
  // 7. The port library; without it the message, and the end.
  context.port = std::make_unique<PortLibrary>(programDirectory);
  if (!context.port->Load()) {
    ShowMissingLibraryMessage(context.texts, context.port->FileName());
    return false;
  }
  // 8., 9. Main window (hidden) and tray icon with its menu.
  CreateWindowAndTray(context);
  // 10. Controls, with the colours loaded right after ModeCombo.
  FillControls(context);
  // 11. to 13. The program's directory, and the preset and language lists taken from it;
  // installed, the program's directory is read-only and the lists come from the user's
  // folder, the working directory the launcher has set.
  {
    std::lock_guard lock(context.state.namesMutex);
    context.state.ProgramDirectory = context.launcher.empty() ? programDirectory : WorkingDirectory();
  }
  FillPresetCombo(context.state, context.store);
  FillLanguageCombo(context.state, context.store);
  // 14. The selected preset.
  LoadPreset(context.state, context.store);
  // 15. Effects.
  ListAndLoadEffects(context);
  // 16. Pin labels, pin lists and band images exist with the window.
  // 17. Thresholds, switches, pins and Invert from setting.dat.
  ReadSwitchesAndPins(context.store);
  // 18. Channels off, band levels cleared.
  ResetChannels(context);
  // 19. Lock-key states.
  OpenKeyboard(context);
  context.keyboard->SampleLockKeys(context.state);
  // 20. The engine's first pass sends brightness and step.
  context.state.BrightnessDirty = 1;
  // 21. Sound capture; it never waits for the sound server.
  context.sound = std::make_unique<SoundInput>();
  context.sound->capture.SelectSource(ReadSoundSource());
  context.sound->capture.Start();
  // The tray icon's tooltip shows the tempo of what the capture hears.
  if (context.tray) ShowTempoInTooltip(*context.tray, context.sound->beats);
  // 22. First USB check, so an attached controller is open before the engine's first pass.
  context.usb = std::make_unique<UsbLink>(context.state, *context.hid);
  CheckUsbAndShowStatus(*context.usb, context.store);
  // 23. Timer 2: a USB check every 500 ms through the event loop.
  context.usbCheckTimer = std::make_unique<QTimer>();
  context.usbCheckTimer->setInterval(kUsbCheckPeriodMs);
  QObject::connect(context.usbCheckTimer.get(), &QTimer::timeout, [&context] {
    Deliver(context, Event{EventKind::TimerTick, 0, kUsbCheckTimerId, 0});
  });
  context.usbCheckTimer->start();
  // 24. Engine thread, with the device outputs it drives.
  context.outputs = std::make_unique<FrameFanOut>(
      context.state, context.store,
      DeviceLinks{context.usb.get(), context.port.get(), context.keyboard.get(), context.dmx.get()});
  context.clock = std::make_unique<SleepClock>();
  StartEngineThread(context);
  // 25. The window stays hidden: the program starts in the tray. Without a tray it starts
  // shown, so that it can be seen and ended; the first start shows it once, so that a new
  // user sees what runs.
  if (context.trayAvailable && !context.firstStart) {
    context.window->Hide();
  } else {
    context.window->ShowAndRestore();
  }
  // 26.
  context.indicators->ClearBandLevels();
  // 27. The language's texts.
  ApplyLanguageTexts(context, context.store.Text(LanguageCombo) + ".lng");
  BindPortalHotkeys(context);
  // On the first start the tray icon says where the program lives once its window is closed.
  if (context.firstStart && context.trayAvailable)
    context.tray->ShowBalloon(context.texts.Text(kTextFirstStartBalloon));
  ShowLiveOutputs(context);
  return true;
}

void RunEventLoop(AppContext& context) {
  // 28. The event loop; its commands reach the program's objects through RealOperations.
  context.operations = std::make_unique<RealOperations>(context);
  context.commands = std::make_unique<Commands>(context.state, context.store, *context.operations);
  context.eventLoop = std::make_unique<EventLoop>(context.state, *context.commands, *context.operations);
  context.eventLoop->Run();
}

}  // namespace glimmora
