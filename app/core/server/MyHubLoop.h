// The hub's select loop: the server's socket and five-second pass, the call manager's
// timers and the shutdown watch (SIGTERM, SIGINT), run until a shutdown is done. Not the
// hub's logic: MyServer and CallManager do the work.
#pragma once

#include <cstdint>

class IPClogger;
class MyServer;

namespace MyHubLoop {
// Exit status of a run that ended on a failure the hub could not mend.
constexpr int kFailureStatus = 1;
// How long a shutdown waits for the clients to go.
constexpr int64_t kShutdownGraceUs = 3'000'000;

// 0 once a shutdown is done ("Server terminated."), or kFailureStatus on a failed wait
// ("Fatal select() error ...").
int run(MyServer& server, IPClogger& log);
}  // namespace MyHubLoop
