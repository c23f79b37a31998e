/*
 * Runs group administration as one request at a time, guarded by the state: a request starts from
 * IDLE, and its reply or a timeout leads back there. A set method first puts a record at the front
 * of requestList. The matching operation then enters its state and builds the message from that
 * front record, so the set call must come before the operation. ProcessMessage ends a request by
 * calling the same operation again and then notifies the host. A listing fills requestList page by
 * page through addGroup, and reporting it empties the whole list, including records from the set
 * methods.
 */
#include "app/telephony/directory/CIpServComm_GroupClient.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/directory/DirectoryHost.h"
#include "app/telephony/directory/PasswordDigest.h"

namespace {

// JP and AP carry a record's password and admin password, OP the admin password that is currently
// valid, and ON the group name before a rename. IX is the list index, while TR and MR are the two
// counts onGroupList compares to decide whether to ask for another page.
constexpr uint16_t kTagAP = rvcp::tag('A', 'P');
constexpr uint16_t kTagGL = rvcp::tag('G', 'L');
constexpr uint16_t kTagGW = rvcp::tag('G', 'W');
constexpr uint16_t kTagIX = rvcp::tag('I', 'X');
constexpr uint16_t kTagJP = rvcp::tag('J', 'P');
constexpr uint16_t kTagMR = rvcp::tag('M', 'R');
constexpr uint16_t kTagON = rvcp::tag('O', 'N');
constexpr uint16_t kTagOP = rvcp::tag('O', 'P');
constexpr uint16_t kTagPW = rvcp::tag('P', 'W');
constexpr uint16_t kTagTR = rvcp::tag('T', 'R');

// The 64-bit digest value of a password (no SSRC), big-endian, 8 bytes.
void addHash(CIpRvcpMessage& message, uint16_t tag, const char* password) {
  PasswordDigest digest;
  digest.init(0);
  digest.addText(password);
  const uint64_t value = digest.value();
  uint8_t bytes[8];
  // The shift runs from 56 down to 0, so the order is the same on every host: 0x0102030405060708
  // is sent as 01 02 03 04 05 06 07 08.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  message.setTag(tag);
  message.addField(bytes, sizeof bytes);
}

// The rendering of a password's digest without the SSRC, with its NUL.
void addPlainDigest(CIpRvcpMessage& message, uint16_t tag, const char* password) {
  PasswordDigest digest;
  digest.init(0);
  digest.addText(password);
  message.setTag(tag);
  message.addField(digest.render(), PasswordDigest::kTextLength + 1);
}

// Compares a field with a text over the stored field's length.
bool storedMatches(const char* stored, size_t size, const char* text) {
  // strnlen keeps the comparison inside the field when a stored text fills it without a NUL. Only
  // the stored length counts: a stored "ann" matches "ann" and also "anna", and a name that was
  // cut to the field still matches its full text.
  return std::strncmp(stored, text, strnlen(stored, size)) == 0;
}

void copyText(char* field, size_t size, const char* text) {
  copyField(field, static_cast<int>(size), text);
}

}  // namespace

CIpServComm_GroupClient::CIpServComm_GroupClient(DirectoryHost* handler, uint32_t ssrc)
    : CIpServComm_Client(handler, ssrc) {}

void CIpServComm_GroupClient::setCreateGroup(const char* name, const char* password,
                                             const char* adminPassword) {
  requestList.insert(requestList.begin(), GroupRequestRecord::make(name, password, adminPassword));
}

void CIpServComm_GroupClient::setGroupPasswd(const char* name, const char* password,
                                             const char* adminPassword,
                                             const char* oldAdminPassword) {
  // The record holds only the new passwords, so the old admin password is kept in its own member
  // until onGroupPasswd sends it under OP.
  copyText(this->oldAdminPassword, sizeof this->oldAdminPassword, oldAdminPassword);
  requestList.insert(requestList.begin(), GroupRequestRecord::make(name, password, adminPassword));
}

void CIpServComm_GroupClient::setRenameGroup(const char* name, const char* newName,
                                             const char* adminPassword) {
  // The record takes the new name and oldGroupName the current one. The group password stays empty
  // because RenameGroup sends only the admin password.
  copyText(oldGroupName, sizeof oldGroupName, name);
  requestList.insert(requestList.begin(), GroupRequestRecord::make(newName, "", adminPassword));
}

// The second call for the same state ends the request instead of sending it, which is how the OK
// replies finish their operation. A result of 0 says that the state was entered or left; the
// result of send is not passed on.
int CIpServComm_GroupClient::toggle(DirectoryHost* handler, uint32_t requestState, Send send) {
  if (state == IDLE) {
    state = requestState;
    maxRepeats = kDefaultMaxRepeats;
    wait = repeatWait();
    (this->*send)(handler);
    return 0;
  }
  if (state == requestState) {
    state = IDLE;
    wait = kNoWait;
    repeat = 0;
    return 0;
  }
  return -1;
}

int CIpServComm_GroupClient::createGroup(DirectoryHost* handler) {
  return toggle(handler, CREATE_GROUP_STATE, &CIpServComm_GroupClient::onCreateGroup);
}

int CIpServComm_GroupClient::groupPasswd(DirectoryHost* handler) {
  return toggle(handler, GROUP_PASSWD_STATE, &CIpServComm_GroupClient::onGroupPasswd);
}

int CIpServComm_GroupClient::renameGroup(DirectoryHost* handler) {
  return toggle(handler, RENAME_GROUP_STATE, &CIpServComm_GroupClient::RenameGroup);
}

int CIpServComm_GroupClient::onCreateGroup(DirectoryHost* handler) {
  if (requestList.empty()) return -1;
  const GroupRequestRecord& record = requestList.front();
  CIpRvcpMessage message;
  message.init(kCreateGroup, directory.directorySsrc, true);
  addText(message, rvcp::kTagGN, record.name, kNameSize);
  addHash(message, kTagJP, record.password);
  addHash(message, kTagAP, record.adminPassword);
  processLogLink().printf("CIpServComm_GroupClient(%x)::onCreateGroup: %.32s", self(), record.name);
  return sendToServer(handler, message);
}

int CIpServComm_GroupClient::onGroupPasswd(DirectoryHost* handler) {
  if (requestList.empty()) return -1;
  const GroupRequestRecord& record = requestList.front();
  CIpRvcpMessage message;
  message.init(kGroupPassword, directory.directorySsrc, true);
  addText(message, rvcp::kTagGN, record.name, kNameSize);
  addDigest(message, kTagOP, oldAdminPassword, sizeof oldAdminPassword);
  addHash(message, kTagJP, record.password);
  addHash(message, kTagAP, record.adminPassword);
  processLogLink().printf("CIpServComm_GroupClient(%x)::onGroupPasswd: %.32s", self(), record.name);
  return sendToServer(handler, message);
}

int CIpServComm_GroupClient::RenameGroup(DirectoryHost* handler) {
  if (requestList.empty()) return -1;
  const GroupRequestRecord& record = requestList.front();
  CIpRvcpMessage message;
  message.init(kRenameGroup, directory.directorySsrc, true);
  addText(message, kTagON, oldGroupName, kNameSize);
  addText(message, rvcp::kTagGN, record.name, kNameSize);
  // A rename changes no password, so the record's admin password is the valid one and goes under
  // OP, where onGroupPasswd sends oldAdminPassword.
  addDigest(message, kTagOP, record.adminPassword, sizeof record.adminPassword);
  processLogLink().printf("CIpServComm_GroupClient(%x)::RenameGroup: %.32s -> %.32s", self(),
                          oldGroupName, record.name);
  return sendToServer(handler, message);
}

int CIpServComm_GroupClient::GetGroupList(DirectoryHost* handler, const char* pattern,
                                          int32_t startIndex) {
  // Callers that continue or repeat a listing must set the state to IDLE first, or the next page
  // is refused here.
  if (state != IDLE) return -1;
  // The pattern may be listPattern itself (the next page, a repeat).
  const std::string wanted = pattern != nullptr && pattern[0] != '\0' ? pattern : "*";
  copyText(listPattern, sizeof listPattern, wanted.c_str());
  listStartIndex = startIndex == -1 ? 0 : static_cast<uint32_t>(startIndex);
  state = GROUP_LIST_STATE;
  maxRepeats = kDefaultMaxRepeats;
  wait = repeatWait();
  // The text of the previous page is wiped before the new request, so onGroupList can't read old
  // names again.
  std::memset(groupListText, 0, sizeof groupListText);
  processLogLink().printf("GetGroupList: IDLE ... getting group list ... %.32s, %d, %d",
                          listPattern, static_cast<int>(listStartIndex),
                          static_cast<int>(requestList.size()));
  CIpRvcpMessage message;
  message.init(kGroupList, directory.directorySsrc, true);
  addText(message, kTagGW, listPattern, kNameSize);
  message.setTag(kTagIX);
  message.addUlong(listStartIndex);
  sendToServer(handler, message);
  return 0;
}

// The names matter only when the request starts. In DELETE_NAME_STATE the call just ends the
// request, so ProcessMessage can pass null for both.
int CIpServComm_GroupClient::onDeleteClient(DirectoryHost* handler, const char* name,
                                            const char* group) {
  if (state == IDLE) {
    processLogLink().printf("onDeleteClient: IDLE ... deleting: %.32s... ",
                            name != nullptr ? name : "");
    state = DELETE_NAME_STATE;
    maxRepeats = kDefaultMaxRepeats;
    wait = repeatWait();
    Deletename(handler, name, group);
    return 0;
  }
  if (state == DELETE_NAME_STATE) {
    state = IDLE;
    wait = kNoWait;
    repeat = 0;
    return 0;
  }
  return -1;
}

int CIpServComm_GroupClient::Deletename(DirectoryHost* handler, const char* name,
                                        const char* group) {
  if (name == nullptr || group == nullptr || name[0] == '\0' || group[0] == '\0') return -1;
  bool browsed = false;
  // Both the name and its group must match in the same browsed record. The password comes from
  // requestList instead, from the first record whose name matches the group.
  for (const CIpClientData& peer : directory.browseList) {
    if (storedMatches(peer.name, sizeof peer.name, name) &&
        storedMatches(peer.group, sizeof peer.group, group)) {
      browsed = true;
      break;
    }
  }
  const GroupRequestRecord* request = nullptr;
  for (const GroupRequestRecord& record : requestList) {
    if (storedMatches(record.name, sizeof record.name, group)) {
      request = &record;
      break;
    }
  }
  if (!browsed || request == nullptr) return -1;
  processLogLink().printf("CIpServComm_GroupClient(%x)::Deletename: %.32s @ %.32s (ssrc=%x)",
                          self(), name, group, directory.directorySsrc);
  CIpRvcpMessage message;
  message.init(kDeleteName, directory.directorySsrc, true);
  addPlainDigest(message, kTagPW, request->password);
  addText(message, rvcp::kTagDN, name, kNameSize);
  addText(message, rvcp::kTagGN, group, kNameSize);
  return sendToServer(handler, message);
}

bool CIpServComm_GroupClient::pending(uint32_t requestState, const char* reply) {
  if (state == requestState) return true;
  processLogLink().printf("CIpServComm_GroupClient(%x): %s while no such request waits (state=%x)",
                          self(), reply, state);
  return false;
}

// For the group "ops" and result 1004 the block has 8 bytes: three letters, a NUL and the four
// result bytes in the host's own byte order. With an empty request list the name is empty and the
// block has 5 bytes.
void CIpServComm_GroupClient::notifyCreated(DirectoryHost* handler, uint32_t result) {
  std::vector<uint8_t> block;
  const char* name = requestList.empty() ? "" : requestList.front().name;
  block.insert(block.end(), name, name + strnlen(name, kNameSize));
  block.push_back(0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&result);
  block.insert(block.end(), bytes, bytes + sizeof result);
  handler->notify(kNotifyGroupCreated, block.data(), static_cast<int32_t>(block.size()), 0, 0);
}

void CIpServComm_GroupClient::dropFirstRequest() {
  // Erasing from an empty vector is undefined, and an error reply can arrive when no request
  // record is held.
  if (!requestList.empty()) requestList.erase(requestList.begin());
}

int CIpServComm_GroupClient::ProcessMessage(DirectoryHost* handler, const uint8_t* data,
                                            int length) {
  CIpRvcpMessage message;
  if (!loadReply(message, data, length)) return -1;
  processLogLink().printf("--- Server Message, Group (%u) ---", static_cast<unsigned>(length));
  checkSsrc(message);
  switch (message.type()) {
    case kCreateOk:
      // The toggle: in CREATE_GROUP_STATE the request ends; an OK that comes after the
      // request ended sends the create request once more.
      processLogLink().printf("Create Group Ok");
      createGroup(handler);
      notifyCreated(handler, 0);
      return 1;
    case kCreateError:
      processLogLink().printf("Error creating group: %.32s, %d, %d",
                              requestList.empty() ? "" : requestList.front().name,
                              static_cast<int>(kCreateRefused),
                              static_cast<int>(requestList.size()));
      // The notification reads the group name from the front record, so it must come before that
      // record is dropped.
      notifyCreated(handler, kCreateRefused);
      dropFirstRequest();
      return 1;
    case kPasswordOk:
      processLogLink().printf("Change Group Passwd Ok");
      groupPasswd(handler);
      handler->notify(kNotifyPasswordChanged, nullptr, 0, 0, 0);
      return 1;
    case kRenameOk:
      processLogLink().printf("Rename Group Ok");
      renameGroup(handler);
      handler->notify(kNotifyGroupRenamed, nullptr, 0, 0, 0);
      return 1;
    case kPasswordError:
    case kRenameError:
      processLogLink().printf("ERROR");
      // When the error reply lacks its code or message, the state and the request record stay as
      // they are; only a complete error ends the request.
      if (reportServerError(handler, message, "Server message corrupted: no code",
                            "Server message corrupted: no message") < 0)
        return -1;
      state = IDLE;
      dropFirstRequest();
      return 1;
    case kGroupListReply:
      processLogLink().printf("GROUP LIST");
      return onGroupListReply(handler, message);
    case kDeleteNameReply:
      // Without this check, a reply arriving in IDLE would enter DELETE_NAME_STATE with null
      // names, and nothing would be sent.
      if (pending(DELETE_NAME_STATE, "Delete name reply"))
        onDeleteClient(handler, nullptr, nullptr);
      return 1;
    default:
      // A message of unknown type counts as handled, but it also ends whatever request is waiting.
      logUnknown("CIpServComm_GroupClient", message);
      state = IDLE;
      return 1;
  }
}

// All four fields are read before a member is written, so a page with a missing field leaves the
// previous text and counts untouched. The index must be present, but its value is not compared
// with listStartIndex.
int CIpServComm_GroupClient::onGroupListReply(DirectoryHost* handler, CIpRvcpMessage& message) {
  uint32_t index = 0;
  uint32_t records = 0;
  uint32_t most = 0;
  if (!message.getUlong(kTagIX, &index)) return reportError("Server message corrupted: no index");
  if (!message.getUlong(kTagTR, &records))
    return reportError("Server message corrupted: no records");
  if (!message.getUlong(kTagMR, &most))
    return reportError("Server message corrupted: no MAX RECORDS");
  char text[kListTextSize];
  uint32_t length = 0;
  if (!message.getField(kTagGL, text, &length, kListTextSize - 1))
    return reportError("Server message corrupted: no list");
  // The cut leaves at least one zero byte from the memset behind the text, so the text always ends
  // in a NUL.
  if (length > kListTextSize - 1) length = kListTextSize - 1;
  std::memset(groupListText, 0, sizeof groupListText);
  std::memcpy(groupListText, text, length);
  groupRecords = records;
  groupMaxRecords = most;
  char shown[kLoggedBytes + 1];
  processLogLink().printf("---- List (%d, %d) of len %d : %s", static_cast<int>(records),
                          static_cast<int>(most), static_cast<int>(length),
                          printable(groupListText, length, shown, sizeof shown));
  onGroupList(handler);
  return 1;
}

int CIpServComm_GroupClient::onGroupList(DirectoryHost* handler) {
  if (state == IDLE) return 0;
  if (state != GROUP_LIST_STATE) return -1;
  processLogLink().printf("onGroupList: GROUP_LIST_STATE");
  // Parsing starts at 1, so the first character is never part of a name. In "&ops&dev#" the first
  // name runs from 1 to 3 and the second from 5 to 7; at 9 the NUL gives an empty name, which ends
  // the loop. Two separators in a row end it too.
  for (int at = 1; at < kListTextSize;) {
    const int start = at;
    while (at < kListTextSize && groupListText[at] != '&' && groupListText[at] != '#' &&
           groupListText[at] != '\0')
      ++at;
    if (at == start) break;
    const std::string name(groupListText + start, static_cast<size_t>(at - start));
    ++at;
    addGroup(GroupRequestRecord::make(name.c_str(), "", ""));
  }
  // GetGroupList refuses any state but IDLE, so this must come before the request for the next
  // page.
  state = IDLE;
  // A full page means there may be more: 20 records of at most 20 at index 0 lead to a request for
  // index 1, while 7 of 20 end the listing. The test for zero stops a reply of 0 of 0 from asking
  // for pages forever.
  if (groupRecords == groupMaxRecords && groupMaxRecords != 0) {
    const std::string pattern(listPattern, strnlen(listPattern, sizeof listPattern));
    GetGroupList(handler, pattern.c_str(), static_cast<int32_t>(listStartIndex + 1));
    return 0;
  }
  wait = kNoWait;
  repeat = 0;
  // State, wait and repeat are settled before the host is notified, so a new request the host
  // starts from inside the notification is not overwritten here.
  reportGroupList(handler);
  return 0;
}

// Each name is followed by a NUL, so "ops" and "dev" give 8 bytes; an empty list is sent as a null
// pointer with length 0. The names are copied out before the list is cleared. Afterwards
// Deletename finds no password for a group until a new record is added.
void CIpServComm_GroupClient::reportGroupList(DirectoryHost* handler) {
  std::vector<uint8_t> block;
  for (const GroupRequestRecord& record : requestList) {
    processLogLink().printf("Copy to array for send-out: %.32s", record.name);
    block.insert(block.end(), record.name, record.name + strnlen(record.name, sizeof record.name));
    block.push_back(0);
  }
  requestList.clear();
  handler->notify(kNotifyGroupList, block.empty() ? nullptr : block.data(),
                  static_cast<int32_t>(block.size()), 0, 0);
}

void CIpServComm_GroupClient::onTimedout(DirectoryHost* handler) {
  if (state == GROUP_LIST_STATE) {
    ++repeat;
    // With maxRepeats at 3, the first three timeouts ask for the same page again and the fourth
    // gives up. The names gathered so far are then still reported.
    if (repeat <= maxRepeats) {
      const std::string pattern(listPattern, strnlen(listPattern, sizeof listPattern));
      state = IDLE;
      GetGroupList(handler, pattern.c_str(), static_cast<int32_t>(listStartIndex));
      return;
    }
    repeat = 0;
    // The state is still GROUP_LIST_STATE during this notification, so a GetGroupList call made
    // from it returns -1.
    reportGroupList(handler);
    state = IDLE;
    wait = kNoWait;
    return;
  }
  // Other requests are not sent again: one timeout ends them without a notification, and their
  // record stays in requestList.
  state = IDLE;
  wait = kNoWait;
  repeat = 0;
}

void CIpServComm_GroupClient::reset() {
  // Only the state changes; wait, repeat and the request list keep their values.
  state = IDLE;
  processLogLink().printf("CIpServComm_GroupClient(%x)::Resetting state=%u", self(), state);
}

int CIpServComm_GroupClient::identity(DirectoryHost* handler, const char* name, const char* group,
                                      const char* grpPwd, uint8_t status, uint8_t publish,
                                      uint32_t ssrc, uint8_t steal) {
  // A listing still waiting at this point would, after a timeout, ask again from index 0.
  listStartIndex = 0;
  return CIpServComm_Client::identity(handler, name, group, grpPwd, status, publish, ssrc, steal);
}
