// The call status that the hub's call manager sends as message 39 (state, info, the
// disconnect cause and a text): the one table of its call states and the one table of
// its disconnect causes, with their names and texts. Every process names a call state
// or a cause through these tables, never by its number.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTidTextTable.h"
#include "QNFTlib/strings/QNTwordList.h"

// The call states of message 39.
namespace QNNcallState {
enum : uint32_t {
  kCallRequestAccepted = 4,
  kCallProceeding = 5,
  kCallRingingOut = 6,
  kAcceptAccepted = 7,
  kAcceptProceeding = 8,
  kDiscAccepted = 9,
  kDiscProceeding = 10,
  kConnected = 11,
  kIdle = 12,
  kIncoming = 13,
  kIncomingAutoanswer = 14,
};
}  // namespace QNNcallState

// The disconnect causes of message 39 (the call engine's disconnect reasons). In state
// 11 the same word tells how the call is connected: kConnDirect or kConnServer.
namespace QNNdiscCause {
enum : uint32_t {
  kNormal = 0,
  kNotRegistered = 1,
  kUnknownDevice = 2,
  kUnknownDevAddr = 3,
  kBusyDevice = 4,
  kRejected = 5,
  kXmtIncomp = 6,
  kTimoServer = 7,
  kTimoDevice = 8,
  kTimoData = 9,
  kPppFail = 10,
  kUnknown = 11,
  kNone = 12,
  kDiscSyntax = 13,
  kDiscBusy = 14,
  kDiscRefused = 15,
  kConnDirect = 16,
  kConnServer = 17,
};
}  // namespace QNNdiscCause

// The texts of the call states ("Connected"), by state.
extern QNTidTextTable callProgressTexts;
// The names of the disconnect causes ("timoData"), by cause.
extern QNTwordList discReasonNames;

// The operator's text of a disconnect cause ("Network data transmission failure"), as
// the front panel and the web pages show it; null for a cause that tells nothing.
const char* disconnectText(uint32_t cause);
