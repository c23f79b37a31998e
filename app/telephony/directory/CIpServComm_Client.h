// The base of the directory-server clients (status, connect, group and location): the
// state, wait and repeat fields every client keeps, the operations on the own
// identities and the peer lists, the peer-list text, the report of peer lists to the
// host and the conventions of every directory datagram (build and send, reply checks,
// error reports). Each client derives from it and adds its own steps; the base has no
// virtual operations and is never used on its own. Not for the NAT detector, which has
// its own conventions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/telephony/base/CTimer.h"
#include "app/telephony/directory/CIpClientData.h"
#include "app/telephony/directory/DirectoryData.h"

class CIpRvcpMessage;
class DirectoryHost;

class CIpServComm_Client {
 public:
  // The state every client starts and ends in.
  static constexpr uint32_t IDLE = 1;
  static constexpr int32_t kNoWait = -1;
  static constexpr int32_t kDefaultMaxRepeats = 5;
  static constexpr int kListTextSize = 1400;
  // The longest peer-list text (the buffer less its terminating NUL).
  static constexpr int kMaxPeerListText = kListTextSize - 1;
  static constexpr int kStatusBytesSize = 2048;
  static constexpr int kNameSize = CIpClientData::kNameSize;

  // Result codes of error replies (RC).
  static constexpr uint32_t RESULT_CODE_OK = 1;
  static constexpr uint32_t RESULT_CODE_BAD_GROUP = 100;
  static constexpr uint32_t RESULT_CODE_BAD_PASS = 101;
  static constexpr uint32_t RESULT_CODE_SESSION_EXPIRED = 102;
  static constexpr uint32_t RESULT_CODE_NOT_FOUND = 103;

  // Notification numbers of the peer-list reports.
  static constexpr int kNotifyPeerStatus = 8;
  static constexpr int kNotifyClientList = 9;
  static constexpr int kNotifyPartialList = 10;
  static constexpr int kNotifyServerError = 18;

  // ssrc: the handler's SSRC, which becomes directorySsrc. The client works on the
  // handler's directory data. Makes the default own identity when there is none yet.
  CIpServComm_Client(DirectoryHost* handler, uint32_t ssrc);
  ~CIpServComm_Client() = default;
  CIpServComm_Client(const CIpServComm_Client&) = delete;
  CIpServComm_Client& operator=(const CIpServComm_Client&) = delete;

  // ---- identities ----
  // Replaces the first own identity (name, group and group password keep at most 32
  // characters each, without NUL at full length; an empty group is "public", an empty
  // password the public group's default password); 1.
  int identity(DirectoryHost* handler, const char* name, const char* group, const char* grpPwd,
               uint8_t status, uint8_t publish, uint32_t ssrc, uint8_t steal);
  // The first own identity (the identity list is never empty once a client exists).
  CIpClientData& ownIdentity();
  // Replaces the first own identity with the record.
  void replaceOwnIdentity(const CIpClientData& record);
  void setOwnNatType(uint32_t natType);
  // Removes the first identity with the record's publicIp, publicPort and name.
  void removeIdentity(const CIpClientData& record);
  // The host-order address of the first directory server; 0 without servers.
  uint32_t serverAddress() const;
  static uint64_t hardwareId();

  // ---- peer lists ----
  // 0 added, -1 an entry with the same name and group is there.
  int addPeer(const CIpClientData& record);
  // 0 added, -1 an entry has the record's name.
  int addGroup(const GroupRequestRecord& record);
  int saveContact(CIpClientData& record);
  void removePeer(const char* name, const char* group);
  void removeGroupPeer(const char* group);
  // The next name of the received device list in listText: start and length, or null
  // when the name is empty. position starts at 0.
  const char* nextListName(int& position, int& length) const;
  void startPeerList();
  // Appends peers from cursor on (at most limit of them; peers without a group are
  // passed over and not counted) to the text in buffer (of kListTextSize bytes,
  // normally listText); the text's length. startCursor keeps where it began; cursor
  // ends behind the last peer taken and the ungrouped ones after it (the end of
  // activePeerList when every peer went in), so the next text continues there.
  int buildPeerList(char* buffer, int limit);
  void notifyPeerList(DirectoryHost* handler);
  void notifyPartialList(DirectoryHost* handler);
  void notifyEmptyList(DirectoryHost* handler);

  // ---- directory datagrams ----
  // Logs "Error: text"; -1.
  int reportError(const char* text);
  static const char* resultCodeName(uint32_t code);
  // Adds a text field with its NUL, cut to maximum bytes (a text of maximum characters
  // or more is sent as maximum bytes without NUL); the addField result.
  static int addText(CIpRvcpMessage& message, uint16_t tag, const char* text, int maximum);
  // The 10-character digest of a password with an SSRC (case folded, the SSRC's bytes
  // lowest first), as PW, PH and the peer-list text carry it.
  static std::string digestText(const char* password, uint32_t ssrc);
  // Adds the 11-byte digest (rendering and NUL) of a password with directorySsrc; the
  // password is read up to its NUL, at most size bytes (a full field has no NUL).
  int addDigest(CIpRvcpMessage& message, uint16_t tag, const char* password, size_t size) const;
  // Scrambles the finished datagram and hands it to the handler for the first
  // directory server (port 0); the handler's result, or -1 for a refused datagram.
  int sendToServer(DirectoryHost* handler, CIpRvcpMessage& message);
  // Loads a reply; logs "Fatal error: Parsing failed" when it is refused.
  static bool loadReply(CIpRvcpMessage& message, const uint8_t* data, int length);
  // Logs a header SSRC other than directorySsrc (the reply is taken all the same).
  void checkSsrc(const CIpRvcpMessage& message) const;
  // An error reply (RC, MS) to the host as notification 18: the u32 code and the text,
  // handed over with the length of the MS field (so the text's last four bytes stay
  // behind; the host knows the group errors by what is left of their texts), or with
  // wholeText the code and the whole text with its NUL. -1 (with reportError) when RC or
  // MS is missing, else 1.
  int reportServerError(DirectoryHost* handler, CIpRvcpMessage& message, const char* noCodeText,
                        const char* noMessageText, bool wholeText = false);
  // Copies the field (DL of a device list) into listText: at most the buffer less one
  // byte, always ended by a NUL; receivedLength = the bytes taken. False when missing.
  bool takeListText(CIpRvcpMessage& message, uint16_t tag);
  // Received bytes as a text for a log line: up to a NUL, at most size - 1 (and at most
  // kLoggedBytes) bytes, unprintable bytes as '.'; out.
  static const char* printable(const void* bytes, uint32_t length, char* out, int size);
  static constexpr int kLoggedBytes = 256;
  // Logs "<clientName>::Unknown(type): text" with the datagram's bytes from the first
  // field on as text: at most 256 bytes, up to a NUL, unprintable bytes as '.'.
  static void logUnknown(const char* clientName, const CIpRvcpMessage& message);

  // The client's address as the 32-bit number its log lines show.
  uint32_t logId() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }

  // The usual reply wait, 2 s + 0.5 s per repeat.
  int32_t repeatWait() const { return 2000000 + 500000 * repeat; }

  // ---- fields ----
  DirectoryHost* handlerData;
  // The handler's directory data (identities, peer lists, servers, SSRC).
  DirectoryData& directory;
  std::vector<GroupRequestRecord> requestList;
  int32_t wait = kNoWait;
  int32_t repeat = 0;
  int32_t maxRepeats = kDefaultMaxRepeats;
  uint32_t timeoutCount = 0;
  uint32_t sentCount = 0;
  uint8_t registered = 0;
  uint32_t state = IDLE;
  char browsePattern[kNameSize] = {};
  char listText[kListTextSize] = {};
  uint8_t statusBytes[kStatusBytesSize] = {};
  uint32_t receivedLength = 0;
  uint32_t perRequestLimit = 0;
  uint32_t listTextLength = 0;
  uint8_t morePages = 0;
  uint32_t transactionId = 0;
  uint32_t recordCount = 0;
  uint32_t maxRecords = 0;
  uint32_t listIndex = 0;
  uint8_t allPages = 1;
  // Positions in activePeerList (set again whenever activePeerList changes).
  CIpClientDataList::iterator cursor;
  CIpClientDataList::iterator startCursor;
  uint8_t clearBrowseOnStatus = 0;
  uint8_t firstUpdate = 0;
  uint8_t browseMode = 0;
  char requestedName[kNameSize] = {};
  char requestedGroup[kNameSize] = {};
  CIpClientDataList contactRecords;
  CTimer timer;

 protected:
  // The report block of activePeerList (name, NUL, group, NUL, status per entry; the
  // own identity left out); entries without a group get status 10.
  std::vector<uint8_t> peerReport(bool perEntryLines);
};
