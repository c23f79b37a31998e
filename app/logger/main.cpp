// The log collector: gathers the log lines that the unit's processes send to UDP port
// 7997, keeps them in memory, writes dumps when the core or the web process asks, and
// serves them to another collector over TCP, or shows them on its console.
#include "app/common/MyApplication.h"
#include "app/logger/run/LoggerRun.h"

int main(int argc, char** argv) {
  MyApplication::useOlderLibrary();
  return runLogger(argc, argv);
}
