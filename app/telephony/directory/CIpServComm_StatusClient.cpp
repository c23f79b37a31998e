/*
 * Keeps the unit registered with the directory server, tells the server which peers to watch,
 * fetches their status bytes and browses the devices of a group. Most steps are one method with
 * two roles: a GET_ state makes it send the request, the matching state without GET_ makes it take
 * the reply, so a resend is done by stepping state back. A registration leads to the peer update
 * and then to the status request; a browse puts a device list request in front of that chain for
 * each page. activePeerList decides whether the shared steps work on buddyList or browseList.
 */
#include "app/telephony/directory/CIpServComm_StatusClient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/directory/DirectoryHost.h"
#include "app/telephony/directory/PasswordDigest.h"

namespace {

constexpr int kLogTextMax = 200;  // characters of a received text in one log line

// Reads a text field into buffer (size bytes): at most size - 1 bytes are taken and a NUL
// ends them. length receives the number of bytes taken. False when the field is missing.
bool readText(CIpRvcpMessage& msg, uint16_t tag, char* buffer, uint32_t size, uint32_t* length) {
  uint32_t fieldLength = 0;
  std::memset(buffer, 0, size);
  if (!msg.getField(tag, buffer, &fieldLength, size - 1)) return false;
  // The NUL goes behind the bytes taken, never past the buffer: a 40-byte value read into 33 bytes
  // is cut to 32.
  const uint32_t taken = std::min(fieldLength, size - 1);
  buffer[taken] = '\0';
  if (length != nullptr) *length = taken;
  return true;
}

void addU8(CIpRvcpMessage& msg, uint16_t tag, uint8_t value) {
  msg.setTag(tag);
  msg.addField(&value, 1);
}

void addU64(CIpRvcpMessage& msg, uint16_t tag, uint64_t value) {
  uint8_t bytes[8];
  // The most significant byte goes first whatever the machine's order: 0x0102 is sent as six zero
  // bytes, then 01 and 02.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  msg.setTag(tag);
  msg.addField(bytes, sizeof bytes);
}

// Unlike addU64 this keeps the machine's byte order; it builds blocks for the host, not message
// fields.
void putU32(std::string& block, uint32_t value) {
  block.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putU16(std::string& block, uint16_t value) {
  block.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies text into a 32-byte name field: 32 characters are kept (without NUL), the rest of
// a shorter field is zero.
void copyName(char (&field)[CIpClientData::kNameSize], const char* text) {
  std::memset(field, 0, sizeof field);
  // A 32-character name fills the field and leaves no NUL, which is why these fields are logged
  // with %.32s or read through nameText. A null text gives an empty name.
  if (text != nullptr) std::memcpy(field, text, strnlen(text, sizeof field));
}

// A name field of 32 bytes as a text with its NUL.
std::string nameText(const char (&name)[CIpClientData::kNameSize]) {
  return std::string(name, strnlen(name, sizeof name));
}

void notify(DirectoryHost* handler, int32_t number, const void* data, size_t length) {
  HostNotification n;
  n.number = number;
  // The block is lent to the host for the length of the call; an empty one is passed as a null
  // pointer.
  n.data = length != 0 ? data : nullptr;
  n.length = static_cast<int32_t>(length);
  handler->notifyHost(n);
}

// Tells giveUp whether the exchange that failed needed a registration. IDLE and REGISTER_STATE
// give false.
bool isPeerState(uint32_t state) {
  switch (state) {
    case CIpServComm_StatusClient::DEVICE_LIST_STATE:
    case CIpServComm_StatusClient::GET_DEVICE_LIST_STATE:
    case CIpServComm_StatusClient::UPDATE_PEERS_STATE:
    case CIpServComm_StatusClient::GET_UPDATE_PEERS_STATE:
    case CIpServComm_StatusClient::DEVICE_STATUS_STATE:
    case CIpServComm_StatusClient::GET_DEVICE_STATUS_STATE: return true;
    default: return false;
  }
}

}  // namespace

CIpServComm_StatusClient::CIpServComm_StatusClient(DirectoryHost* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc), lock("StatusClient") {
  browseMode = 0;
  state = IDLE;
  registered = 0;
  serverTries = 0;
  natDetected = 0;
  directory.directoryServers.clear();
}

CIpServComm_StatusClient::~CIpServComm_StatusClient() { lock.destroy(); }

void CIpServComm_StatusClient::reset() {
  // The Status timer comes back with the next confirmed registration, in onRegister. registered
  // itself is not touched here.
  timer.stop();
  state = IDLE;
  wait = kIdleWaitUs;
  repeat = 0;
  continuing_ = 0;
  processLogLink().printf("CIpServComm_StatusClient(%x)::Resetting state=%u", self(), state);
}

int CIpServComm_StatusClient::identity(DirectoryHost* handler, const char* name, const char* group,
                                       const char* grpPwd, uint8_t status, uint8_t publish,
                                       uint32_t ssrc, uint8_t steal) {
  // Both flags describe an exchange under the previous identity, so they are dropped before the
  // new one is set.
  watchListReplaced = 0;
  continuing_ = 0;
  return CIpServComm_Client::identity(handler, name, group, grpPwd, status, publish, ssrc, steal);
}

void CIpServComm_StatusClient::setStatus(uint8_t status) {
  // Changes a copy of the identity and puts it back as a whole. Nothing is sent here: the new
  // status leaves with the next sendStatus, which reads it from the identity.
  CIpClientData own = ownIdentity();
  own.status = status;
  replaceOwnIdentity(own);
  processLogLink().printf(
      "CIpServComm_StatusClient(%x)::setStatus: name=%s,group=%s,status=%d,ip=%s,port=%u", self(),
      nameText(own.name).c_str(), nameText(own.group).c_str(), own.status, ipText(own.localIp),
      own.localPort);
}

void CIpServComm_StatusClient::setLocalName(DirectoryHost* handler, uint32_t ip, uint16_t port) {
  CIpClientData own = ownIdentity();
  // Zero means "not known" for either value and keeps the stored one, so address and port can be
  // set separately.
  if (ip != 0) own.localIp = ip;
  if (port != 0) own.localPort = port;
  replaceOwnIdentity(own);
  processLogLink().printf("CIpServComm_StatusClient(%x)::setLocalName: name=%s,ip=%s,port=%u",
                          self(), nameText(own.name).c_str(), ipText(own.localIp), own.localPort);
  handler->setSelf(directory.identityList);
}

int CIpServComm_StatusClient::setBuddyList(const char (*names)[kNameSize],
                                           const char (*groups)[kNameSize],
                                           const char (*passwords)[kNameSize], int count) {
  processLogLink().printf("CIpServComm_StatusClient(%p)::setBuddyList:(st=%x, reg=%d)",
                          static_cast<void*>(this), state, registered);
  directory.activePeerList = &directory.buddyList;
  browseMode = 0;
  directory.buddyList.clear();
  // Entries beyond kMaxBuddies are not read. The comparison with the full count further down then
  // fails, so a list that is too long is refused as a whole and not cut.
  const int taken = std::min(count, kMaxBuddies);
  for (int i = 0; i < taken; ++i) {
    CIpClientData buddy;
    copyName(buddy.name, names[i]);
    copyName(buddy.group, groups[i]);
    copyName(buddy.grp_pwd, passwords[i]);
    addPeer(buddy);
  }
  processLogLink().printf("CIpServComm_StatusClient(%p)::setBuddyList:(st=%x, reg=%d)",
                          static_cast<void*>(this), state, registered);
  if (static_cast<int>(directory.buddyList.size()) != count) {
    processLogLink().printf(
        "CIpServComm_StatusClient(%x)::setBuddyList: Some buddies got lost: %d != %d", self(),
        count, static_cast<int>(directory.buddyList.size()));
    // A list that could not be taken completely is emptied and refused with -1; no partial list
    // stays behind.
    directory.buddyList.clear();
    return -1;
  }
  // Clearing and refilling the list made the old iterators invalid, so both cursors are taken
  // afresh after the last addPeer.
  cursor = directory.buddyList.begin();
  startCursor = cursor;
  perRequestLimit = static_cast<uint32_t>(directory.buddyList.size());
  // A pending registration goes on (its REGISTER_OK starts the buddy update); an exchange
  // that is cut short leaves the new list to the next Status tick.
  if (registered != 0 && state == IDLE) {
    // Nothing is sent at this point: onTimedout finds this state and calls onUpdatePeers, which
    // sends the list.
    state = GET_UPDATE_PEERS_STATE;
  } else if (state != REGISTER_STATE) {
    // The flag makes the next Status tick send the new list instead of asking for the status
    // alone.
    if (registered != 0) watchListReplaced = 1;
    state = IDLE;
  }
  continuing_ = 0;
  firstUpdate = 1;
  clearBrowseOnStatus = 1;
  return 0;
}

int CIpServComm_StatusClient::setBrowseData(DirectoryHost* handler, const char* pattern,
                                            const char* group, const char* password,
                                            uint32_t index) {
  // The lock is shared with onStatusTimer, which also begins work from IDLE; without it both could
  // find the client idle and start an exchange. Each way out has to release it.
  lock.lock();
  if (state != IDLE) {
    lock.unlock();
    return -1;
  }
  browseMode = 1;
  state = GET_DEVICE_LIST_STATE;
  directory.browseList.clear();
  // From here on the shared steps fill and send the browse list; backToBuddies or the next Status
  // tick points them at the buddies again.
  directory.activePeerList = &directory.browseList;
  cursor = directory.browseList.begin();
  startCursor = cursor;
  copyName(browsePattern, pattern != nullptr ? pattern : "");
  // The group and password to browse are written into the own identity, because
  // sendDeviceListRequest and onDeviceList read them from there.
  CIpClientData own = ownIdentity();
  copyName(own.group, group != nullptr ? group : "");
  copyName(own.grp_pwd, password != nullptr ? password : "");
  replaceOwnIdentity(own);
  processLogLink().printf(
      "CIpServComm_StatusClient(%x)::setBrowseData: pattern=%.32s, group=%.32s, index=%u", self(),
      browsePattern, own.group, index);
  firstUpdate = 1;
  continuing_ = 0;
  // A given index asks for that page alone; kAllPages lets onDeviceStatus go on to the next page
  // for as long as full pages arrive.
  if (index != kAllPages) {
    allPages = 0;
    listIndex = index;
  } else {
    allPages = 1;
  }
  wait = kReplyWaitUs;
  repeat = 0;
  const int result = onDeviceList(handler);
  lock.unlock();
  return result;
}

// Runs twice for one registration: from IDLE it sends the request, and in REGISTER_STATE, when the
// server has confirmed, it starts the Status timer and the buddy update. In any other state it
// returns -1.
int CIpServComm_StatusClient::onRegister(DirectoryHost* handler) {
  if (state == IDLE) {
    registered = 0;
    state = REGISTER_STATE;
    wait = kRegisterWaitUs;
    const CIpClientData& own = ownIdentity();
    // Without name, group and password nothing is sent and the host is asked to register. state
    // stays REGISTER_STATE with its wait running, so onTimedout looks at the identity again later.
    if (own.name[0] != 0 && own.group[0] != 0 && own.grp_pwd[0] != 0) {
      SendRegister(handler, own.steal == 1 ? 2 : 1);
      return 0;
    }
    processLogLink().printf(
        "CIpServComm_StatusClient(%x)::onRegister: no registration without name, group and "
        "password (name=%.32s, group=%.32s, ssrc=%x)",
        self(), own.name, own.group, directory.directorySsrc);
    handler->reportRegisterRequired();
    return -1;
  }
  if (state != REGISTER_STATE) return -1;
  processLogLink().printf(
      "CIpServComm_StatusClient(%x)::onRegister: REGISTER_STATE (state=%u, group=%.32s)", self(),
      state, ownIdentity().group);
  registered = 1;
  serverTries = 0;
  timerArgument = {this, handler};
  // The timer is stopped before its argument and callback are set, so a repeated registration
  // restarts the interval instead of running on with the old one.
  timer.stop();
  timer.setArgument(&timerArgument);
  timer.setCallback(&CIpServComm_StatusClient::onStatusTimer);
  timer.start(kStatusIntervalUs, "Status");
  // With no buddies there is nothing to watch, so the client goes idle at once.
  if (directory.buddyList.empty()) {
    state = IDLE;
    wait = kIdleWaitUs;
    repeat = 0;
    return 0;
  }
  return startBuddyUpdate(handler);
}

void CIpServComm_StatusClient::backToBuddies() {
  directory.browseList.clear();
  listIndex = 0;
  allPages = 1;
  morePages = 0;
  firstUpdate = 1;
  directory.activePeerList = &directory.buddyList;
  browseMode = 0;
  perRequestLimit = static_cast<uint32_t>(directory.buddyList.size());
  // The cursor may still belong to the list just cleared. With continuing_ at 0, onUpdatePeers
  // takes it from the start of the active list before using it.
  continuing_ = 0;
}

int CIpServComm_StatusClient::startBuddyUpdate(DirectoryHost* handler) {
  backToBuddies();
  // onUpdatePeers sends in this state alone, so it is set before the call.
  state = GET_UPDATE_PEERS_STATE;
  wait = kReplyWaitUs;
  repeat = 0;
  return onUpdatePeers(handler);
}

void CIpServComm_StatusClient::sendMessage(DirectoryHost* handler, CIpRvcpMessage& msg) {
  // Counts each message handed over, whatever the sending returns; onTimedout tells the host this
  // number beside the number of timeouts.
  ++sentCount;
  sendToServer(handler, msg);
}

int CIpServComm_StatusClient::SendRegister(DirectoryHost* handler, int mode) {
  // Peer updates are numbered afresh for each registration; the first update after it carries 1.
  transactionId = 0;
  const CIpClientData& own = ownIdentity();
  CIpRvcpMessage msg;
  msg.init(kRegister, directory.directorySsrc, true);
  addU64(msg, rvcp::tag('I', 'D'), own.id);
  msg.setTag(rvcp::tag('V', 'R'));
  msg.addUlong(own.version);
  addDigest(msg, rvcp::tag('P', 'W'), own.server_pwd, sizeof own.server_pwd);
  addText(msg, rvcp::kTagDN, own.name, kNameSize);
  addText(msg, rvcp::kTagGN, own.group, kNameSize);
  addDigest(msg, rvcp::tag('P', 'H'), own.grp_pwd, sizeof own.grp_pwd);
  addU8(msg, rvcp::tag('P', 'B'), own.publish);
  msg.setTag(rvcp::kTagIP);
  msg.addUlong(own.localIp);
  msg.setTag(rvcp::kTagPT);
  msg.addU16(own.localPort);
  // Mode 2, chosen by onRegister when the identity's steal is 1, adds this field; otherwise the
  // message goes without it.
  if (mode == 2) addU8(msg, rvcp::tag('T', 'N'), 1);
  processLogLink().printf(
      "CIpServComm_StatusClient(%x)::SendRegister: server=%s, ssrc=%x, tries=%u, state=%u "
      "(name=%.32s, group=%.32s, id=%llu, status=%d, ip=%s, port=%u, publish=%d)",
      self(), ipText(serverAddress()), directory.directorySsrc, serverTries, state, own.name,
      own.group, static_cast<unsigned long long>(own.id), own.status, ipText(own.localIp),
      own.localPort, own.publish);
  sendMessage(handler, msg);
  return 0;
}

int CIpServComm_StatusClient::sendDeviceListRequest(DirectoryHost* handler, const char* pattern) {
  const CIpClientData& own = ownIdentity();
  CIpRvcpMessage msg;
  msg.init(kDeviceList, directory.directorySsrc, true);
  addText(msg, rvcp::kTagGN, own.group, kNameSize);
  addText(msg, rvcp::tag('D', 'W'), pattern, kNameSize);
  addDigest(msg, rvcp::tag('P', 'H'), own.grp_pwd, sizeof own.grp_pwd);
  // The page number is read from listIndex, so a resend after a timeout asks for the same page.
  msg.setTag(rvcp::tag('I', 'X'));
  msg.addUlong(listIndex);
  sendMessage(handler, msg);
  return 0;
}

int CIpServComm_StatusClient::UpdatePeers(DirectoryHost* handler, uint32_t ti, const char* text,
                                          int length) {
  processLogLink().printf("UpdatePeers: sending peerslist, message: %d,  length: %d ", kUpdatePeers,
                          length);
  CIpRvcpMessage msg;
  msg.init(kUpdatePeers, directory.directorySsrc, true);
  msg.setTag(rvcp::tag('T', 'I'));
  msg.addUlong(ti);
  // The length is raised by one for the NUL and kept between 1 and kListTextSize: 40 characters
  // send 41 bytes, and an empty list sends the NUL alone.
  msg.setTag(rvcp::tag('P', 'L'));
  // The text with its NUL.
  msg.addField(text, static_cast<uint16_t>(std::clamp(length + 1, 1, kListTextSize)));
  sendMessage(handler, msg);
  return 0;
}

int CIpServComm_StatusClient::sendStatus(DirectoryHost* handler) {
  CIpRvcpMessage msg;
  msg.init(kStatus, directory.directorySsrc, true);
  addU8(msg, rvcp::tag('S', 'T'), ownIdentity().status);
  sendMessage(handler, msg);
  return 0;
}

// Sends the active list in GET_UPDATE_PEERS_STATE and takes the confirmation in
// UPDATE_PEERS_STATE. A list too long for one text goes round this pair several times before the
// status is asked for.
int CIpServComm_StatusClient::onUpdatePeers(DirectoryHost* handler) {
  if (state == GET_UPDATE_PEERS_STATE) {
    processLogLink().printf(
        "CIpServComm_StatusClient(%x)::onUpdatePeers: GET_UPDATE_PEERS_STATE ... update peers ... "
        "(%d)",
        self(), transactionId);
    if (continuing_ == 0) {
      // The number rises for a new list and not for its later pages or continued texts: pages 0, 1
      // and 2 of one browse share an id, and replies are matched against it.
      if (listIndex == 0) ++transactionId;
      cursor = directory.activePeerList->begin();
    }
    listTextLength = 0;
    std::memset(listText, 0, sizeof listText);
    std::memset(statusBytes, 0, sizeof statusBytes);
    // startPeerList runs for the first text of a new list; the confirmation below clears
    // firstUpdate, so continued texts and later pages go without it.
    if (firstUpdate != 0) startPeerList();
    buildPeerList(listText, perRequestLimit);
    state = UPDATE_PEERS_STATE;
    UpdatePeers(handler, transactionId, listText, static_cast<int>(listTextLength));
    return 0;
  }
  if (state == UPDATE_PEERS_STATE) {
    firstUpdate = 0;
    if (cursor != directory.activePeerList->end()) {
      // The list did not fit one text: the next text goes on behind the last entry sent.
      processLogLink().printf("+++ CIpServComm_StatusClient(%x)::onUpdatePeers: %.32s, %.32s ",
                              self(), cursor->name, directory.activePeerList->back().name);
      processLogLink().printf(
          "CIpServComm_StatusClient(%x)::onUpdatePeers: Repeat update-peers because list was too "
          "large ",
          self());
      // With continuing_ at 1 the cursor stays where the last text ended. The nested call takes
      // the sending branch and returns, so the recursion is one level deep; the next text waits
      // for the next confirmation.
      state = GET_UPDATE_PEERS_STATE;
      continuing_ = 1;
      return onUpdatePeers(handler);
    }
    processLogLink().printf(
        "CIpServComm_StatusClient(%x)::onUpdatePeers: UPDATE_PEERS_STATE ... updated peers. ",
        self());
    continuing_ = 0;
    state = GET_DEVICE_STATUS_STATE;
    wait = kReplyWaitUs;
    repeat = 0;
    statusRequest(handler);
    return 0;
  }
  return state == IDLE ? 0 : -1;
}

void CIpServComm_StatusClient::statusRequest(DirectoryHost* handler) {
  if (clearBrowseOnStatus != 0) {
    // A one-time order from setBuddyList: entries of an earlier browse are dropped before the
    // status arrives, because onDeviceStatus would otherwise report them as a partial list.
    directory.browseList.clear();
    clearBrowseOnStatus = 0;
  }
  state = DEVICE_STATUS_STATE;
  sendStatus(handler);
}

int CIpServComm_StatusClient::onDeviceStatus(DirectoryHost* handler) {
  uint32_t index = 0;
  // Status bytes are matched by position: byte n belongs to the n-th entry, so the list must keep
  // its order between update and reply. An entry with an empty group keeps its status but still
  // uses up its byte. With 5 peers and 3 bytes the last two stay unchanged.
  for (auto it = directory.activePeerList->begin();
       it != directory.activePeerList->end() && index < receivedLength; ++it, ++index)
    if (it->group[0] != 0) it->status = statusBytes[index];
  if (!directory.browseList.empty()) {
    processLogLink().printf("CIpServComm_StatusClient(%p)::onDeviceStatus: partial client list %d",
                            static_cast<void*>(this),
                            static_cast<int>(directory.browseList.size()));
    // The host gets the page before it is cleared. The peer update for this page sent browse
    // entries and not the buddies, so the flag makes the next Status tick send the buddy list
    // again.
    notifyPartialList(handler);
    directory.browseList.clear();
    watchListReplaced = 1;
  }
  // Another page is due: the index moves on and the chain of device list, peer update and status
  // starts again. The next confirmation or timeout continues it.
  if (morePages != 0 && allPages != 0) {
    ++listIndex;
    morePages = 0;
    wait = kReplyWaitUs;
    repeat = 0;
    state = GET_DEVICE_LIST_STATE;
    onDeviceList(handler);
    return 0;
  }
  state = IDLE;
  wait = kIdleWaitUs;
  repeat = 0;
  listIndex = 0;
  // After a browse the pages have already been told one by one, so the peer list is reported for
  // the buddies alone.
  if (browseMode == 0) notifyPeerList(handler);
  return 0;
}

// Requests a page in GET_DEVICE_LIST_STATE and takes it in DEVICE_LIST_STATE. The reply holds
// names without status, so the page is then sent as a peer list to have its status reported.
int CIpServComm_StatusClient::onDeviceList(DirectoryHost* handler) {
  if (state == IDLE) {
    processLogLink().printf("CIpServComm_StatusClient(%x)::IDLE", self());
    return 0;
  }
  if (state == GET_DEVICE_LIST_STATE) {
    perRequestLimit = kBrowsePageLimit;
    morePages = 0;
    processLogLink().printf(
        "CIpServComm_StatusClient(%x)::onDeviceList: GET_DEVICE_LIST_STATE: group %.32s, page %u",
        self(), ownIdentity().group, listIndex);
    state = DEVICE_LIST_STATE;
    sendDeviceListRequest(handler, browsePattern);
    return 0;
  }
  if (state != DEVICE_LIST_STATE) return -1;
  processLogLink().printf(
      "CIpServComm_StatusClient(%x)::onDeviceList: DEVICE_LIST_STATE: %u ?=? %u (%u) ", self(),
      maxRecords, recordCount, static_cast<unsigned>(directory.activePeerList->size()));
  // Reached for a group without devices, and also when the page after a full one brings no
  // records, because onDeviceStatus has emptied the list by then.
  if (recordCount == 0 && directory.activePeerList->empty()) {
    state = IDLE;
    wait = kIdleWaitUs;
    repeat = 0;
    listIndex = 0;
    notifyEmptyList(handler);
    return 0;
  }
  if (receivedLength != 0) {
    const CIpClientData& own = ownIdentity();
    int position = 0;
    // The loop ends at the announced count or when the text has no more names, whichever comes
    // first, so a count that is too high adds no empty devices.
    for (uint32_t n = 0; n < recordCount; ++n) {
      int length = 0;
      const char* name = nextListName(position, length);
      if (name == nullptr) break;
      CIpClientData device;
      std::memcpy(device.name, name,
                  std::min<size_t>(static_cast<size_t>(length), sizeof device.name));
      // Group and password are filled in from the own identity, where setBrowseData put the ones
      // being browsed.
      std::memcpy(device.group, own.group, sizeof device.group);
      std::memcpy(device.grp_pwd, own.grp_pwd, sizeof device.grp_pwd);
      addPeer(device);
      processLogLink().printf("onDeviceList: Name has length: %d", length);
    }
    processLogLink().printf("Peer list: %d", static_cast<int>(directory.activePeerList->size()));
  }
  // A full page means that more may follow: with maxRecords at 50, 50 records ask for another page
  // and 20 records end the browse.
  if (maxRecords == recordCount && allPages != 0) {
    morePages = 1;
    processLogLink().printf("CIpServComm_StatusClient(%x)::onDeviceList: Update the peers now ",
                            self());
  } else {
    std::memset(listText, 0, sizeof listText);
    std::memset(statusBytes, 0, sizeof statusBytes);
    listTextLength = 0;
  }
  state = GET_UPDATE_PEERS_STATE;
  wait = kReplyWaitUs;
  repeat = 0;
  continuing_ = 0;
  onUpdatePeers(handler);
  return 0;
}

// Runs at each Status interval and starts work from IDLE alone, so an exchange under way is left
// in peace until a later tick. argument must be the TimerArgument that onRegister has set.
void CIpServComm_StatusClient::onStatusTimer(void* argument) {
  TimerArgument* timerArgument = static_cast<TimerArgument*>(argument);
  CIpServComm_StatusClient& client = *timerArgument->client;
  DirectoryHost* handler = timerArgument->handler;
  DirectoryData& directory = client.directory;
  client.lock.lock();
  if (client.state == IDLE) {
    client.allPages = 1;
    directory.activePeerList = &directory.buddyList;
    if (directory.browseList.empty() && client.watchListReplaced == 0) {
      // The server still has the buddy list from the last update, so the short way is enough: the
      // status request without sending the peers again.
      client.state = GET_DEVICE_STATUS_STATE;
      client.wait = kReplyWaitUs;
      client.repeat = 0;
      client.statusRequest(handler);
    } else {
      // The peers sent last are out of date, after a browse or a new buddy list, so the full
      // update runs. The flag is cleared first, which lets later ticks use the short way again.
      client.watchListReplaced = 0;
      directory.browseList.clear();
      client.startBuddyUpdate(handler);
    }
  } else {
    processLogLink().printf(" * Timer Callback: NO IDLE");
  }
  // Each tick asks for the detection again until natDetected is set, even when the client itself
  // was busy.
  if (client.natDetected == 0) {
    processLogLink().printf(" * Time Callback: no NAT - try again");
    handler->startNatDetection();
  }
  client.lock.unlock();
}

void CIpServComm_StatusClient::onTimedout(DirectoryHost* handler) {
  // A pass in IDLE waits for nothing and is not counted as a timeout.
  if (state != IDLE) {
    ++timeoutCount;
    const uint32_t counters[3] = {0, timeoutCount, sentCount};
    notify(handler, kNotifyCounters, counters, sizeof counters);
  }
  if (state == REGISTER_STATE) {
    // onRegister sends from IDLE alone; in REGISTER_STATE it would take this timeout for the
    // server's confirmation.
    state = IDLE;
    onRegister(handler);
    ++serverTries;
    if (serverTries > kMaxServerTries) {
      // The first server moves to the end: A, B, C becomes B, C, A, and the next attempt starts
      // from the new order. An empty list has no second element to rotate to, hence the check.
      if (!directory.directoryServers.empty())
        std::rotate(directory.directoryServers.begin(), directory.directoryServers.begin() + 1,
                    directory.directoryServers.end());
      processLogLink().printf(
          "CIpServComm_StatusClient(%x, %d)::onTimedout, using new server ip (ip=%s,no=%d)", self(),
          state,
          directory.directoryServers.empty() ? ""
                                             : directory.directoryServers.front().address.c_str(),
          static_cast<int>(directory.directoryServers.size()));
      serverTries = 0;
    }
  } else if (++repeat > maxRepeats) {
    repeat = 0;
    giveUp(handler);
  } else {
    switch (state) {
      case DEVICE_LIST_STATE:
        wait = repeatWait();
        // Stepping back to the GET_ state makes onDeviceList send the request again; in
        // DEVICE_LIST_STATE it would work through a reply that has not come.
        state = GET_DEVICE_LIST_STATE;
        onDeviceList(handler);
        break;
      case GET_DEVICE_LIST_STATE:
        wait = repeatWait();
        onDeviceList(handler);
        break;
      case UPDATE_PEERS_STATE:
        wait = repeatWait();
        listTextLength = 0;
        std::memset(listText, 0, sizeof listText);
        std::memset(statusBytes, 0, sizeof statusBytes);
        state = GET_UPDATE_PEERS_STATE;
        // startCursor matters for a continued text. With continuing_ at 0, onUpdatePeers goes back
        // to the first entry itself and, on page 0, uses a new transaction number, so a late
        // confirmation of the earlier sending no longer matches.
        cursor = startCursor;
        onUpdatePeers(handler);
        break;
      case GET_UPDATE_PEERS_STATE:
        wait = repeatWait();
        cursor = startCursor;
        onUpdatePeers(handler);
        break;
      case DEVICE_STATUS_STATE:
        wait = repeatWait();
        // Does the same clearing as statusRequest, because sendStatus is called directly here.
        if (clearBrowseOnStatus != 0) {
          directory.browseList.clear();
          clearBrowseOnStatus = 0;
        }
        sendStatus(handler);
        break;
      default:  // IDLE, GET_DEVICE_STATUS_STATE: the step comes again at the next pass
        break;
    }
  }
  // The timer is looked at on each pass, after the timeout has been dealt with, so a due Status
  // tick sees the state left by the code above.
  timer.check();
}

void CIpServComm_StatusClient::giveUp(DirectoryHost* handler) {
  processLogLink().printf("CIpServComm_StatusClient(%x)::onTimedout, no repeat, setting to IDLE",
                          self());
  wait = kIdleWaitUs;
  repeat = 0;
  maxRepeats = kDefaultMaxRepeats;
  // An unfinished browse is given up as well, so the registration that follows continues with the
  // buddies.
  backToBuddies();
  // Without a peer exchange no registration is taken as lost. IDLE comes this way too, because
  // onTimedout counts repeat in that state as well.
  if (!isPeerState(state)) {
    state = IDLE;
    return;
  }
  timer.stop();
  state = IDLE;
  wait = kIdleWaitUs;
  repeat = 0;
  processLogLink().printf("CIpServComm_StatusClient(%x)::Resetting state=%u", self(), state);
  // state has to be IDLE for this call to send. It also sets registered to 0, before the host
  // learns that the server is lost.
  onRegister(handler);
  notify(handler, kNotifyServerLost, nullptr, 0);
}

void CIpServComm_StatusClient::getRegInfo(DirectoryHost* handler) {
  const CIpClientData& own = ownIdentity();
  // Layout: name, NUL, group, NUL, an empty text, then public address and port, local address and
  // port, and the ssrc, 16 bytes together. The name "desk" in the group "lab" gives 5 + 4 + 1 + 16
  // = 26 bytes.
  std::string block = nameText(own.name);
  block.push_back('\0');
  block += nameText(own.group);
  block.push_back('\0');
  block.push_back('\0');  // in the place of the group password
  putU32(block, own.publicIp);
  putU16(block, own.publicPort);
  putU32(block, own.localIp);
  putU16(block, own.localPort);
  putU32(block, own.ssrc);
  processLogLink().printf("******** CIpServComm_StatusClient::getRegInfo: %.32s", own.name);
  notify(handler, kNotifyRegInfo, block.data(), block.size());
}

int CIpServComm_StatusClient::ProcessMessage(DirectoryHost* handler, const uint8_t* bytes,
                                             int length) {
  CIpRvcpMessage msg;
  if (!loadReply(msg, bytes, length)) return -1;
  processLogLink().printf("-- Server Message, Status(len=%u,msg=%d,ssrc=%x,state=%d) --",
                          static_cast<unsigned>(length), msg.type(), msg.ssrc(), state);
  checkSsrc(msg);
  switch (msg.type()) {
    case kRegisterOk: return onRegisterOk(handler, msg);
    case kDeviceListReply: return onDeviceListReply(handler, msg);
    case kUpdatePeersOk: {
      uint32_t ti = 0;
      if (!msg.getUlong(rvcp::tag('T', 'I'), &ti))
        return reportError("Server message corrupted: no tid");
      processLogLink().printf("UPDATE PEERS: %d =? %d", ti, transactionId);
      // A confirmation of an earlier update is logged and otherwise ignored, yet counts as
      // handled; acting on it would move the cursor's list on too early.
      if (ti == transactionId) onUpdatePeers(handler);
      return 1;
    }
    case kUpdatePeersError: return onPeersError(handler, msg);
    case kDeviceStatus: return onStatusReply(handler, msg);
    case kError:
    case kDeviceListError:
      processLogLink().printf("ERROR");
      if (reportServerError(handler, msg, "Server message corrupted: no code",
                            "Server message corrupted: no message") < 0)
        return -1;
      state = IDLE;
      return 1;
    default:
      logUnknown("CIpServComm_StatusClient", msg);
      state = IDLE;
      return 1;
  }
}

int CIpServComm_StatusClient::onRegisterOk(DirectoryHost* handler, CIpRvcpMessage& msg) {
  processLogLink().printf("REGISTER_OK");
  // The extra byte leaves room for a name of the full 32 characters and its NUL.
  char group[CIpClientData::kNameSize + 1];
  char name[CIpClientData::kNameSize + 1];
  char servers[kMaxServerListText + 1];
  uint32_t nameLength = 0;
  uint32_t serversLength = 0;
  uint32_t publicIp = 0;
  uint16_t publicPort = 0;
  if (!readText(msg, rvcp::kTagGN, group, sizeof group, nullptr))
    return reportError("Server message corrupted: no group");
  if (!readText(msg, rvcp::kTagDN, name, sizeof name, &nameLength))
    return reportError("Server message corrupted: no name");
  if (!readText(msg, rvcp::kTagSL, servers, sizeof servers, &serversLength) ||
      !msg.getUlong(rvcp::kTagIP, &publicIp) || !msg.getU16(rvcp::kTagPT, &publicPort))
    return reportError("Server message corrupted: no list");
  processLogLink().printf("---- List of len %d : %.*s", static_cast<int>(serversLength),
                          kLogTextMax, servers);
  if (servers[0] != 0) addServerList(servers, static_cast<int>(serversLength));
  CIpClientData own = ownIdentity();
  // As many bytes are compared as the server sent, at most 32. At least one is compared, because
  // memcmp over 0 bytes would call any two names equal.
  const uint32_t compared = std::min<uint32_t>(std::max<uint32_t>(nameLength, 1), sizeof own.name);
  if (std::memcmp(name, own.name, compared) != 0) {
    processLogLink().printf(
        "Register data not accepted. There seems to be a party with our name. Server is proposing "
        "new name: %.32s!\nAccepting for the moment.\n\n",
        name);
    // The name the server proposes replaces the own one, and the host is told it with its NUL.
    copyName(own.name, name);
    const std::string proposed = nameText(own.name);
    notify(handler, kNotifyNewName, proposed.c_str(), proposed.size() + 1);
  }
  own.publicIp = publicIp;
  own.publicPort = publicPort;
  replaceOwnIdentity(own);
  processLogLink().printf("Saved ip/port %s / %d", ipText(publicIp), publicPort);
  // The identity is stored before this call, which confirms the registration and may send the peer
  // list at once.
  onRegister(handler);
  handler->setSelf(directory.identityList);
  std::string block;
  // Layout: public address, public port, server address, then the server's name with its NUL. With
  // an empty name that is 4 + 2 + 4 + 1 = 11 bytes.
  putU32(block, publicIp);
  putU16(block, publicPort);
  putU32(block, serverAddress());
  if (!directory.directoryServers.empty()) block += directory.directoryServers.front().name;
  block.push_back('\0');
  notify(handler, kNotifyRegistered, block.data(), block.size());
  return 1;
}

int CIpServComm_StatusClient::onDeviceListReply(DirectoryHost* handler, CIpRvcpMessage& msg) {
  uint32_t index = 0;
  uint32_t records = 0;
  uint32_t most = 0;
  if (!msg.getUlong(rvcp::tag('I', 'X'), &index))
    return reportError("Server message corrupted: no index");
  if (!msg.getUlong(rvcp::tag('T', 'R'), &records))
    return reportError("Server message corrupted: no records");
  if (!msg.getUlong(rvcp::tag('M', 'R'), &most))
    return reportError("Server message corrupted: no MAX RECORDS");
  if (!takeListText(msg, rvcp::tag('D', 'L')))
    return reportError("Server message corrupted: no list");
  // The counts are stored after all fields have been found, so a reply that fails earlier leaves
  // the previous counts in place for onDeviceList.
  recordCount = records;
  maxRecords = most;
  processLogLink().printf("---- List of len %d : %.*s", static_cast<int>(receivedLength),
                          kLogTextMax, listText);
  onDeviceList(handler);
  return 1;
}

int CIpServComm_StatusClient::onPeersError(DirectoryHost* handler, CIpRvcpMessage& msg) {
  uint32_t ti = 0;
  uint16_t code = 0;
  char text[256];
  if (!msg.getUlong(rvcp::tag('T', 'I'), &ti))
    return reportError("Server message corrupted: no tid");
  if (!msg.getU16(rvcp::kTagRC, &code)) return reportError("Server message corrupted: no code");
  if (!readText(msg, rvcp::kTagMS, text, sizeof text, nullptr))
    return reportError("Server message corrupted: no message");
  processLogLink().printf("RVCP_UPDATE_PEERS_ERROR(state=%d,code=%d,mesg='%.*s')", state, code,
                          kLogTextMax, text);
  // During a registration this answer can only concern an earlier exchange, and the state must not
  // be disturbed; REGISTER_OK starts the update anew.
  if (state == REGISTER_STATE) return 1;
  state = IDLE;
  char name[CIpClientData::kNameSize + 1] = {};
  char group[CIpClientData::kNameSize + 1] = {};
  constexpr size_t kField = CIpClientData::kNameSize;
  if (code == kPeerRefused) {
    // name@group:text; the name within the first 32 characters, the group ending at the
    // next ":" and at the latest with the 32nd character.
    const char* at = static_cast<const char*>(std::memchr(text, '@', strnlen(text, kField)));
    if (at != nullptr) {
      std::memcpy(name, text, static_cast<size_t>(at - text));
      // i counts from the start of the text, so name, "@" and group share the 32 characters.
      // "desk@lab:refused" has its "@" at index 4 and gives the name "desk" and the group "lab".
      for (size_t i = static_cast<size_t>(at - text) + 1, n = 0;
           i < kField && text[i] != 0 && text[i] != ':'; ++i)
        group[n++] = text[i];
    }
    processLogLink().printf("*** Remove a device: (%d) %s", code, name);
    processLogLink().printf("grp: @%s ", group);
    removePeer(name, group);
  } else if (code == kGroupRefused || code == kGroupPasswordRefused) {
    // For a refused group the text begins with the group itself and ends at the first ":".
    for (size_t i = 0; i < kField && text[i] != 0 && text[i] != ':'; ++i) group[i] = text[i];
    processLogLink().printf("grp: @%s ", group);
    removeGroupPeer(group);
  } else {
    return 1;
  }
  state = GET_UPDATE_PEERS_STATE;
  // The list is sent again from its start without the refused peers. Starting over also replaces a
  // cursor that may have pointed at a removed entry.
  continuing_ = 0;
  onUpdatePeers(handler);
  maxRepeats = kDefaultMaxRepeats;
  wait = repeatWait();
  return 1;
}

int CIpServComm_StatusClient::onStatusReply(DirectoryHost* handler, CIpRvcpMessage& msg) {
  uint32_t ti = 0;
  uint16_t count = 0;
  uint16_t most = 0;
  uint8_t bytes[sizeof statusBytes];
  uint32_t taken = 0;
  if (!msg.getUlong(rvcp::tag('T', 'I'), &ti))
    return reportError("Server message corrupted: no tid");
  if (!msg.getU16(rvcp::tag('N', '_'), &count) || !msg.getU16(rvcp::tag('M', 'X'), &most))
    return reportError("Server message corrupted: no number");
  // The field holds status bytes, not characters. The number taken comes from the field length, so
  // a status of 0 in the middle does not end the list.
  if (!readText(msg, rvcp::kTagSL, reinterpret_cast<char*>(bytes), sizeof bytes, &taken))
    return reportError("Server message corrupted: no message");
  if (ti != transactionId) {
    processLogLink().printf(" * Wrong ids: %d != %d", ti, transactionId);
    return 1;
  }
  // Stored after the number has matched, so a late reply cannot overwrite the bytes of the current
  // list.
  std::memcpy(statusBytes, bytes, sizeof statusBytes);
  receivedLength = taken;
  if (state == DEVICE_STATUS_STATE) {
    onDeviceStatus(handler);
  } else if (state == GET_DEVICE_STATUS_STATE) {
    statusRequest(handler);
  } else if (state == IDLE) {
    processLogLink().printf("CIpServComm_StatusClient(%x)::onDeviceStatus: state=%x", self(),
                            state);
  }
  return 1;
}

void CIpServComm_StatusClient::clearServerList() { directory.directoryServers.clear(); }

void CIpServComm_StatusClient::serverList() {
  for (size_t i = 0; i < directory.directoryServers.size(); ++i)
    processLogLink().printf("CIpServComm_StatusClient(%p)::serverList(%d,name=%s)",
                            static_cast<void*>(this), static_cast<int>(i),
                            directory.directoryServers[i].address.c_str());
}

int CIpServComm_StatusClient::addServer(const char* address, const char* name) {
  std::string text;
  // Spaces are left out. Copying stops one character past kMaxServerAddress, which is enough for
  // the check below to refuse a text that is too long instead of storing a shortened address.
  for (const char* c = address; c != nullptr && *c != 0 && text.size() <= kMaxServerAddress; ++c)
    if (*c != ' ') text.push_back(*c);
  const bool known =
      std::any_of(directory.directoryServers.begin(), directory.directoryServers.end(),
                  [&](const DirectoryServerEntry& e) { return e.address == text; });
  if (!text.empty() && text.size() <= kMaxServerAddress && !known)
    directory.directoryServers.push_back({text, name != nullptr ? name : ""});
  // The result is the size of the list, also when the address was empty, too long or already
  // known, so it does not tell whether this one was added.
  return static_cast<int>(directory.directoryServers.size());
}

// Reads addresses of digits and dots separated by "|" and stops at the first other character, the
// closing NUL included. Returns the number of characters read: two addresses of 7 characters with
// a "|" between them give 15.
int CIpServComm_StatusClient::addServerList(const char* text, int length) {
  const int limit = std::min(length, kMaxServerListText);
  std::string entry;
  int i = 0;
  for (; i < limit; ++i) {
    const char c = text[i];
    if ((c >= '0' && c <= '9') || c == '.') {
      entry.push_back(c);
    } else if (c == '|') {
      addServer(entry.c_str(), "");
      entry.clear();
    } else {
      break;
    }
  }
  // The last address has no "|" behind it and is added here. If the text ends with a "|", entry is
  // empty and addServer ignores it.
  if (i != 0) addServer(entry.c_str(), "");
  serverList();
  return i;
}
