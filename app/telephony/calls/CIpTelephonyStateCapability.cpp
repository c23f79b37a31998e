// The capability exchange before every call (QUERY/READY directly, FWD_QUERY/FWD_READY
// through the directory server, the codec lists they carry and the check for a common
// encoder and decoder), the reactions to CONTACT_ACCEPT, and the in-call measurements
// (round trip, packet-pair channel estimate), which are only stored and logged.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"

namespace {

constexpr uint32_t kMicrosPerSecond = 1000000;
// addPeerCapabilities sends exactly these bytes with no NUL, while addServerCapabilities adds one
// for the NUL, so the direct and the server form of the field differ by a byte.
constexpr uint32_t kDeviceTypeLength = 8;
constexpr uint32_t kVersionLength = 15;
// Names and groups travel in fields of 32 bytes with their NUL.
constexpr size_t kTextLength = CIpClientData::kNameSize - 1;
// An IPv4 header of 20 bytes plus a UDP header of 8. receiveLength counts the payload, and the
// channel estimate needs the size that took time on the wire.
constexpr uint32_t kIpUdpHeaderBytes = 28;
// The rate that stands in when the dispersion is 0, which avoids a division by zero. It lies far
// above 100, so rateBand puts it in the top band.
constexpr float kSameSpacingRate = 1000000.0f;
constexpr uint32_t kTopBand = CIpTelephonyState::kHistogramBands - 1;

const char kEncoderNotOk[] = "Encoder not ok";
const char kDecoderNotOk[] = "Decoder not ok";

// The first own identity, or a shared default-constructed one when the unit has none, so callers
// can read fields without testing for an empty list. The reference points into ownIdentities and
// must not be kept across a change of that list.
const CIpClientData& ownOf(const CIpTelephonyState& s) {
  static const CIpClientData none;
  return s.ownIdentities.empty() ? none : s.ownIdentities.front();
}

// A state change of a call: the peer record keeps a copy of the number.
void moveTo(CIpTelephonyState& s, uint32_t number) {
  // Both numbers must change together: the busy tests in onInQuery, onFwdQuery and answerFwdQuery
  // read peer.callState, while the handlers select their case by state.
  s.state = number;
  s.peer.callState = number;
}

// The call states that make a new QUERY or FWD_QUERY busy. It is applied to peer.callState, and
// the callers also ask for peer.valid, so a state left in a record that is not valid does not
// count.
bool isBusyState(uint32_t callState) {
  return callState == CC_ACCEPT || callState == CC_RELAY_CSD || callState == CC_RELAY_RSD ||
         callState == CC_ACCEPT_CL;
}

bool isConnected(uint32_t state) { return state == CC_ACCEPT || state == CC_ACCEPT_CL; }

// A codec's name: its text before the first '/'.
std::string codecName(const std::string& text) { return text.substr(0, text.find('/')); }

// A list name and an own codec text match on the length of the shorter of the two. An
// empty own text names no codec and matches nothing.
bool codecMatches(const std::string& name, const std::string& text) {
  if (text.empty()) return false;
  // The list name "PCMU" against the own text "PCMU/8000" compares 4 characters and matches, so
  // the part after the slash need not be cut off first. "PCMA" differs within those 4 and fails.
  const size_t n = std::min(name.size(), text.size());
  return name.compare(0, n, text, 0, n) == 0;
}

// The sum wraps modulo 2^32, about every 4295 seconds. Single values are therefore only good for
// logs, but the unsigned difference of two of them is right while the real span is shorter than
// that.
uint32_t micros32(uint32_t seconds, uint32_t microseconds) {
  return seconds * kMicrosPerSecond + microseconds;
}

// (s2, u2) - (s1, u1) in microseconds, a borrow of one second for negative microseconds,
// in the 32-bit arithmetic of the peers' time fields.
int32_t timeDiff(uint32_t s1, uint32_t u1, uint32_t s2, uint32_t u2) {
  // From (10, 900000) to (11, 100000) the seconds give 1 and the microseconds -800000. The borrow
  // turns this into 0 and 200000, so the result is 200000. In the opposite order the unsigned
  // seconds wrap and the final cast gives -200000.
  uint32_t seconds = s2 - s1;
  int32_t micros = static_cast<int32_t>(u2) - static_cast<int32_t>(u1);
  if (micros < 0) {
    seconds -= 1;
    micros += static_cast<int32_t>(kMicrosPerSecond);
  }
  return static_cast<int32_t>(seconds * kMicrosPerSecond + static_cast<uint32_t>(micros));
}

// The histogram band of an estimate: one per 10 Mbit/s, the top one from 100 Mbit/s up.
uint32_t rateBand(float rate) {
  // Written as a negated comparison so that a NaN also ends in the top band and does not reach the
  // cast below.
  if (!(rate < 100.0f)) return kTopBand;
  // A rate of 37.5 becomes 37 and then band 3. Zero and negative rates go to band 0, because
  // converting a negative float to an unsigned type is undefined.
  return rate > 0.0f ? static_cast<uint32_t>(rate) / 10 : 0;
}

// A text field with its NUL, the text cut to limit characters.
void addText(CIpRvcpMessage& m, uint16_t tag, const char* text, size_t limit) {
  // strnlen stops at limit, so a fixed array filled to its end can be passed in. The copy supplies
  // the NUL that is sent: "ab" becomes a field of 3 bytes.
  const std::string held(text, strnlen(text, limit));
  m.setTag(tag);
  m.addField(held.c_str(), static_cast<uint16_t>(held.size() + 1));
}

// The bytes go out as they are, without an added NUL; a caller that wants one counts it in length.
// The length is narrowed to 16 bits, so it must stay below 65536.
void addBytes(CIpRvcpMessage& m, uint16_t tag, const void* data, uint32_t length) {
  m.setTag(tag);
  m.addField(data, static_cast<uint16_t>(length));
}

void addUlong(CIpRvcpMessage& m, uint16_t tag, uint32_t value) {
  m.setTag(tag);
  m.addUlong(value);
}

// The first name of a codec list, for log lines.
const char* firstName(const char* list, uint32_t length) { return length > 0 ? list : ""; }

// The log lines of one direction of the capability check.
struct ListLines {
  uint16_t tag;
  // The three formats are passed to printf with fixed arguments in matchCodecList: number, text,
  // number for list; text, number for name; two texts for match. A changed format must keep these
  // types in this order.
  const char* list;
  const char* name;
  const char* match;
};
// The tag pairs with the flag it fills in CheckCodecsOK: the SL list of the datagram decides
// encoderOk, the RL list below decides decoderOk.
constexpr ListLines kEncoderLines{rvcp::kTagSL,
                                  "CIpTelephonyState::CheckCodecsOK:(size=%d,enc=%s,l=%d)\n",
                                  "CIpTelephonyState::CheckCodecsOK:Enc (%s,%d)\n",
                                  "CIpTelephonyState::CheckCodecsOK:Enc (%s, %s)\n"};
constexpr ListLines kDecoderLines{rvcp::kTagRL,
                                  "CIpTelephonyState::CheckCodecsOK:(size=%d,dec=%s,l=%d)\n",
                                  "CIpTelephonyState::CheckCodecsOK:Dec (%s, %d)\n",
                                  "CIpTelephonyState::CheckCodecsOK:Dec (%s, %s)\n"};

// Whether a name of the datagram's list matches one of the unit's codec texts; false
// when the list is missing.
bool matchCodecList(CallHost& handler, CIpRvcpMessage& message, const ListLines& lines) {
  // One zeroed byte more than the largest list, so the text still ends in a NUL for the log line
  // when the list fills all kListSize bytes.
  char run[CIpTelephonyState::kListSize + 1] = {};
  uint32_t length = 0;
  if (!message.getField(lines.tag, run, &length, CIpTelephonyState::kListSize)) return false;
  // Keeps the parse inside run whatever length getField reports. The log line still shows the
  // reported length.
  const uint32_t held = std::min(length, CIpTelephonyState::kListSize);
  std::vector<std::string> names;
  const uint32_t size = CIpTelephonyState::extractCodec(run, held, names);
  handler.logLink().printf(lines.list, static_cast<int>(size), run, static_cast<int>(length));
  bool found = false;
  for (size_t i = 0; i < names.size(); ++i) {
    handler.logLink().printf(lines.name, names[i].c_str(), static_cast<int>(i));
    // The loops run on after a match so that the log shows each matching pair; the result needs
    // only one.
    for (const std::string& text : handler.codecNames) {
      if (!codecMatches(names[i], text)) continue;
      handler.logLink().printf(lines.match, names[i].c_str(), text.c_str());
      found = true;
    }
  }
  return found;
}

}  // namespace

// Answers a repeated request by sending the same message again and restarting the one-second
// timeout. The state stays as it is and the codec lists are not checked again, since the first
// request already passed that check.
int CIpTelephonyState::repeatStep(CallHost& handler, void (CIpTelephonyState::*send)(CallHost&)) {
  peer.repeatCount += 1;
  (this->*send)(handler);
  setTimeout(kOneSecond);
  return 0;
}

// Writes the codec names one after the other, each with its NUL, and returns the bytes used. The
// buffer must hold kCodecListLimit bytes. "PCMU/8000", "PCMU/16000" and "GSM/8000" give PCMU, NUL,
// GSM, NUL: 9 bytes, with the second PCMU left out. Without codecs the length is 0 and the buffer
// is untouched.
uint32_t CIpTelephonyState::addCodecList(CallHost& handler, char* buffer) {
  handler.logLink().printf("CIpTelephonyState::addCodecList:(sz=%d)\n",
                           static_cast<int>(handler.codecNames.size()));
  uint32_t length = 0;
  if (handler.codecNames.empty() || handler.codecNames.front().size() >= kCodecListLimit) return 0;
  std::vector<std::string> listed;
  for (const std::string& text : handler.codecNames) {
    // The test takes the full text although only the name is copied. A name is no longer than its
    // text, so passing the test leaves room for the name and its NUL. The first text that does not
    // fit ends the list, even if a later one is shorter.
    if (length + text.size() >= kCodecListLimit) break;
    const std::string name = codecName(text);
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
    listed.push_back(name);
    std::memcpy(buffer + length, name.c_str(), name.size() + 1);
    length += static_cast<uint32_t>(name.size()) + 1;
    handler.logLink().printf("CIpTelephonyState::addCodecList: %s\n", name.c_str());
  }
  return length;
}

// Checks the lists of the datagram in the receive buffer and leaves one flag per direction in
// capability, where rejectIncompatible reads them to choose the reason. It returns 1 only when
// both directions have a match.
uint32_t CIpTelephonyState::CheckCodecsOK(CallHost& handler) {
  // Cleared before the load, so a datagram that cannot be loaded counts as a mismatch in both
  // directions and does not keep the result of an earlier check.
  capability.encoderOk = 0;
  capability.decoderOk = 0;
  CIpRvcpMessage message;
  // Bounds the length to the buffer, so a larger receiveLength does not make load read past its
  // end.
  if (!message.load(received.receiveBuffer, std::min(received.receiveLength, kBufferSize)))
    return 0;
  // Both directions are checked even when the first one fails, because a rejection is sent for
  // each direction that has no match.
  capability.encoderOk = matchCodecList(handler, message, kEncoderLines) ? 1 : 0;
  capability.decoderOk = matchCodecList(handler, message, kDecoderLines) ? 1 : 0;
  return capability.encoderOk != 0 && capability.decoderOk != 0 ? 1 : 0;
}

// ---- QUERY and READY

void CIpTelephonyState::addPeerCapabilities(CallHost& handler, CIpRvcpMessage& m,
                                            bool withProfile) {
  const CIpClientData& own = ownOf(*this);
  char list[kCodecListLimit] = {};
  m.setTag(rvcp::kTagDT);
  m.addField(rvcp::kDeviceType, kDeviceTypeLength);
  addBytes(m, rvcp::kTagDV, handler.version,
           static_cast<uint32_t>(strnlen(handler.version, kVersionLength)));
  // The same names are offered under SL and RL, as the unit has one codec list for both
  // directions.
  uint32_t length = addCodecList(handler, list);
  addBytes(m, rvcp::kTagSL, list, length);
  length = addCodecList(handler, list);
  addBytes(m, rvcp::kTagRL, list, length);
  // The test looks at the peer's group but the value sent is the own one. With no group in the
  // peer record a single space goes out, so the field is not empty.
  addText(m, rvcp::kTagDG, peer.group[0] == '\0' ? " " : own.group, kTextLength);
  // The extra 24 bytes give room for the address and port form. snprintf ends the text with a NUL
  // in both branches, so passing sizeof name to addText cuts nothing more.
  char name[CIpClientData::kNameSize + 24] = {};
  // A peer name of fewer than two characters counts as no name, and the unit then presents itself
  // as its public address and port instead of by its own name.
  if (strnlen(peer.name, 2) < 2)
    std::snprintf(name, sizeof name, "%s:%d", ipText(own.publicIp), own.publicPort);
  else
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(kTextLength), own.name);
  addText(m, rvcp::kTagDN, name, sizeof name);
  if (withProfile) addText(m, rvcp::kTagPF, own.name, kTextLength);
}

// Sends QUERY to the peer's public address from the unit's own port. It sets neither state nor
// timeout, so the caller must do both or an unanswered QUERY is not followed up.
void CIpTelephonyState::makeQuery(CallHost& handler) {
  const CIpClientData& own = ownOf(*this);
  CIpRvcpMessage m;
  m.init(rvcp::kQuery, own.ssrc, true);
  addPeerCapabilities(handler, m, true);
  handler.logLink().printf(
      "makeQuery (ssrc=%x,ct=%s,ver=%s,ip=%x/%x,prt=%d/%d,name=%.*s,grp=%.*s)\n", own.ssrc,
      rvcp::kDeviceType, handler.version, peer.publicIp, peer.localIp, peer.publicPort,
      peer.localPort, CIpClientData::kNameSize, own.name, CIpClientData::kNameSize, own.group);
  // Scrambling comes after the last field, so that everything added to the message goes out in
  // that form.
  m.scramble();
  if (m.length() > 0)
    handler.sendDatagramFrom(m.data(), static_cast<int>(m.length()), peer.publicIp, peer.publicPort,
                             ownPort);
  handler.logLink().printf(
      "CIpTelephonyState::makeQuery:(ver=%s,ip=%s,port=%d,ssrc=%x,l=%d,enc=%s,dec=%s)\n",
      handler.version, ipText(peer.publicIp), peer.publicPort, own.ssrc,
      static_cast<int>(m.length()),
      handler.codecNames.empty() ? "" : handler.codecNames.front().c_str(),
      handler.codecNames.empty() ? "" : handler.codecNames.front().c_str());
  handler.connectionStatus(kConnTryPeer);
}

// READY takes both its ssrc and its destination from currentClient, where makeQuery uses the own
// ssrc and the peer's address. The name and group inside are still chosen by looking at the peer
// record. Having no state change of its own, it can be passed to repeatStep.
void CIpTelephonyState::makeReady(CallHost& handler) {
  CIpRvcpMessage m;
  m.init(rvcp::kReady, currentClient.ssrc, true);
  addPeerCapabilities(handler, m, false);
  m.scramble();
  if (m.length() > 0)
    handler.sendDatagramFrom(m.data(), static_cast<int>(m.length()), currentClient.publicIp,
                             currentClient.publicPort, ownPort);
}

// Uses the flags that CheckCodecsOK has just left, so nothing may change them in between. Each
// flag at 0 sends its own rejection, which makes two messages when neither direction matches. The
// forwarded form goes out through FwdReject, the direct one through makeReject.
int CIpTelephonyState::rejectIncompatible(CallHost& handler, bool forwarded, bool called) {
  if (capability.encoderOk == 0) {
    if (forwarded) {
      FwdReject(handler, kEncoderNotOk);
    } else {
      makeReject(handler, kEncoderNotOk);
      handler.logLink().printf("CIpTelephonyState::onInQuery:send reject: Encoder wrong\n");
    }
  }
  if (capability.decoderOk == 0) {
    if (forwarded) {
      FwdReject(handler, kDecoderNotOk);
    } else {
      makeReject(handler, kDecoderNotOk);
      handler.logLink().printf("CIpTelephonyState::onInQuery:send reject: Decoder wrong\n");
    }
  }
  // One flag can still be 1 here, for example when the encoder matched and the decoder did not.
  // Clearing both keeps half a result from outliving the failed exchange.
  capability.encoderOk = 0;
  capability.decoderOk = 0;
  // The called side gives the call up and goes idle. The calling side only reports the status; no
  // state is set for it here.
  if (called) {
    goIdle();
  } else {
    handler.connectionStatus(kConnRejectIncompXmt);
  }
  return kNotTaken;
}

// Starts the direct capability exchange from idle or after a contact; in other states nothing is
// sent. From idle the connection type is noted in currentClient and the result is 0, after a
// contact it is noted in the peer record and the result is 1.
int CIpTelephonyState::onUserQuery(CallHost& handler) {
  if (state == CC_IDLE) {
    handler.logLink().printf("CIpTelephony_Idle::onUserQuery:(ssrc=%x)\n", ownOf(*this).ssrc);
    currentClient.connectionType = CIpClientData::kConnectionDirect;
    makeQuery(handler);
    setTimeout(kOneSecond);
    moveTo(*this, CC_PREP_CALL_CSD);
    return 0;
  }
  if (state == CC_CONTACT_CSD) {
    handler.logLink().printf("CIpTelephony_ContactCSD::onUserQuery\n");
    peer.connectionType = CIpClientData::kConnectionDirect;
    moveTo(*this, CC_PREP_CALL_CSD);
    makeQuery(handler);
    setTimeout(kOneSecond);
    return 1;
  }
  return kNotTaken;
}

int CIpTelephonyState::onQuery(CallHost& handler) {
  switch (state) {
    case CC_IDLE:
    case CC_SUSPEND: {
      currentClient.connectionType = CIpClientData::kConnectionDirect;
      handler.logLink().printf("CIpTelephony_Idle::onQuery\n");
      const int result = onInQuery(handler);
      // onInQuery returns 1 once READY is out. Otherwise it has already sent a rejection and, on a
      // codec mismatch, gone idle, so no state or timeout may be set over that.
      if (result < 1) return result;
      // A suspended unit answers with READY but stays in CC_SUSPEND; only the timeout is started.
      if (state == CC_IDLE) moveTo(*this, CC_PREP_CALL_RSD);
      setTimeout(kOneSecond);
      return 0;
    }
    case CC_CONTACT_RSD: {
      currentClient.connectionType = CIpClientData::kConnectionViaServer;
      handler.logLink().printf("CIpTelephony_ContactRSD::onQuery\n");
      const int result = onInQuery(handler);
      if (result < 1) return result;
      moveTo(*this, CC_PREP_CALL_RSD);
      setTimeout(kOneSecond);
      return 0;
    }
    // A second QUERY in this state means the caller is still asking, for instance because READY
    // was lost, so READY is sent once more.
    case CC_PREP_CALL_RSD:
      handler.logLink().printf("CIpTelephony_PrepCallRSD::onQuery: Send Ready again  \n");
      return repeatStep(handler, &CIpTelephonyState::makeReady);
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
    case CC_RELAY_CSD:
    case CC_SRV_WAIT_RTP_RSD:
      handler.logLink().printf(state == CC_RELAY_CSD ? "CIpTelephony_RelayCSD::onQuery\n"
                               : state == CC_SRV_WAIT_RTP_RSD
                                   ? "CIpTelephony_SrvWaitRTPRSD::onQuery\n"
                                   : "CCIpTelephony_AcceptState::onQuery\n");
      // When IsConnectedClient() holds, the QUERY is dropped without an answer, so the party of
      // the running call is not told busy. Other callers are.
      if (IsConnectedClient()) return kNotTaken;
      rejectBusy(handler);
      return kNotTaken;
    case CC_RELAY_RSD:
      handler.logLink().printf("CIpTelephony_RelayRSD::onQuery\n");
      if (IsConnectedClient()) return kNotTaken;
      // In this state the busy answer takes the forwarded path, unlike the group of states above.
      FwdRejectBusy(handler, nullptr);
      return kNotTaken;
    case CC_CONTACT_CSD:
    case CC_PREP_CALL_CSD:
    case CC_EXPECT_USER_CSD:
    case CC_WAIT_RTP_CSD: {
      // A unit that is calling is busy for every other call, also for one from the unit
      // it calls: when two units call each other at once, each answers the other's QUERY
      // busy and both users hear busy at once, instead of each dropping the other's
      // QUERY until both calls time out. The unit's own call goes on, with its own
      // capability check.
      handler.logLink().printf("CIpTelephony_%s::onQuery: busy, calling %s\n",
                               timeoutLogName(state), IsConnectedClient() ? "it" : "another");
      // The flags belong to the unit's own call. They are put back after the busy answer, so
      // whatever rejectBusy leaves in them does not affect that call.
      const auto encoder = capability.encoderOk, decoder = capability.decoderOk;
      rejectBusy(handler);
      capability.encoderOk = encoder;
      capability.decoderOk = decoder;
      return kNotTaken;
    }
    default: return kNotTaken;
  }
}

// Decides on a QUERY in a fixed order: busy first, then the codecs, then READY. It returns 1 only
// after sending READY and leaves the next state to onQuery. A codec mismatch ends in goIdle(),
// also when the unit was suspended or in contact.
int CIpTelephonyState::onInQuery(CallHost& handler) {
  handler.logLink().printf("CIpTelephonyState::onInQuery\n");
  if (peer.valid != 0 && isBusyState(peer.callState)) {
    rejectBusy(handler);
    return kNotTaken;
  }
  if (CheckCodecsOK(handler) != 0) {
    makeReady(handler);
    handler.logLink().printf("CIpTelephonyState::onInQuery:send Ready (%s %d)\n",
                             ipText(currentClient.publicIp), currentClient.publicPort);
    return 1;
  }
  return rejectIncompatible(handler, false, true);
}

int CIpTelephonyState::onReady(CallHost& handler) {
  if (state == CC_PREP_CALL_CSD) {
    handler.logLink().printf("CIpTelephony_PrepCallCSD::onReady\n");
    // On a mismatch the rejections go out and no CALL follows.
    if (CheckCodecsOK(handler) == 0) return rejectIncompatible(handler, false, false);
    // The count starts again so that the repeats of CALL are not added to those of QUERY.
    peer.repeatCount = 0;
    makeCall(handler);
    moveTo(*this, CC_EXPECT_USER_CSD);
    lastAlertTime = static_cast<uint32_t>(secondsSinceStart());
    handler.logLink().printf("CIpTelephony_PrepCallCSD::send call(ip=%x,port=%d)\n",
                             currentClient.publicIp, currentClient.publicPort);
    setTimeout(kOneSecond);
    return 0;
  }
  // READY came again although CALL was already sent, so CALL is repeated without another codec
  // check.
  if (state == CC_EXPECT_USER_CSD) {
    handler.logLink().printf("CIpTelephony_ExpectUserCSD::on Ready, send Call, %.*s \n",
                             CIpClientData::kNameSize, peer.name);
    return repeatStep(handler, &CIpTelephonyState::makeCall);
  }
  return kNotTaken;
}

// ---- FWD_QUERY and FWD_READY through the directory server

void CIpTelephonyState::addServerCapabilities(CallHost& handler, CIpRvcpMessage& m,
                                              const CIpClientData& party, const char* list,
                                              uint32_t length) {
  // Group and name are those of the party handed in, the peer for FWD_QUERY and currentClient for
  // FWD_READY. The direct messages carry the unit's own identity in the same tags.
  addText(m, rvcp::kTagDG, party.group, kTextLength);
  addText(m, rvcp::kTagDN, party.name, kTextLength);
  // Here the NUL is part of the field, unlike in addPeerCapabilities; the version below is sent
  // with its NUL too.
  addBytes(m, rvcp::kTagDT, rvcp::kDeviceType, kDeviceTypeLength + 1);
  // sizeof gives the limit only while version is an array member. As a pointer it would yield the
  // pointer's size and cut the text.
  addText(m, rvcp::kTagDV, handler.version, sizeof handler.version - 1);
  addBytes(m, rvcp::kTagSL, list, length);
  addBytes(m, rvcp::kTagRL, list, length);
}

// The forwarded counterpart of makeQuery: it goes to the directory server and carries the
// directory ssrc instead of the own one. One codec list is built and serves both directions. State
// and timeout are again left to the caller.
void CIpTelephonyState::FwdQuery(CallHost& handler) {
  char list[kCodecListLimit] = {};
  const uint32_t length = addCodecList(handler, list);
  const uint32_t ssrc = handler.directorySsrcValue();
  CIpRvcpMessage m;
  m.init(rvcp::kFwdQuery, ssrc, true);
  addServerCapabilities(handler, m, peer, list, length);
  handler.logLink().printf(
      "CIpTelephonyState::FwdQuery(ver=%s,ssrc=%x,cli=%.*s,grp=%.*s,fmt=%s,%d,v=%s)\n",
      rvcp::kDeviceType, ssrc, CIpClientData::kNameSize, peer.name, CIpClientData::kNameSize,
      peer.group, firstName(list, length), static_cast<int>(length), handler.version);
  m.scramble();
  if (m.length() > 0)
    handler.sendDatagram(m.data(), static_cast<int>(m.length()), handler.serverAddress(), 0);
}

void CIpTelephonyState::FwdReady(CallHost& handler) {
  char list[kCodecListLimit] = {};
  const uint32_t length = addCodecList(handler, list);
  const uint32_t ssrc = handler.directorySsrcValue();
  CIpRvcpMessage m;
  m.init(rvcp::kFwdReady, ssrc, true);
  addServerCapabilities(handler, m, currentClient, list, length);
  handler.logLink().printf("CIpTelephonyState::FwdReady:(ver=%s,ssrc=%x,fmt=%s)\n", handler.version,
                           ssrc, firstName(list, length));
  m.scramble();
  if (m.length() > 0)
    handler.sendDatagram(m.data(), static_cast<int>(m.length()), handler.serverAddress(), 0);
}

// Starts the exchange through the server from idle, contact or a forwarded request. The connection
// type is noted in the peer record when a contact or request came before, and in currentClient
// from idle. After that all three states take the same steps.
int CIpTelephonyState::onFwdUserQuery(CallHost& handler) {
  if (state == CC_CONTACT_CSD || state == CC_FWD_REQUEST_CSD) {
    handler.logLink().printf("CIpTelephony_ContactCSD::onFwdUserQuery\n");
    peer.connectionType = CIpClientData::kConnectionViaServer;
  } else if (state == CC_IDLE) {
    handler.logLink().printf("CIpTelephony_Idle::onFwdUserQuery\n");
    currentClient.connectionType = CIpClientData::kConnectionViaServer;
  } else {
    return kNotTaken;
  }
  peer.repeatCount = 0;
  moveTo(*this, CC_SRV_PREP_CALL_CSD);
  FwdQuery(handler);
  setTimeout(kOneSecond);
  return 1;
}

// Moves on only after FWD_READY was sent. On any other result it returns at once, so the state
// stays as answerFwdQuery left it after a rejection.
int CIpTelephonyState::takeFwdQuery(CallHost& handler) {
  const int result = answerFwdQuery(handler);
  if (result != 1) return result;
  currentClient.connectionType = CIpClientData::kConnectionViaServer;
  peer.repeatCount = 0;
  moveTo(*this, CC_SRV_PREP_CALL_RSD);
  setTimeout(kOneSecond);
  return 0;
}

int CIpTelephonyState::onFwdQuery(CallHost& handler) {
  switch (state) {
    case CC_IDLE:
      handler.logLink().printf("CIpTelephony_Idle::onFwdQuery\n");
      return takeFwdQuery(handler);
    case CC_FWD_REQUEST_RSD:
      if (peer.valid != 0 && isBusyState(peer.callState)) {
        FwdRejectBusy(handler, nullptr);
        return kNotTaken;
      }
      [[fallthrough]];
    case CC_CONTACT_RSD:
      handler.logLink().printf("CIpTelephony_ContactRSD::onFwdQuery\n");
      return takeFwdQuery(handler);
    // As with a direct QUERY, a suspended unit answers but keeps its state. This is why
    // takeFwdQuery is not used here: it would change the state and reset repeatCount.
    case CC_SUSPEND: {
      handler.logLink().printf("CIpTelephony_Idle::onFwdQuery\n");
      const int result = answerFwdQuery(handler);
      if (result != 1) return result;
      currentClient.connectionType = CIpClientData::kConnectionViaServer;
      setTimeout(kOneSecond);
      return 0;
    }
    case CC_SRV_PREP_CALL_RSD:
      handler.logLink().printf("CIpTelephony_SrvPrepCallRSD::onFwdQuery: Send FwdReady again  \n");
      return repeatStep(handler, &CIpTelephonyState::FwdReady);
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
    case CC_RELAY_CSD:
    case CC_RELAY_RSD:
    case CC_SRV_WAIT_RTP_RSD:
      handler.logLink().printf(state == CC_RELAY_CSD   ? "CIpTelephony_RelayCSD::onFwdQuery\n"
                               : state == CC_RELAY_RSD ? "CIpTelephony_RelayRSD::onFwdQuery\n"
                               : state == CC_SRV_WAIT_RTP_RSD
                                   ? "CIpTelephony_SrvWaitRTPRSD::onFwdQuery\n"
                                   : "CCIpTelephony_AcceptState::onFwdQuery\n");
      // There is no test for the connected party as in onQuery: in these states every FWD_QUERY is
      // answered busy.
      FwdRejectBusy(handler, nullptr);
      return kNotTaken;
    // The calling states end here too, without an answer, while onQuery answers busy in four of
    // them.
    default: return kNotTaken;
  }
}

// The forwarded twin of onInQuery, with the same order of busy test, codec check and answer. The
// result 1 means FWD_READY was sent; state and timeout are left to the caller.
int CIpTelephonyState::answerFwdQuery(CallHost& handler) {
  handler.logLink().printf("CIpTelephonyState::onFwdQuery\n");
  if (peer.valid != 0 && isBusyState(peer.callState)) {
    FwdRejectBusy(handler, nullptr);
    return kNotTaken;
  }
  if (CheckCodecsOK(handler) != 0) {
    FwdReady(handler);
    handler.logLink().printf("CIpTelephonyState::onFwdQuery:send FwdReady (%.*s@%.*s)\n",
                             CIpClientData::kNameSize, currentClient.name, CIpClientData::kNameSize,
                             currentClient.group);
    return 1;
  }
  rejectIncompatible(handler, true, true);
  handler.logLink().printf("CIpTelephonyState::onFwdQuery:send reject\n");
  return kNotTaken;
}

int CIpTelephonyState::onFwdReady(CallHost& handler) {
  if (state == CC_SRV_PREP_CALL_CSD) {
    handler.logLink().printf("CIpTelephony_SrvPrepCallCSD::onFwdReady\n");
    if (CheckCodecsOK(handler) == 0) return rejectIncompatible(handler, true, false);
    peer.repeatCount = 0;
    // The state moves before FWDCALL runs, whereas onReady sends CALL first and moves afterwards.
    moveTo(*this, CC_SRV_EXPECT_USER_CSD);
    lastAlertTime = static_cast<uint32_t>(secondsSinceStart());
    handler.logLink().printf("CIpTelephony_SrvPrepCallCSD::send FwdCall (%.*s)\n",
                             CIpClientData::kNameSize, peer.name);
    FWDCALL(handler);
    setTimeout(kOneSecond);
    return 0;
  }
  // This repeat does not go through repeatStep: repeatCount stays as it is and lastAlertTime is
  // renewed.
  if (state == CC_SRV_EXPECT_USER_CSD) {
    handler.logLink().printf("CIpTelephony_SrvExpectUserCSD::send FwdCall (%.*s)\n",
                             CIpClientData::kNameSize, peer.name);
    FWDCALL(handler);
    lastAlertTime = static_cast<uint32_t>(secondsSinceStart());
    setTimeout(kOneSecond);
    return 0;
  }
  return kNotTaken;
}

// ---- CONTACT_ACCEPT

int CIpTelephonyState::onContactAccept(CallHost& handler) {
  // Two cases set a new state and call this method again to run that state's case at once:
  // CC_PUNCH_CSD and CC_RELAY_CSD lead to CC_SRV_WAIT_RTP_CSD, CC_FWD_REQUEST_CSD leads to
  // CC_CONTACT_CSD. Neither target case calls back, so the nesting ends after one step.
  const uint32_t ownSsrc = ownOf(*this).ssrc;
  switch (state) {
    case CC_ACCEPT:
    case CC_ACCEPT_CL:
    case CC_BYE:
      handler.logLink().printf("CCIpTelephony_AcceptState::onContactAccept\n");
      // When checkLateArrival() holds, the message is dropped silently; otherwise the sender is
      // told busy.
      if (checkLateArrival()) return kNotTaken;
      FwdRejectBusy(handler, nullptr);
      return kNotTaken;
    case CC_CONTACT_CSD:
      handler.logLink().printf("CIpTelephony_ContactCSD::onContactAccept\n");
      peer.connectionType = CIpClientData::kConnectionDirect;
      // onUserQuery sends QUERY and moves to CC_PREP_CALL_CSD. Its result of 1 is not passed on.
      onUserQuery(handler);
      return 0;
    case CC_PUNCH_CSD:
    case CC_RELAY_CSD: {
      // Read before moveTo changes the state, because the log line below still has to tell the two
      // cases apart.
      const bool punched = state == CC_PUNCH_CSD;
      peer.valid = 0;
      takeClient();
      peer.valid = 1;
      // Set after takeClient(), so the record holds the own ssrc whatever the client data brought.
      // The contact requests that follow are sent with it.
      peer.ssrc = ownSsrc;
      handler.logLink().printf(punched ? "CIpTelephony_PunchCSD::SUCCESS (ip=%x,port=%d)\n"
                                       : "CIpTelephony_RelayPunchCSD::SUCCESS (ip=%x,port=%d)\n",
                               peer.publicIp, peer.publicPort);
      // The contact now leads to the peer's own address, so the call no longer counts as relayed.
      peer.relayed = 0;
      peer.repeatCount = 0;
      moveTo(*this, CC_SRV_WAIT_RTP_CSD);
      setTimeout(kOneSecond);
      // Sends the contact requests and the start of the connection now instead of waiting for
      // another CONTACT_ACCEPT.
      onContactAccept(handler);
      return kNotTaken;
    }
    case CC_WAIT_RTP_CSD:
      peer.ssrc = ownSsrc;
      handler.logLink().printf("CIpTelephony_WaitRtpCSD::start connection (ip=%x,port=%d)\n",
                               peer.publicIp, peer.publicPort);
      makeHostStartConnect(handler, peer.publicIp, peer.publicPort, 1);
      setTimeout(kOneSecond);
      return kNotTaken;
    case CC_SRV_WAIT_RTP_CSD:
      peer.ssrc = ownSsrc;
      if (peer.valid != 0)
        handler.logLink().printf("CIpTelephony_SrvWaitRTPCSD::SUCCESS (ip=%x,port=%d)\n",
                                 peer.publicIp, peer.publicPort);
      makeContactRequest(handler, peer.ssrc, peer.requestId, peer.publicIp, peer.publicPort);
      // The same public address is tried with the peer's local port number as well, in addition to
      // the public port used above.
      makeContactRequest(handler, peer.ssrc, peer.requestId, peer.publicIp, peer.localPort);
      makeHostStartConnect(handler, peer.publicIp, peer.publicPort, 1);
      setTimeout(kOneSecond);
      return 0;
    case CC_FWD_REQUEST_CSD:
      // The client data is taken first because the QUERY sent by the nested call goes to the
      // address in the peer record.
      takeClient();
      peer.ssrc = ownSsrc;
      handler.logLink().printf("CIpTelephony_FwdRequestCSD::onContactAccept\n");
      peer.connectionType = CIpClientData::kConnectionDirect;
      moveTo(*this, CC_CONTACT_CSD);
      onContactAccept(handler);
      return 0;
    default: return kNotTaken;
  }
}

// ---- measurements

void CIpTelephonyState::resetMeasurement() {
  measure.rate = 0;
  measure.previousRate = 0;
  measure.rateMean = 0;
  // The count starts at 1, not 0, and estimateChannel adds one more for its divisor, so the first
  // pair after a reset is divided by 2.
  measure.measureCount = 1;
  std::fill(std::begin(measure.rateHistogram), std::end(measure.rateHistogram), 0u);
  peer.repeatCount = 0;
}

// The unsigned subtraction cancels a wrap between the two times: sent at 4294967290 and received
// at 10 gives 16 microseconds.
uint32_t CIpTelephonyState::roundTripMicros(uint32_t nowSeconds, uint32_t nowMicros,
                                            uint32_t sentSeconds, uint32_t sentMicros) {
  return micros32(nowSeconds, nowMicros) - micros32(sentSeconds, sentMicros);
}

// Sends the peer's time fields back unchanged. The peer can then subtract them from its own clock,
// so the two clocks need not agree. A datagram without both fields gets no answer.
int CIpTelephonyState::onRoundTrip(CallHost& handler) {
  if (!isConnected(state)) return kNotTaken;
  CIpRvcpMessage in;
  in.load(received.receiveBuffer, std::min(received.receiveLength, kBufferSize));
  uint32_t seconds = 0, micros = 0;
  if (!in.getUlong(rvcp::kTagS1, &seconds) || !in.getUlong(rvcp::kTagM1, &micros)) return kNotTaken;
  handler.logLink().printf("* CIpTelephony_AcceptState::Reflecting Roundtrip = %lu us\n",
                           static_cast<unsigned long>(micros32(seconds, micros)));
  CIpRvcpMessage out;
  out.init(rvcp::kRoundTripReflect, ownOf(*this).ssrc, true);
  addUlong(out, rvcp::kTagS1, seconds);
  addUlong(out, rvcp::kTagM1, micros);
  out.scramble();
  handler.sendDatagramFrom(out.data(), static_cast<int>(out.length()), peer.publicIp,
                           peer.publicPort, ownPort);
  return 0;
}

// The returned fields hold the send time, so the round trip is the present time minus those
// fields. The send time kept in measure is only logged for comparison. Nothing is stored.
int CIpTelephonyState::onRoundTripReflect(CallHost& handler) {
  if (!isConnected(state)) return kNotTaken;
  CIpRvcpMessage in;
  in.load(received.receiveBuffer, std::min(received.receiveLength, kBufferSize));
  uint32_t seconds = 0, micros = 0;
  if (!in.getUlong(rvcp::kTagS1, &seconds) || !in.getUlong(rvcp::kTagM1, &micros)) return 0;
  uint32_t nowSeconds = 0, nowMicros = 0;
  wallClock(nowSeconds, nowMicros);
  handler.logLink().printf(
      "++ CIpTelephony_AcceptState::Rcv Roundtrip time-send=%lu, time-recv=%lu\n",
      static_cast<unsigned long>(micros32(measure.roundTripSentSec, measure.roundTripSentUsec)),
      static_cast<unsigned long>(micros32(seconds, micros)));
  handler.logLink().printf(
      "++ CIpTelephony_AcceptState::Rcv Roundtrip = %lu us\n",
      static_cast<unsigned long>(roundTripMicros(nowSeconds, nowMicros, seconds, micros)));
  return 0;
}

// Collects a packet pair over two calls, with measureStep telling which packet is expected. The
// first packet's times stay in measure until the second arrives, and then estimateChannel turns
// both into a rate.
int CIpTelephonyState::onMeasureChannel(CallHost& handler) {
  if (!isConnected(state)) return kNotTaken;
  uint32_t nowSeconds = 0, nowMicros = 0;
  // The clock is read before the datagram is parsed, so that parsing time does not enter the
  // arrival time.
  wallClock(nowSeconds, nowMicros);
  CIpRvcpMessage in;
  in.load(received.receiveBuffer, std::min(received.receiveLength, kBufferSize));
  int32_t seconds = 0, micros = 0;
  if (measure.measureStep == 0) {
    measure.sendSec1 = measure.sendUsec1 = measure.sendSec2 = measure.sendUsec2 = 0;
    measure.receiveSec1 = nowSeconds;
    measure.receiveUsec1 = nowMicros;
    if (in.hasField(rvcp::kTagP1) && in.getInt(rvcp::kTagS1, &seconds) &&
        in.getInt(rvcp::kTagM1, &micros)) {
      measure.sendSec1 = static_cast<uint32_t>(seconds);
      measure.sendUsec1 = static_cast<uint32_t>(micros);
      handler.logLink().printf(
          "CIpTelephony_AcceptState::Recv: 1. packet: time-send=%lu\n",
          static_cast<unsigned long>(micros32(measure.sendSec1, measure.sendUsec1)));
      // Reached only when the marker and both time fields are present. Otherwise the step stays 0
      // and the next datagram overwrites the arrival time stored above.
      measure.measureStep = 1;
    }
    return 0;
  }
  measure.receiveSec2 = nowSeconds;
  measure.receiveUsec2 = nowMicros;
  // Without the second packet's marker and times the step stays 1: the first packet's data is kept
  // and the next datagram is tried as the second.
  if (!in.hasField(rvcp::kTagP2) || !in.getInt(rvcp::kTagS2, &seconds) ||
      !in.getInt(rvcp::kTagM2, &micros))
    return 0;
  measure.sendSec2 = static_cast<uint32_t>(seconds);
  measure.sendUsec2 = static_cast<uint32_t>(micros);
  handler.logLink().printf(
      "CIpTelephony_AcceptState::Recv: 2. packet: time-send=%lu\n",
      static_cast<unsigned long>(micros32(measure.sendSec2, measure.sendUsec2)));
  estimateChannel(handler);
  return 0;
}

// Compares the spacing of two packets at arrival with their spacing at departure; the growth is
// taken as the time the channel needed for one packet. Each difference uses one side's clock only,
// so an offset between the clocks cancels out.
void CIpTelephonyState::estimateChannel(CallHost& handler) {
  const int32_t sendDiff =
      timeDiff(measure.sendSec1, measure.sendUsec1, measure.sendSec2, measure.sendUsec2);
  const int32_t recvDiff = timeDiff(measure.receiveSec1, measure.receiveUsec1, measure.receiveSec2,
                                    measure.receiveUsec2);
  handler.logLink().printf(
      "CIpTelephony_AcceptState::1. packet: time-read=%lu\n",
      static_cast<unsigned long>(micros32(measure.receiveSec1, measure.receiveUsec1)));
  handler.logLink().printf(
      "CIpTelephony_AcceptState::2. packet: time-read=%lu\n",
      static_cast<unsigned long>(micros32(measure.receiveSec2, measure.receiveUsec2)));
  handler.logLink().printf("CIpTelephony_AcceptState::send-time-diff=%lu\n",
                           static_cast<unsigned long>(static_cast<uint32_t>(sendDiff)));
  handler.logLink().printf("CIpTelephony_AcceptState::recv-time-diff=%lu\n",
                           static_cast<unsigned long>(static_cast<uint32_t>(recvDiff)));
  handler.logLink().printf("CIpTelephony_AcceptState::length off paket=%d\n",
                           static_cast<int>(received.receiveLength));
  // A pair that arrived closer together than it left counts its whole receive spacing.
  measure.dispersion = recvDiff >= sendDiff
                           ? static_cast<uint32_t>(static_cast<int64_t>(recvDiff) - sendDiff)
                           : static_cast<uint32_t>(recvDiff);
  // Bits per microsecond equal Mbit/s. Spacings of 100 sent and 300 received give a dispersion of
  // 200; a payload of 972 bytes counts as 1000, which is 8000 bits, so the rate is 40.
  measure.rate = measure.dispersion == 0
                     ? kSameSpacingRate
                     : static_cast<float>((received.receiveLength + kIpUdpHeaderBytes) * 8) /
                           static_cast<float>(measure.dispersion);
  handler.logLink().printf(
      "CIpTelephony_AcceptState::onDecInfo: measure channel: now=%f,  previous=%f\n",
      static_cast<double>(measure.rate), static_cast<double>(measure.previousRate));
  handler.logLink().printf(
      "                                                   diff=%lu us, previous=%lu\n",
      static_cast<unsigned long>(measure.dispersion),
      static_cast<unsigned long>(measure.previousDispersion));
  const uint32_t band = rateBand(measure.rate);
  // Counted before the averages, so the present estimate is already part of them.
  measure.rateHistogram[band] += 1;
  // Each band enters with its middle, in units of 10 Mbit/s. For a first pair after a reset with a
  // rate of 40, band 4 holds 1 and n is 2, so the mean is 1 / 2 * 4.5 = 2.25.
  const float n = static_cast<float>(measure.measureCount + 1);
  float mean = 0;
  for (int j = 0; j < kHistogramBands; ++j)
    mean += static_cast<float>(measure.rateHistogram[j]) / n * (static_cast<float>(j) + 0.5f);
  measure.rateMean = mean;
  // The present and the previous rate, each weighted by its band's count over n, so a rate in a
  // rarely hit band adds little. In the same example this is 4 * 1 / 2 = 2, and the previous rate
  // of 0 adds nothing.
  measure.rateLast = measure.rate / 10 * static_cast<float>(measure.rateHistogram[band]) / n +
                     measure.previousRate / 10 *
                         static_cast<float>(measure.rateHistogram[rateBand(measure.previousRate)]) /
                         n;
  handler.logLink().printf(
      "CIpTelephony_AcceptState::onDecInfo: median measure : last=%f, overall=%f\n",
      static_cast<double>(measure.rateLast), static_cast<double>(measure.rateMean));
  handler.logLink().printf("CIpTelephony_AcceptState::onDecInfo: median cnt=%lu\n",
                           static_cast<unsigned long>(measure.measureCount));
  // The previous values are replaced only now, after the log lines and rateLast have used the old
  // ones.
  measure.previousDispersion = measure.dispersion;
  measure.previousRate = measure.rate;
  measure.measureCount += 1;
  // measureCount now equals n, so the stored value is the weighted sum without the division, 2.25
  // * 2 = 4.5 in the example, while the log line above shows the divided one.
  measure.rateMean *= static_cast<float>(measure.measureCount);
  // Makes the next datagram count as the first packet of a new pair.
  measure.measureStep = 0;
}
