// The program entry shared by the processes; kept apart from the option parser so that
// a library user without a run function of its own does not need one.
#include <cstdio>
#include <exception>

#include "app/common/MyApplication.h"
#include "app/common/MyStopSignals.h"

int MyApplication::runMain(int argc, char** argv, const char* name, int failureStatus) {
  // Log lines reach a pipe or file as they are written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // SIGTERM and SIGINT from here on ask the run to end; its loop looks at them.
  MyStopSignals::catchSignals();
  try {
    MyApplication app;
    const int parsed = app.parseArgs(argc, argv);
    if (parsed != 0) return parsed;
    return app.run();
  } catch (const std::exception& e) {
    std::printf("%s caught: %s\n", name, e.what());
  } catch (...) {
    std::printf("%s caught unknown exception\n", name);
  }
  return failureStatus;
}
