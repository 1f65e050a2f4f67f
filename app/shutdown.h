// The end of the program. SwitchOutputsOffAtExit is shutdown steps 1-4: USB all pins off,
// LPT registers idle, port library unloaded, DMX channels 1..19 to 0, with no engine write
// after them. EndProcess is step 5, the final teardown, and ends the process with exit code
// 0 on every path (second instance, missing port library, the event loop's end).
//
// The engine thread is stopped and joined before the outputs are switched off, so no pass
// runs during or after the all-off values. The process-wide objects are never destroyed:
// EndProcess removes the tray icon, hides the windows (the X server destroys them when the
// connection closes), unloads the DMX library, tells the crash guardian that the end is
// clean (app/crash_guardian.h) and leaves with _exit.
//
// Thread: main thread only.
#pragma once

namespace glimmora {

struct AppContext;

// Ends the engine thread: a stop request ends its sleep or its wait for the effect-file
// message, and the pass under way is waited for. Later calls do nothing.
void StopEngine(AppContext& context);

// Runs once, after OutputsPaused has been set (it sets the flag itself when it is not set
// yet); later calls do nothing. Arms the shutdown watchdog, so the end never hangs.
void SwitchOutputsOffAtExit(AppContext& context);

// Ending from outside (SIGTERM, SIGINT, SIGHUP, the end of the desktop session) runs the
// tray menu's Exit through the event loop: settings and preset saved, outputs off, lock keys
// restored, exit code 0. Before the event loop runs there is nothing to save; the outputs
// are switched off and the process ends.
void ExitOnRequest(AppContext& context);

[[noreturn]] void EndProcess(AppContext& context);

}  // namespace glimmora
