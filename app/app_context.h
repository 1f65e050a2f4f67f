// Every process-wide object of the program, owned in one place. Start-up (app/startup.h)
// creates the members in the order of its steps and hands references to the parts that need
// them; nothing here is a singleton.
//
// The context is never destroyed: the engine thread uses the state, the store, the
// indicators, the channel state, the capture and the device outputs until the process ends,
// so the program leaves with _exit after its own teardown (app/shutdown.h) instead of
// running these destructors under a running engine.
//
// Thread: created and changed on the main thread; the engine thread only uses what its
// objects were given references to.
#pragma once

#include <QApplication>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>

#include "app/commands.h"
#include "app/engine_selection_operations.h"
#include "app/event_loop.h"
#include "app/exit_signals.h"
#include "app/operations.h"
#include "app/single_instance.h"
#include "app/sound_input.h"
#include "app/threshold_load_request.h"
#include "core/control_store.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "devices/dmx_library.h"
#include "devices/frame_fan_out.h"
#include "devices/platform/hidapi_transport.h"
#include "devices/platform/led_class_keyboard.h"
#include "devices/platform/x11_keyboard.h"
#include "devices/port_library.h"
#include "devices/usb_link.h"
#include "engine/channel_state.h"
#include "engine/engine_loop.h"
#include "engine/platform/sleep_clock.h"
#include "hotkeys/hotkeys.h"
#include "hotkeys/platform/portal_hotkey_keys.h"
#include "hotkeys/platform/x11_hotkey_keys.h"
#include "settings/language.h"
#include "ui/effect_file_message_box.h"
#include "ui/info_windows.h"
#include "ui/main_window.h"
#include "ui/qt_translation.h"
#include "ui/tray_icon.h"

namespace glimmora {

struct AppContext {
  // All process-wide state, zero or at its defaults before the first step.
  ProcessState state;
  ControlStore store;
  // Texts of the language in force that no control holds (tray menu, titles, messages).
  LanguageTexts texts;
  // The effect-file error message, shown for LoadEffect on either thread (step 15 on).
  std::unique_ptr<EffectFileMessageBox> effectFileMessage;

  // Toolkit and HID transport (step 1). Qt keeps references to argc and argv.
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> application;
  // Qt's own dialogs in the language in force (step 1, then every applied language).
  std::unique_ptr<QtTranslation> qtTranslation;
  std::unique_ptr<HidapiTransport> hid;
  // SIGTERM, SIGINT and SIGHUP run the Exit command on the main thread.
  std::unique_ptr<ExitSignals> exitSignals;

  // Device libraries, loaded by file name from the program's directory (steps 4 and 7).
  std::unique_ptr<DmxLibrary> dmx;
  std::unique_ptr<PortLibrary> port;

  // Indicators and channels (steps 5, 16, 18), devices (steps 19, 22), capture (step 21).
  std::unique_ptr<Indicators> indicators;
  std::unique_ptr<ChannelState> channels;
  std::unique_ptr<UsbLink> usb;
  // The lock-key LEDs: through X on an X11 session, through the LED class otherwise
  // (app/desktop_session.h).
  std::unique_ptr<KeyboardLeds> keyboard;
  std::unique_ptr<FrameFanOut> outputs;
  std::unique_ptr<SoundInput> sound;
  std::unique_ptr<SleepClock> clock;

  // The engine with the hotkeys it steps, and its thread (step 24); stopped and joined at exit
  // before the outputs are switched off (app/shutdown.h).
  // The hotkeys: through X on an X11 session, through the portal otherwise (then also
  // `portalHotkeys`, which binds them once the language's texts are known, step 27).
  std::unique_ptr<HotkeyKeys> hotkeyKeys;
  PortalHotkeyKeys* portalHotkeys = nullptr;
  std::unique_ptr<EngineSelectionOperations> engineSelectionOps;
  std::unique_ptr<Hotkeys> hotkeys;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<ThresholdLoadRequest> thresholdLoadRequest;
  std::jthread engineThread;

  // Main window (step 8), tray icon and menu (step 9), timer 2 (step 23). The information
  // windows are opened from the tray menu; their holder is made with the tray icon.
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<TrayIcon> tray;
  std::unique_ptr<InfoWindows> infoWindows;
  std::unique_ptr<QTimer> usbCheckTimer;
  // Whether a system tray was there at start-up. Without one the window starts shown and is
  // never hidden, since nothing could bring it back; a tray that appears later changes
  // nothing until the next start.
  bool trayAvailable = true;
  // The first start in this user's folder (settings/first_start.h): the window shows once
  // and the tray icon says where the program lives.
  bool firstStart = false;
  // Set once the user has been told that LPT has no port to write to.
  bool lptUnusableTold = false;

  // Requests of later starts to show the window (step 2), delivered as menu item 1.
  std::unique_ptr<ShowRequestServer> showRequests;

  // The event loop (step 28): every event of the windows, the tray and timer 2 goes to
  // eventLoop, whose commands reach the objects above through operations.
  std::unique_ptr<Operations> operations;
  std::unique_ptr<Commands> commands;
  std::unique_ptr<EventLoop> eventLoop;

  // The launcher that started the program (--launcher), empty otherwise: the working
  // directory is then the user's folder, which also holds the preset and language lists.
  std::string launcher;

  // Set once shutdown steps 1-4 have run.
  bool outputsSwitchedOff = false;
};

}  // namespace glimmora
