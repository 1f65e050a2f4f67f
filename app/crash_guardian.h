// Lamps dark after a crash. A fatal signal, SIGKILL or the out-of-memory killer end the
// program with no chance to switch its outputs off, so a small guardian process, forked at
// start-up before any thread exists, does it: it waits on a pipe whose only writing end the
// program holds. The program writes one byte once it owns the devices (Arm) and another once
// its shutdown has switched them off (Disarm). When the pipe closes (the program has ended,
// however) after Arm but without Disarm, the guardian runs `glimmora --lights-off`
// (app/lights_off.h) in the program's working directory, and ends.
//
// This covers the program however it was started (launcher, desktop autostart, a terminal).
// The guardian ignores the terminal's and the session's ending signals (SIGINT, SIGHUP,
// SIGTERM): it ends on its own once the program has gone. It holds no descriptor of the
// program but the pipe and the standard streams. A program that ends before Arm (no display,
// a second instance) leaves the lamps to the instance that owns them.
//
// Thread: main thread. StartCrashGuardian before any other thread is started; Arm and Disarm
// may be called from a signal handler (they only write one byte).
#pragma once

namespace glimmora {

// The guardian's process name, as ps shows it.
inline constexpr const char* kCrashGuardianName = "glimmora-guard";

// Forks the guardian. Without it (fork failed) the program runs unguarded.
void StartCrashGuardian();
// The program owns the output devices from now on.
void ArmCrashGuardian();
// The outputs have been switched off in the shutdown's order: the end that follows is clean.
void DisarmCrashGuardian();

}  // namespace glimmora
