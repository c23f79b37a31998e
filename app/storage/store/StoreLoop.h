// The storage process's select loop: the hub link, the store's poll timer, its
// phonebook and deferred-write timer and the stop signals, run until the hub announces
// its close or SIGTERM or SIGINT comes. Not the store's logic.
#pragma once

class IPClogger;
class MyStore;
class TAVIXclient;

namespace StoreLoop {
// Exit status of a run that ended on a failure.
constexpr int kFailureStatus = 1;

// Logs "Started up." and runs: 0 when the hub closed or a stop signal came ("Got
// termination message"), or kFailureStatus on a failed wait ("Select error ...").
int run(TAVIXclient& link, MyStore& store, IPClogger& log);
}  // namespace StoreLoop
