/*
 * Asks the directory server where an IPv4 address is and hands the answer to the host as one
 * binary block. onLocation has two roles, chosen by state: in IDLE it stores the address and sends
 * the request, in LOCATION_STATE it closes the request and notifies. A reply runs from
 * ProcessMessage through onLocationReply, which fills the text fields, back into onLocation and on
 * to notifyLocation. onTimedout sends a pending request again from requestedAddress.
 */
#include "app/telephony/directory/CIpServComm_LocationClient.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/directory/DirectoryHost.h"

namespace {

// Reads a text field into a fixed field: at most the field less one byte, NUL-ended.
template <size_t N>
bool readText(CIpRvcpMessage& message, uint16_t tag, char (&field)[N]) {
  uint32_t length = 0;
  std::memset(field, 0, N);
  if (!message.getField(tag, field, &length, N - 1)) return false;
  // The index is capped at N - 1 in case the reported length exceeds the room given: a length of
  // 20 for a 16-byte field puts the NUL at index 15.
  field[length < N - 1 ? length : N - 1] = '\0';
  return true;
}

}  // namespace

CIpServComm_LocationClient::CIpServComm_LocationClient(DirectoryHost* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc) {}

int CIpServComm_LocationClient::sendRequest(DirectoryHost* handler) {
  CIpRvcpMessage message;
  message.init(kLocation, directory.directorySsrc, true);
  message.setTag(rvcp::kTagIP);
  message.addUlong(requestedAddress);
  processLogLink().printf("CIpServComm_LocationClient(%x)::onLocation: %s", logId(),
                          ipText(requestedAddress));
  return sendToServer(handler, message);
}

int CIpServComm_LocationClient::onLocation(DirectoryHost* handler, uint32_t address) {
  if (state == IDLE) {
    // sendRequest reads the address from this member and not from a parameter, so it is stored
    // before the call; a resend after a timeout then asks for the same address.
    requestedAddress = address;
    state = LOCATION_STATE;
    maxRepeats = kDefaultMaxRepeats;
    wait = repeatWait();
    sendRequest(handler);
    return 0;
  }
  if (state != LOCATION_STATE) return -1;
  // The request is closed before the host is told, so a host that calls onLocation from within the
  // notification starts a new request instead of entering the reply path.
  state = IDLE;
  wait = kNoWait;
  repeat = 0;
  // An answer for another address also ends the request, but without a notification; the result is
  // 0 all the same.
  if (address == requestedAddress) notifyLocation(handler);
  return 0;
}

// std::from_chars takes neither leading blanks nor a plus sign, so both are skipped by hand. It
// stops at the first character that does not fit: " +48.5N" gives 48.5. A number out of range
// gives 0.0, like a text without a number. text must not be null.
double CIpServComm_LocationClient::parseDegrees(const char* text) {
  const char* begin = text;
  const char* end = text + strnlen(text, 64);
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  if (begin < end && *begin == '+') ++begin;
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(begin, end, value);
  return r.ec == std::errc() ? value : 0.0;
}

void CIpServComm_LocationClient::notifyLocation(DirectoryHost* handler) {
  const double lat = parseDegrees(latitude);
  const double lon = parseDegrees(longitude);
  std::vector<uint8_t> block;
  auto put = [&block](const void* value, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    block.insert(block.end(), bytes, bytes + size);
  };
  // Values are appended as raw bytes in the machine's order, without padding: the address, two
  // doubles, the city and its NUL. The city "Paris" gives 4 + 8 + 8 + 5 + 1 = 26 bytes.
  put(&requestedAddress, sizeof requestedAddress);
  put(&lat, sizeof lat);
  put(&lon, sizeof lon);
  put(city, strnlen(city, sizeof city));
  block.push_back(0);
  processLogLink().printf("CIpServComm_LocationClient(%x): %s at %s, %s (%.100s, %.100s)", logId(),
                          ipText(requestedAddress), latitude, longitude, city, country);
  handler->notify(kNotifyLocation, block.data(), static_cast<int32_t>(block.size()), 0, 0);
}

int CIpServComm_LocationClient::ProcessMessage(DirectoryHost* handler, const uint8_t* data,
                                               int length) {
  CIpRvcpMessage message;
  if (!loadReply(message, data, length)) return -1;
  processLogLink().printf("--- Server Message, Location (%u) ---", static_cast<unsigned>(length));
  checkSsrc(message);
  if (message.type() != kLocationError && message.type() != kLocationReply) {
    logUnknown("CIpServComm_LocationClient", message);
    state = IDLE;
    return 1;
  }
  if (state != LOCATION_STATE) {
    // A late answer: the request it belongs to is over, and it starts no new one.
    processLogLink().printf("CIpServComm_LocationClient(%x): reply %d while no request waits",
                            logId(), message.type());
    return 1;
  }
  if (message.type() == kLocationError) {
    processLogLink().printf("ERROR");
    // The error names the address asked for at the end of its text: all of it is told.
    if (reportServerError(handler, message, "Server message corrupted: no code",
                          "Server message corrupted: no message", true) < 0)
      return -1;
    state = IDLE;
    return 1;
  }
  return onLocationReply(handler, message);
}

int CIpServComm_LocationClient::onLocationReply(DirectoryHost* handler, CIpRvcpMessage& message) {
  uint32_t address = 0;
  // All texts are emptied first, so nothing of an earlier answer survives when a field is missing.
  // Each early return below skips onLocation, the call that closes the request.
  latitude[0] = longitude[0] = city[0] = country[0] = countryAbbreviation[0] = region[0] = '\0';
  if (!message.getUlong(rvcp::kTagIP, &address))
    return reportError("Server message corrupted: no ip");
  if (!readText(message, rvcp::tag('L', 'T'), latitude))
    return reportError("Server message corrupted: no latitude");
  if (!readText(message, rvcp::tag('L', 'G'), longitude))
    return reportError("Server message corrupted: no longitude");
  if (!readText(message, rvcp::tag('C', 'O'), country))
    return reportError("Server message corrupted: no country");
  if (!readText(message, rvcp::tag('C', 'A'), countryAbbreviation))
    return reportError("Server message corrupted: no c_abbr");
  if (!readText(message, rvcp::tag('R', 'G'), region))
    return reportError("Server message corrupted: no region");
  if (!readText(message, rvcp::kTagCT, city))
    return reportError("Server message corrupted: no city");
  // ProcessMessage lets a reply through in LOCATION_STATE alone, so this call takes the reply
  // path. Address 0 skips it: no notification, and the request stays open.
  if (address != 0) onLocation(handler, address);
  return 1;
}

void CIpServComm_LocationClient::onTimedout(DirectoryHost* handler) {
  ++repeat;
  if (state == LOCATION_STATE && repeat <= maxRepeats) {
    repeat = 0;
    wait = kResendWait;
    maxRepeats = kDefaultMaxRepeats;
    sendRequest(handler);
    return;
  }
  state = IDLE;
  wait = kNoWait;
  repeat = 0;
}

// An answer still under way after this meets IDLE in ProcessMessage and is dropped with a log
// line.
void CIpServComm_LocationClient::reset() { state = IDLE; }
