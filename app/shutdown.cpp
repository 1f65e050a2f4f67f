/*
 * Ends the program in a fixed order: the engine thread is stopped and joined before the outputs
 * are switched off, and the teardown leaves through _exit, so no destructors run.
 */
#include "app/shutdown.h"

#include <unistd.h>

#include <QSystemTrayIcon>
#include <cstdio>

#include "app/app_context.h"
#include "app/commands.h"
#include "app/crash_guardian.h"
#include "app/exit_signals.h"

namespace glimmora {

void StopEngine(AppContext& context) {
  // A thread that never started or was already joined makes the call return at once.
  if (!context.engineThread.joinable()) return;
  context.engineThread.request_stop();
  context.engineThread.join();
}

void SwitchOutputsOffAtExit(AppContext& context) {
  if (context.outputsSwitchedOff) return;
  // The flag is set before any work, so a second call during the shutdown returns at once.
  context.outputsSwitchedOff = true;
  ArmShutdownWatchdog();
  context.state.OutputsPaused = 1;
  StopEngine(context);
  if (context.outputs) context.outputs->SwitchOutputsOff();
}

void ExitOnRequest(AppContext& context) {
  if (context.eventLoop) {
    // Exit goes through the loop's Exit menu item so that it saves as the menu does; once the loop
    // has ended, nothing is sent.
    if (!context.eventLoop->Ended()) context.eventLoop->Handle(Event{EventKind::MenuItem, 0, MenuExit, 0});
    return;
  }
  SwitchOutputsOffAtExit(context);
  EndProcess(context);
}

void EndProcess(AppContext& context) {
  context.store.SetChangeNotifier(nullptr);
  if (context.usbCheckTimer) context.usbCheckTimer->stop();
  if (context.tray) context.tray->Icon().hide();
  if (context.window) context.window->hide();
  if (context.dmx) context.dmx->Unload();
  DisarmCrashGuardian();
  // _exit skips the flushing that exit does, so the stdio buffers are flushed here.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace glimmora
