// The storage process's select loop: the hub link, the store's poll timer and its
// phonebook timer, run until the hub announces its close. Not the store's logic.
#pragma once

class IPClogger;
class MyStore;
class TAVIXclient;

namespace StoreLoop {
// Exit status of a run that ended on a failure.
constexpr int kFailureStatus = 1;

// Logs "Started up." and runs: 0 when the hub closed ("Got termination message"), or
// kFailureStatus on a failed wait ("Select error ...").
int run(TAVIXclient& link, MyStore& store, IPClogger& log);
}  // namespace StoreLoop
