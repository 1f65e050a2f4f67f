// glimmora --lights-off: every output device gets its all-off values in the shutdown's order
// and the process ends. The USB controller (found by the PID and VID of setting.dat in the
// working directory) gets 0, 64 and 128; the parallel port 888 <- 0 and 890 <- 11; DMX
// channels 1..19 <- 0, and the DMX library is unloaded, which delivers the zeros to olad
// before it returns. No window, no display, no settings written; the lock keys are left as
// they are. A device that is missing is skipped; a device that hangs is cut short by the
// shutdown watchdog (exit code 1).
//
// It holds the single-instance lock (app/single_instance.h) until it ends, so that a program
// starting meanwhile waits for it instead of finding the parallel port claimed, and it
// releases the port once every device has its all-off values, before the DMX library is
// unloaded. When the lock is already held (a program runs, or another lights-off run) it
// leaves the parallel port alone.
//
// This is what the crash guardian (app/crash_guardian.h) runs after an abnormal end; a user
// may run it too. A program still running keeps driving its lamps afterwards.
//
// Thread: main thread, with no other thread of the program running.
#pragma once

namespace glimmora {

// The exit code: 0 once every device present has been sent its all-off values.
int SwitchLightsOff();

}  // namespace glimmora
