// A small call-control log server for the tests: opens 127.0.0.1:9111 (or the port
// given with -port) and serves until 'q' or 'x' arrives on its input or it is killed.
// -v <level> sets the verbosity; "ready" on standard output once the port is open.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/common/tracelog/TelephonyLoggerServer.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  TelephonyLoggerServer server;
  int port = TelephonyLogLink::kServerPort;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-v") == 0) server.setVerbosity(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "-port") == 0) port = std::atoi(argv[i + 1]);
  }
  if (server.openPort(static_cast<uint16_t>(port)) != 0) {
    std::printf("cannot open port %d\n", port);
    return 1;
  }
  std::printf("ready\n");
  const int rc = server.run();
  server.restoreTerminal();
  std::printf("ended %d\n", rc);
  return rc == 0 ? 0 : 1;
}
