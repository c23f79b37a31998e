/*
 * Keeps the state the directory clients share and does their common work on the handler's
 * directory data, to which each client holds a reference, so the handler must outlive it. Outgoing
 * messages take their fields from addText and addDigest and pass last through sendToServer, while
 * replies pass through loadReply before a field is read. Peers leave in two forms: buildPeerList
 * writes text in portions, moving cursor along the active list, and peerReport makes a byte block
 * for the host. A name field of full length has no NUL, so fields are read with bounded calls.
 */
#include "app/telephony/directory/CIpServComm_Client.h"

#include <arpa/inet.h>
#include <cstring>
#include <string>

#include "app/common/PublicGroup.h"
#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/directory/DirectoryHost.h"
#include "app/telephony/directory/HardwareId.h"
#include "app/telephony/directory/PasswordDigest.h"

namespace {

// The most MS text taken from an error reply.
constexpr uint32_t kMaxErrorText = 1400;

// Compares at most 32 characters and stops at a NUL, so a full field without a NUL is never read
// past its end.
bool sameName(const char* a, const char* b) {
  return std::strncmp(a, b, CIpClientData::kNameSize) == 0;
}

// True when text begins with prefix (prefix of at most one field).
bool beginsWith(const char* text, const char* prefix) {
  // An empty prefix matches every text, and "pub" matches "public"; callers that need whole names
  // use sameName instead.
  return std::strncmp(text, prefix, strnlen(prefix, CIpClientData::kNameSize)) == 0;
}

// The result is 32 for a full field, which has no NUL to stop at.
int fieldLength(const char* field) {
  return static_cast<int>(strnlen(field, CIpClientData::kNameSize));
}

// Keeps at most the 32 characters of a name field (a full-length text has no NUL; it
// is sent as 32 bytes).
void keepField(char* field, const char* text) {
  // Clearing first leaves zeros behind a short text, which the whole-field memcmp in
  // removeIdentity depends on. A null text leaves the field empty. The text must not lie in the
  // field itself, as it would be wiped before the copy.
  std::memset(field, 0, CIpClientData::kNameSize);
  if (text != nullptr) std::memcpy(field, text, strnlen(text, CIpClientData::kNameSize));
}

// Unlike the field itself, the block always gets a NUL, so an entry takes 1 to 33 bytes and a
// reader can find its end.
void appendField(std::vector<uint8_t>& block, const char* field) {
  const int n = fieldLength(field);
  block.insert(block.end(), field, field + n);
  block.push_back(0);
}

}  // namespace

CIpServComm_Client::CIpServComm_Client(DirectoryHost* handler, uint32_t ssrc)
    : handlerData(handler), directory(handler->directoryData()) {
  // Set before the own identity is touched, because own.ssrc is copied from it below.
  directory.directorySsrc = ssrc;
  CIpClientData& own = ownIdentity();  // the default own identity when there is none
  own.ssrc = directory.directorySsrc;
  // The public group is in the list from the start, so addGroup refuses a second entry of that
  // name.
  requestList.push_back(GroupRequestRecord::publicGroup());
  // With an empty peer list both positions are its end, and buildPeerList then takes nothing.
  cursor = directory.activePeerList->begin();
  startCursor = cursor;
  processLogLink().printf(
      "CIpServComm_Client(%x): name=%.32s, group=%.32s, id=%llu, status=%d, ip=%s, port=%u",
      logId(), own.name, own.group, static_cast<unsigned long long>(own.id), own.status,
      ipText(own.localIp), own.localPort);
}

// Adds the default identity on demand, so front() is valid even after removeIdentity has taken the
// last one. The reference points into the list and must not be used after that entry is erased.
CIpClientData& CIpServComm_Client::ownIdentity() {
  if (directory.identityList.empty())
    directory.identityList.push_back(CIpClientData::defaultOwnIdentity());
  return directory.identityList.front();
}

void CIpServComm_Client::replaceOwnIdentity(const CIpClientData& record) {
  if (directory.identityList.empty()) {
    directory.identityList.push_back(record);
  } else {
    directory.identityList.front() = record;
  }
}

int CIpServComm_Client::identity(DirectoryHost*, const char* name, const char* group,
                                 const char* grpPwd, uint8_t status, uint8_t publish, uint32_t ssrc,
                                 uint8_t steal) {
  // Works on a copy, so name, group or grpPwd may point into the stored identity: keepField clears
  // only the copy's fields. The addresses, ports and other values not set below carry over from
  // the old identity.
  CIpClientData own = ownIdentity();
  processLogLink().printf(
      "CIpServComm_Client(%x)::(name=%.32s, group=%.32s, status=%d,  publish=%d, steal=%d)",
      logId(), name != nullptr ? name : "", group != nullptr ? group : "", status, publish, steal);
  // A null and an empty text count the same. Group and password fall back separately, so a named
  // group without a password gets the public group's password.
  const bool noGroup = group == nullptr || group[0] == '\0';
  const bool noPassword = grpPwd == nullptr || grpPwd[0] == '\0';
  keepField(own.name, name);
  keepField(own.group, noGroup ? kPublicGroupName : group);
  keepField(own.grp_pwd, noPassword ? publicGroupPassword() : grpPwd);
  own.id = hardwareId();
  own.status = status;
  own.publish = publish;
  own.steal = steal;
  replaceOwnIdentity(own);
  // A new identity drops whatever request was pending: no wait, no repeats, state IDLE. The peer
  // lists and held contacts stay as they are.
  wait = kNoWait;
  repeat = 0;
  listIndex = 0;
  state = IDLE;
  directory.directorySsrc = ssrc;
  processLogLink().printf(
      "CIpServComm_Client(%x)::identity: name=%.32s,group=%.32s,id=%llu,status=%d,ip=%s,port=%u,"
      "publish=%d",
      logId(), own.name, own.group, static_cast<unsigned long long>(own.id), own.status,
      ipText(own.localIp), own.localPort, own.publish);
  return 1;
}

void CIpServComm_Client::setOwnNatType(uint32_t natType) { ownIdentity().natType = natType; }

void CIpServComm_Client::removeIdentity(const CIpClientData& record) {
  for (auto it = directory.identityList.begin(); it != directory.identityList.end(); ++it) {
    // All 32 name bytes are compared, those behind the NUL included, so both names have to be
    // zero-filled as keepField leaves them.
    if (it->publicIp == record.publicIp && it->publicPort == record.publicPort &&
        std::memcmp(it->name, record.name, sizeof record.name) == 0) {
      // Erasing ends the loop at once, since the iterator is no longer valid afterwards.
      directory.identityList.erase(it);
      return;
    }
  }
}

uint32_t CIpServComm_Client::serverAddress() const {
  if (directory.directoryServers.empty()) return 0;
  in_addr address{};
  // inet_pton takes only a dotted IPv4 text. A host name fails here and gives 0, the same result
  // as having no server, so callers can't tell the two apart.
  if (inet_pton(AF_INET, directory.directoryServers.front().address.c_str(), &address) != 1)
    return 0;
  // inet_pton writes network byte order; the conversion gives the host-order number that
  // sendToServer hands on.
  return ntohl(address.s_addr);
}

// The leading :: picks the free function; without it the method would call itself without end.
uint64_t CIpServComm_Client::hardwareId() { return ::hardwareId(); }

// Name and group together identify a peer, so the same name may be listed once in each of several
// groups. A duplicate leaves the existing entry unchanged.
int CIpServComm_Client::addPeer(const CIpClientData& record) {
  for (const CIpClientData& peer : *directory.activePeerList) {
    if (sameName(peer.name, record.name) && sameName(peer.group, record.group)) return -1;
  }
  directory.activePeerList->push_back(record);
  return 0;
}

int CIpServComm_Client::addGroup(const GroupRequestRecord& record) {
  // Whole names: a group whose name begins another's ("pub", "public") is a group of
  // its own.
  for (const GroupRequestRecord& entry : requestList) {
    if (sameName(entry.name, record.name)) return -1;
  }
  requestList.push_back(record);
  processLogLink().printf("CommClient: Fill to list %.32s", record.name);
  return 0;
}

// Updates the matching buddy and holds the record as a contact. The record itself may change, as
// it can take over the buddy's group password. The result is 0 whether or not anything was added.
int CIpServComm_Client::saveContact(CIpClientData& record) {
  for (CIpClientData& buddy : directory.buddyList) {
    // The name must match whole, but the buddy's group need only begin the record's: a buddy in
    // "pub" matches a record in "public", and one without a group matches any.
    if (sameName(buddy.name, record.name) && beginsWith(record.group, buddy.group)) {
      // The stored password has to be saved into the record first, because the next line
      // overwrites the whole buddy entry.
      std::memcpy(record.grp_pwd, buddy.grp_pwd, sizeof record.grp_pwd);
      buddy = record;
      break;
    }
  }
  for (const CIpClientData& contact : contactRecords) {
    // Contacts are told apart by public address and port, not by name. One already held keeps its
    // place and contents; a new one goes to the front, where the connect client reads it.
    if (contact.publicIp == record.publicIp && contact.publicPort == record.publicPort) return 0;
  }
  contactRecords.push_front(record);
  return 0;
}

void CIpServComm_Client::removePeer(const char* name, const char* group) {
  CIpClientDataList& peers = *directory.activePeerList;
  for (auto it = peers.begin(); it != peers.end(); ++it) {
    if (sameName(it->name, name) && sameName(it->group, group)) {
      // Both positions are moved off the entry before it is erased, since an iterator to an erased
      // entry can't be used. A list text being built in portions then continues with the peer
      // behind it.
      if (cursor == it) ++cursor;
      if (startCursor == it) ++startCursor;
      peers.erase(it);
      break;
    }
  }
  processLogLink().printf("Removing name %.32s (%d)", name, static_cast<int>(peers.size()));
}

// Removes at most one peer a call, the first whose group begins with the given text. As in
// removePeer, the positions step past it first, and the log line is written while the entry still
// exists.
void CIpServComm_Client::removeGroupPeer(const char* group) {
  CIpClientDataList& peers = *directory.activePeerList;
  for (auto it = peers.begin(); it != peers.end(); ++it) {
    if (beginsWith(it->group, group)) {
      processLogLink().printf("Removing name %.32s for group %.32s", it->name, it->group);
      if (cursor == it) ++cursor;
      if (startCursor == it) ++startCursor;
      peers.erase(it);
      return;
    }
  }
}

const char* CIpServComm_Client::nextListName(int& position, int& length) const {
  // Steps over one character before reading: the text's first character on the first call, the
  // separator that ended the last name on later ones. With "~AB&C" and position 0, the first call
  // gives "AB" and leaves position at 3, and the second gives "C" and leaves it at 5.
  ++position;
  length = 0;
  if (position < 0 || position >= kListTextSize) {
    // Parks position at the buffer's size, so it can't grow further however often the method is
    // called.
    position = kListTextSize;
    return nullptr;
  }
  const int start = position;
  while (position < kListTextSize) {
    const char c = listText[position];
    if (c == '&' || c == '#' || c == '\0') break;
    ++position;
  }
  length = position - start;
  return length > 0 ? listText + start : nullptr;
}

// Zeroes the whole buffer and not just its start, then writes the two characters that begin a list
// text. buildPeerList finds its starting point by the NUL behind them.
void CIpServComm_Client::startPeerList() {
  std::memset(listText, 0, sizeof listText);
  std::memset(statusBytes, 0, sizeof statusBytes);
  listIndex = 0;
  listText[0] = '~';
  listText[1] = '*';
  listTextLength = 2;
}

// A group is written once before its run of peers. After startPeerList, peers a and b of group g
// and c of group h give "~*+g|D1,a,b+h|D2,c", where D1 and D2 are the password digests. Only the
// previous peer's group is compared, so a group whose peers aren't adjacent is written again.
int CIpServComm_Client::buildPeerList(char* buffer, int limit) {
  startCursor = cursor;
  int length = static_cast<int>(strnlen(buffer, kListTextSize));
  std::string group;  // of the previous piece
  bool first = true;
  CIpClientDataList& peers = *directory.activePeerList;
  // Peers without a group are never sent: they are passed over and not counted.
  auto skipUngrouped = [&] {
    while (cursor != peers.end() && cursor->group[0] == '\0') ++cursor;
  };
  skipUngrouped();
  for (int taken = 0; cursor != peers.end() && taken < limit; ++taken) {
    const CIpClientData& peer = *cursor;
    const std::string peerGroup(peer.group, fieldLength(peer.group));
    std::string piece;
    bool dropComma = false;
    if (first || peerGroup != group) {
      // Each name ends in a comma. The next group's plus sign takes the place of the last one, so
      // the piece is written one byte further back.
      dropComma = length > 0 && buffer[length - 1] == ',';
      const std::string password(peer.grp_pwd, fieldLength(peer.grp_pwd));
      piece = "+" + peerGroup + "|" + digestText(password.c_str(), directory.directorySsrc) + ",";
    }
    piece.append(peer.name, fieldLength(peer.name));
    piece += ',';
    const int base = dropComma ? length - 1 : length;
    // A piece goes in whole or not at all. When it doesn't fit, cursor stays on that peer, which
    // begins the next text with its group written anew. The limit of 1399 leaves the last byte for
    // the NUL.
    if (base + static_cast<int>(piece.size()) > kMaxPeerListText) break;
    std::memcpy(buffer + base, piece.data(), piece.size());
    length = base + static_cast<int>(piece.size());
    buffer[length] = '\0';
    group = peerGroup;
    first = false;
    ++cursor;
    skipUngrouped();
  }
  // Removes the comma behind the last name, whether the loop ended at the limit, at a full text or
  // at the end of the list.
  if (length > 0 && buffer[length - 1] == ',') buffer[--length] = '\0';
  listTextLength = static_cast<uint32_t>(length);
  return length;
}

std::vector<uint8_t> CIpServComm_Client::peerReport(bool perEntryLines) {
  std::vector<uint8_t> block;
  // An entry takes at most 67 bytes: 32 for the name, 32 for the group, a NUL behind each and one
  // status byte.
  block.reserve(directory.activePeerList->size() * 67 + 16);
  const CIpClientData& own = ownIdentity();
  std::string line;
  int index = 0;
  for (CIpClientData& peer : *directory.activePeerList) {
    // Counted before the own entry is skipped, so the logged numbers are places in the full list
    // and may have a gap.
    ++index;
    // The name alone decides, so a peer of the own name in another group is left out as well.
    if (sameName(peer.name, own.name)) continue;
    const bool noGroup = peer.group[0] == '\0';
    // This changes the entry in the active list itself and not only the report, so the status
    // stays after the call.
    if (noGroup) peer.status = CIpClientData::kStatusNoGroup;
    appendField(block, peer.name);
    appendField(block, noGroup ? "" : peer.group);
    block.push_back(peer.status);
    char piece[160];
    if (perEntryLines) {
      if (noGroup) {
        processLogLink().printf("CIpServComm_Client(%x)::%.32s (nogrp): %d ", logId(), peer.name,
                                peer.status);
      } else {
        processLogLink().printf(
            "CIpServComm_Client(%x)::%d. Registered: %.32s @ %.32s with "
            "status %d",
            logId(), index, peer.name, peer.group, peer.status);
      }
    } else if (noGroup) {
      std::snprintf(piece, sizeof piece, "(%d %.32s@(nogrp)-%d),", index, peer.name, peer.status);
      line += piece;
    } else {
      std::snprintf(piece, sizeof piece, "(%d %.32s@%.32s-%d),", index, peer.name, peer.group,
                    peer.status);
      line += piece;
    }
  }
  if (!perEntryLines) {
    processLogLink().printf("CIpServComm_Client(%x)::%s", logId(), line.c_str());
  }
  return block;
}

// The block lives only until this method returns, so the pointer in the note is good just for the
// duration of notifyHost.
void CIpServComm_Client::notifyPeerList(DirectoryHost* handler) {
  const std::vector<uint8_t> block = peerReport(false);
  HostNotification note;
  note.number = directory.browseList.empty() ? kNotifyPeerStatus : kNotifyClientList;
  note.data = block.data();
  note.length = static_cast<int32_t>(block.size());
  handler->notifyHost(note);
}

void CIpServComm_Client::notifyPartialList(DirectoryHost* handler) {
  // Built before the browse list is checked, so the peers are logged and ungrouped ones get their
  // status even when the host is told nothing.
  const std::vector<uint8_t> block = peerReport(true);
  if (directory.browseList.empty()) return;
  HostNotification note;
  note.number = kNotifyPartialList;
  note.data = block.data();
  note.length = static_cast<int32_t>(block.size());
  handler->notifyHost(note);
}

void CIpServComm_Client::notifyEmptyList(DirectoryHost* handler) {
  processLogLink().printf("CIpServComm_Client(%x): No list, sending empty list to user", logId());
  HostNotification note;
  note.number = browseMode != 0 ? kNotifyClientList : kNotifyPeerStatus;
  handler->notifyHost(note);
}

int CIpServComm_Client::reportError(const char* text) {
  processLogLink().printf("Error: %s", text);
  return -1;
}

const char* CIpServComm_Client::resultCodeName(uint32_t code) {
  switch (code) {
    case RESULT_CODE_OK: return "RESULT_CODE_OK";
    case RESULT_CODE_BAD_GROUP: return "RESULT_CODE_BAD_GROUP";
    case RESULT_CODE_BAD_PASS: return "RESULT_CODE_BAD_PASS";
    case RESULT_CODE_SESSION_EXPIRED: return "RESULT_CODE_SESSION_EXPIRED";
    case RESULT_CODE_NOT_FOUND: return "RESULT_CODE_NOT_FOUND";
    default: return "RESULT_CODE_Unknown";
  }
}

int CIpServComm_Client::addText(CIpRvcpMessage& message, uint16_t tag, const char* text,
                                int maximum) {
  char field[rvcp::kMaxDatagram];
  if (maximum > static_cast<int>(sizeof field)) maximum = sizeof field;
  const int n = static_cast<int>(strnlen(text != nullptr ? text : "", maximum));
  if (n > 0) std::memcpy(field, text, n);
  int length = n;
  // The NUL is added only where it fits within maximum: with a maximum of 32, five characters give
  // 6 bytes, while 32 characters give 32 bytes and no NUL.
  if (n < maximum) field[length++] = '\0';
  message.setTag(tag);
  return message.addField(field, static_cast<uint16_t>(length));
}

// The password goes in before the SSRC, and both sides must keep that order and use the same SSRC
// for their digests to agree. A null password counts as an empty one.
std::string CIpServComm_Client::digestText(const char* password, uint32_t ssrc) {
  PasswordDigest digest;
  digest.init(0);
  digest.addText(password != nullptr ? password : "");
  digest.addU32(ssrc);
  return digest.render();
}

int CIpServComm_Client::addDigest(CIpRvcpMessage& message, uint16_t tag, const char* password,
                                  size_t size) const {
  // digestText reads up to a NUL, which a full password field lacks; the bounded copy supplies
  // one.
  const std::string clear(password != nullptr ? password : "",
                          password != nullptr ? strnlen(password, size) : 0);
  const std::string text = digestText(clear.c_str(), directory.directorySsrc);
  message.setTag(tag);
  return message.addField(text.c_str(), PasswordDigest::kTextLength + 1);
}

int CIpServComm_Client::sendToServer(DirectoryHost* handler, CIpRvcpMessage& message) {
  // Scrambling changes the message in place, so it comes after the last field and once per
  // message. A length of 0 afterwards marks a message that can't be sent.
  message.scramble();
  if (message.length() == 0) return -1;
  return handler->sendDatagram(message.data(), static_cast<int>(message.length()), serverAddress(),
                               0);
}

bool CIpServComm_Client::loadReply(CIpRvcpMessage& message, const uint8_t* data, int length) {
  // Lengths of zero or less are refused before the cast, which would turn a negative one into a
  // huge size.
  if (data == nullptr || length <= 0 || !message.load(data, static_cast<size_t>(length))) {
    processLogLink().printf("Fatal error: Parsing failed");
    return false;
  }
  return true;
}

void CIpServComm_Client::checkSsrc(const CIpRvcpMessage& message) const {
  if (message.ssrc() != directory.directorySsrc)
    processLogLink().printf("Client: SSRC not valid: %x!=%x", message.ssrc(),
                            directory.directorySsrc);
}

int CIpServComm_Client::reportServerError(DirectoryHost* handler, CIpRvcpMessage& message,
                                          const char* noCodeText, const char* noMessageText,
                                          bool wholeText) {
  uint16_t code = 0;
  if (!message.getU16(rvcp::kTagRC, &code)) return reportError(noCodeText);
  // Four bytes for the code, the text behind them and one spare zero byte that ends a text of full
  // length.
  uint8_t block[4 + kMaxErrorText + 1] = {};
  uint32_t textLength = 0;
  if (!message.getField(rvcp::kTagMS, block + 4, &textLength, kMaxErrorText)) {
    return reportError(noMessageText);
  }
  if (textLength > kMaxErrorText) textLength = kMaxErrorText;
  // The 16-bit code is widened so that it fills the four bytes, in the machine's own byte order.
  const uint32_t value = code;
  std::memcpy(block, &value, sizeof value);
  HostNotification note;
  note.number = kNotifyServerError;
  note.data = block;
  // The block handed over is as long as the text field alone, or holds the whole text
  // and a NUL behind it (the block's zeros when the field has none).
  note.length = static_cast<int32_t>(textLength);
  if (wholeText) {
    // For an MS field of "hello" with its NUL, 6 bytes, the whole text gives 4 + 5 + 1 = 10 bytes,
    // whereas the plain form above gives 6.
    const size_t text = strnlen(reinterpret_cast<const char*>(block + 4), textLength);
    note.length = static_cast<int32_t>(4 + text + 1);
  }
  handler->notifyHost(note);
  return 1;
}

bool CIpServComm_Client::takeListText(CIpRvcpMessage& message, uint16_t tag) {
  uint32_t length = 0;
  if (!message.getField(tag, listText, &length, kListTextSize - 1)) return false;
  // Keeps the NUL inside the buffer even if the reported length is greater than the room given.
  if (length > kListTextSize - 1) length = kListTextSize - 1;
  listText[length] = '\0';
  receivedLength = length;
  return true;
}

const char* CIpServComm_Client::printable(const void* bytes, uint32_t length, char* out, int size) {
  if (size <= 0) return "";
  const auto* in = static_cast<const uint8_t*>(bytes);
  // One byte of out is kept for the NUL. A size of 101 allows 100 characters, and a size above 257
  // still allows only 256.
  uint32_t limit = static_cast<uint32_t>(size - 1 < kLoggedBytes ? size - 1 : kLoggedBytes);
  if (length < limit) limit = length;
  uint32_t n = 0;
  for (; n < limit && in != nullptr && in[n] != 0; ++n)
    out[n] = (in[n] >= 0x20 && in[n] < 0x7F) ? static_cast<char>(in[n]) : '.';
  out[n] = '\0';
  return out;
}

void CIpServComm_Client::logUnknown(const char* clientName, const CIpRvcpMessage& message) {
  char text[kLoggedBytes + 1];
  const uint32_t total = message.length();
  // The lengths are unsigned, so subtracting the header from a shorter message would wrap to a
  // huge number; such a message logs an empty text.
  const uint32_t body = total > rvcp::kHeaderSize ? total - rvcp::kHeaderSize : 0;
  printable(message.data() + rvcp::kHeaderSize, body, text, sizeof text);
  processLogLink().printf("%s::Unknown(%d): %s", clientName, message.type(), text);
}
