// The error bands of the network module: results of the socket classes, the address
// types and the interface functions, of the TCP server and of the ICMP echo. Not for
// the core-link client, which has its own band.
#pragma once

namespace QNNnetError {

constexpr int kAlreadyOpen = -8599;   // a descriptor is already open
constexpr int kSocketFailed = -8598;  // socket creation failed
constexpr int kOptionFailed = -8597;  // setting a socket option failed
constexpr int kBindFailed = -8596;    // bind (or address reuse before a bind) failed
constexpr int kListenFailed = -8595;
constexpr int kAcceptFailed = -8594;
constexpr int kConnectFailed = -8593;
constexpr int kBadArgument = -8592;  // no family, bad backlog, empty host text, ...
constexpr int kHostNotFound = -8591;
constexpr int kNotOpen = -8590;
constexpr int kFileEnded = -8589;  // sendFile: the file has no byte at the offset
constexpr int kInterfaceAddrFailed = -8588;
constexpr int kPortRange = -8587;  // port above the allowed range
constexpr int kSockErrorReadFailed = -8586;
constexpr int kConnectRefused = -8585;  // a socket error is pending after connect
constexpr int kTimeout = -8584;
constexpr int kNoSender = -8583;  // no datagram received yet to reply to
constexpr int kPeerClosed = -8581;
constexpr int kReceiveFailed = -8580;

// TCP server (also its status codes).
constexpr int kTcpCannotListen = -5697;
constexpr int kTcpCannotAccept = -5698;
constexpr int kTcpServerRunning = -5699;

// ICMP echo.
constexpr int kIcmpReceiveFailed = -9342;
constexpr int kIcmpWaitFailed = -9343;
constexpr int kIcmpSendIncomplete = -9344;
constexpr int kIcmpNotOpen = -9345;
constexpr int kIcmpBindFailed = -9346;  // binding to the interface failed
constexpr int kIcmpSocketFailed = -9347;
constexpr int kIcmpNotPermitted = -9348;  // no privilege for a raw socket

}  // namespace QNNnetError
