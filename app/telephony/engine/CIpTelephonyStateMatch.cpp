/*
 * Gives the matching, creation and message-building operations of a call state their neutral
 * results. Lookups answer CC_INVALID, creation answers -1 and the make and reject operations
 * return without touching the handler. The one operation that changes the call is setSelf(), which
 * replaces the identities given at construction. The timeout operations leave the stored timeout
 * alone.
 */
#include <string>
#include <vector>

#include "app/telephony/engine/CIpTelephonyState.h"
#include "app/telephony/engine/CIpTelephonyStateHdlr.h"

void CIpTelephonyState::setCurrentClient(uint32_t, uint16_t, uint32_t, uint16_t, uint32_t, uint32_t,
                                         const char*, const char*, uint32_t) {}
void CIpTelephonyState::setCurrentClient(uint32_t, uint16_t, uint16_t, uint32_t, uint32_t,
                                         const char*, const char*) {}
// The three overloads give the same answer whatever client they are asked about. CC_INVALID is
// also the row logName() falls back on, so the result can be logged directly.
uint32_t CIpTelephonyState::StackGetState(CIpTelephonyStateHdlr&, const CIpClientData&, int32_t) {
  return CC_INVALID;
}
uint32_t CIpTelephonyState::StackGetState(CIpTelephonyStateHdlr&, uint32_t, uint16_t, uint16_t,
                                          uint32_t, uint32_t, int32_t) {
  return CC_INVALID;
}
uint32_t CIpTelephonyState::StackGetState(CIpTelephonyStateHdlr&, uint32_t, uint16_t, uint16_t,
                                          uint32_t, uint32_t, const char*, const char*, uint32_t,
                                          int32_t) {
  return CC_INVALID;
}
// The handler is not touched, so a caller that gets -1 finds no new entry in its state map.
int CIpTelephonyState::StackCreateState(CIpTelephonyStateHdlr&, uint32_t, uint16_t, uint16_t,
                                        uint32_t, uint16_t, uint32_t, uint32_t, const char*,
                                        const char*, uint32_t, uint32_t) {
  return -1;
}
void CIpTelephonyState::createDirectCall(CIpTelephonyStateHdlr&, uint32_t, uint16_t, uint32_t,
                                         uint16_t, uint32_t, const char*, const char*) {}
void CIpTelephonyState::takeClient() {}
void CIpTelephonyState::takeConnectedClient(uint32_t, uint16_t) {}
bool CIpTelephonyState::IsConnectedClient() { return false; }
bool CIpTelephonyState::checkLateArrival() { return false; }
void CIpTelephonyState::setSelf(const std::vector<CIpClientData>& identities) {
  // The assignment copies the whole list, so the caller's vector may change or go away afterwards.
  // An empty list is accepted and leaves the call without identities.
  ownIdentities = identities;
}
void CIpTelephonyState::setSsrc(CIpTelephonyStateHdlr&, uint32_t) {}
void CIpTelephonyState::setReqId(CIpTelephonyStateHdlr&, uint32_t) {}
void CIpTelephonyState::reset() {}
void CIpTelephonyState::priv_timedout(CIpTelephonyStateHdlr&) {}
uint32_t CIpTelephonyState::extractCodec(const char*, uint32_t, std::vector<std::string>& list) {
  // The result is the size of the list as passed in: a list that arrives with two names gives 2.
  // Neither the text nor its length is read, and nothing is appended.
  return static_cast<uint32_t>(list.size());
}
// The argument is not subtracted: with timeout at 30, countDown(5) returns 30 and timeout stays
// 30.
int32_t CIpTelephonyState::countDown(int32_t) { return timeout; }
// The result is a plain -1; the timeout field is neither read nor written.
int32_t CIpTelephonyState::restoreTimeout() { return -1; }
void CIpTelephonyState::makeContactRequest(CIpTelephonyStateHdlr&, uint32_t, uint32_t, uint32_t,
                                           uint16_t) {}
void CIpTelephonyState::makeContactAccept(CIpTelephonyStateHdlr&, uint32_t, uint32_t, uint32_t,
                                          uint16_t) {}
void CIpTelephonyState::makeCall(CIpTelephonyStateHdlr&) {}
void CIpTelephonyState::makeAlerting(CIpTelephonyStateHdlr&) {}
void CIpTelephonyState::makeAccept(CIpTelephonyStateHdlr&) {}
void CIpTelephonyState::makeBye(CIpTelephonyStateHdlr&) {}
void CIpTelephonyState::makeReject(CIpTelephonyStateHdlr&, const char*) {}
void CIpTelephonyState::rejectBusy(CIpTelephonyStateHdlr&) {}
void CIpTelephonyState::FwdReject(CIpTelephonyStateHdlr&, const char*) {}
void CIpTelephonyState::FwdRejectBusy(CIpTelephonyStateHdlr&, const CIpClientData*) {}
void CIpTelephonyState::makeOurDecInfo(CIpTelephonyStateHdlr&, bool) {}
void CIpTelephonyState::sendArbData(CIpTelephonyStateHdlr&, uint16_t, bool) {}
void CIpTelephonyState::makeStartInfo(CIpTelephonyStateHdlr&, bool) {}
void CIpTelephonyState::makeRoundTrip(CIpTelephonyStateHdlr&) {}
void CIpTelephonyState::makeHostStartConnect(CIpTelephonyStateHdlr&, uint32_t, uint16_t, uint32_t) {
}
void CIpTelephonyState::alertUser(CIpTelephonyStateHdlr&) {}
