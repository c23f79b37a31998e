/*
 * Holds the display texts of the call states, the short names of the disconnect causes and the
 * operator's sentences for those causes that have one.
 */
#include "app/common/CallStatus.h"

// Each text is followed by its state number, so the pairs don't depend on their order; the nullptr
// ends them and must stay last.
QNTidTextTable callProgressTexts("Call request accepted", 4, "Call proceeding", 5,
                                 "Call ringing out", 6, "Accept accepted", 7, "Accept proceeding",
                                 8, "Disc accepted", 9, "Disc proceeding", 10, "Connected", 11,
                                 "Idle", 12, "Incoming call", 13, "Incoming autoanswer", 14,
                                 nullptr);
// The position of a name is its cause number: Normal is 0, timoData 9, connServer 17. A new name
// can only go at the end without shifting the others.
QNTwordList discReasonNames(
    ":Normal:NotRegistered:unknownDevice:unknownDevAddr:busyDevice:rejected:xmtIncomp:timoServer"
    ":timoDevice:timoData:PPPfail:unknown:none:discSyntax:discBusy:discRefused:connDirect:"
    "connServer",
    0, -1);

const char* disconnectText(uint32_t cause) {
  using namespace QNNdiscCause;
  switch (cause) {
    case kUnknownDevice: return "The Tavix you are trying to reach is unknown";
    case kUnknownDevAddr: return "The Tavix you are trying to reach is not online";
    case kBusyDevice: return "The Tavix you are trying to reach is on another call";
    case kRejected: return "The Tavix you are trying to reach rejected your call";
    case kXmtIncomp: return "Incompatible codec modes used";
    case kTimoServer: return "Cannot reach the TAVIX server";
    case kTimoDevice: return "The Tavix you are trying to reach is not answering";
    case kTimoData: return "Network data transmission failure";
    case kDiscSyntax: return "Incorrect address syntax";
    case kDiscBusy: return "A call is already in progress";
    // Covers normal endings as well as kPppFail and kDiscRefused, so a caller has to test for null
    // before printing.
    default: return nullptr;
  }
}
