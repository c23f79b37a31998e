// Result codes of the NTP query engine (band -6545 to -6549).
#pragma once

namespace QNNntpError {
constexpr int kOk = 0;
constexpr int kBusy = -6549;        // a query is already running
constexpr int kNoServer = -6547;    // the server list is empty
constexpr int kUnresolved = -6546;  // no server name could be resolved
constexpr int kNoReply = -6545;     // names resolved, but no valid reply in time from any server
constexpr int kStopped = -6548;     // the query was stopped before it ended
}  // namespace QNNntpError
