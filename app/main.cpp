// The program: start-up, the event loop, and the end with exit code 0 on every path but two
// failures (no display at start-up, a shutdown cut short by its watchdog) that end with 1. The
// command line only asks for help or the version, switches the lamps off, or names the
// launcher (app/command_line.h).
#include "app/app_context.h"
#include "app/command_line.h"
#include "app/crash_guardian.h"
#include "app/lights_off.h"
#include "app/shutdown.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  using namespace glimmora;
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.action == CommandLine::Action::LightsOff) return SwitchLightsOff();
  if (line.action != CommandLine::Action::Run) return PrintCommandLineAnswer(line);
  // Before any thread: the guardian is a fork of this process.
  StartCrashGuardian();
  // Never destroyed: the engine thread uses it until the process ends (see app/shutdown.h).
  auto* context = new AppContext;
  context->launcher = line.launcher;
  if (StartUp(*context)) {
    RunEventLoop(*context);
    SwitchOutputsOffAtExit(*context);
  }
  EndProcess(*context);
}
