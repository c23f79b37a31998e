// The error band of the core link (-8382 to -8399): results of the client end and the
// codes the hub's server end hands to its clients' removal hooks. Not for socket
// failures, which keep the network module's band.
#pragma once

namespace QNNcorelinkError {

constexpr int kNoConnectReply = -8382;   // no connect reply within the time-out, three times
constexpr int kSocketFailed = -8383;     // no socket toward the hub, or its address has no family
constexpr int kServerClosed = -8384;     // the hub announced that it is closing
constexpr int kClientKilled = -8386;     // hub side: the client was killed by the server
constexpr int kServerDestroyed = -8387;  // hub side: the server is being destroyed
constexpr int kClientDisconnected = -8388;  // hub side: the client disconnected
constexpr int kTimeout = -8390;             // no packet within the time given
constexpr int kMessageOverflowed = -8391;   // a put did not fit: the message is incomplete
constexpr int kEmptyMessage = -8392;        // a data packet needs a payload
constexpr int kRefused = -8393;             // the hub refused the connection
constexpr int kBadConnectReply = -8394;     // the answer was not a connect reply with 4 bytes
constexpr int kSendFailed = -8395;          // the datagram was not sent whole
constexpr int kReceiveFailed = -8396;
constexpr int kBadClientType = -8397;  // client type outside 1..65535
constexpr int kDropped = -8398;        // the hub dropped this client
constexpr int kNotConnected = -8399;

}  // namespace QNNcorelinkError
