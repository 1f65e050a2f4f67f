// Lamps dark after a crash. A fatal signal, SIGKILL or the out-of-memory killer end the
// program with no chance to switch its outputs off, so a small guardian process, forked at
// start-up before any thread exists, does it: it waits on a socket pair whose other end only
// the program holds. The program sends one byte once it owns the devices (Arm) and another
// once its shutdown has switched them off (Disarm). When the connection closes (the program
// has ended, however) after Arm but without Disarm, the guardian runs `glimmora --lights-off`
// (app/lights_off.h) in the program's working directory, and ends.
//
// This covers the program however it was started (launcher, desktop autostart, a terminal).
// The guardian runs in a session and process group of its own, so a kill of the program's
// group (a shell's `kill %1`, `timeout -s KILL`) leaves it alive; it also ignores the ending
// signals (SIGINT, SIGHUP, SIGTERM) and ends on its own once the program has gone. What ends
// the program's whole cgroup (systemd-oomd, a stopped systemd scope or service) ends the
// guardian too. It holds no descriptor of the program but its socket and the standard streams.
// A program that ends before Arm (no display, a second instance) leaves the lamps to the
// instance that owns them. A guardian that has died costs the program nothing: the bytes are
// sent so that they never raise SIGPIPE.
//
// Thread: main thread. StartCrashGuardian before any other thread is started; Arm and Disarm
// may be called from a signal handler (they only send one byte).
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
