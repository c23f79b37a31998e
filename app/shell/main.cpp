// The diagnostic shell: a client of the core that runs one command line given with -cmd,
// or an interactive console with a line editor, and prints the reports the call engine
// sends it while "verbose" is on.
#include "app/common/MyApplication.h"
#include "app/shell/console/ShellRun.h"

namespace {
constexpr int kFailureStatus = 1;
}  // namespace

int MyApplication::run() {
  useOlderLibrary();
  return runShell(*this);
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Shell", kFailureStatus);
}
