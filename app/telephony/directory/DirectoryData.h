// The directory data of a call handler and its clients: the SSRC of every directory
// datagram, the unit's own identities, the watched peers (buddies), the devices of a
// browsed group and the directory servers in order of use. Read and written by the
// directory clients and the call handler on the process's one thread; no lock. Not
// persistent: it lives as long as its handler.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/telephony/directory/CIpClientData.h"

// A list of directory records. Positions into it (the peer-list cursor) stay valid while
// other entries are added or removed.
using CIpClientDataList = std::list<CIpClientData>;

// One entry of a client's request list (the group client's use).
struct GroupRequestRecord {
  static constexpr int kNameSize = 32;
  static constexpr int kPasswordSize = 64;
  char name[kNameSize] = {};
  char password[kPasswordSize] = {};
  char adminPassword[kPasswordSize] = {};

  // Texts cut to their fields.
  static GroupRequestRecord make(const char* name, const char* password, const char* adminPassword);
  // The public group with its default password and no administrator password.
  static GroupRequestRecord publicGroup();
};
static_assert(sizeof(GroupRequestRecord) == 160);

// One directory server: its dotted IPv4 address (no spaces) and its host name, empty
// for servers that a server announced.
struct DirectoryServerEntry {
  std::string address;
  std::string name;
};

// The directory data of one call handler: it owns one and hands it to each of its
// directory clients; a test builds its own.
struct DirectoryData {
  DirectoryData() = default;
  // activePeerList points into the object itself.
  DirectoryData(const DirectoryData&) = delete;
  DirectoryData& operator=(const DirectoryData&) = delete;

  // Empties every list, points activePeerList at buddyList and clears directorySsrc.
  void reset();

  // The SSRC in the header of every directory datagram, and the SSRC replies must carry.
  uint32_t directorySsrc = 0;
  // The unit's own identities; the first is the one registration sends and every client
  // reads. Never empty once the first client exists.
  std::vector<CIpClientData> identityList;
  // The peers whose status the unit watches.
  CIpClientDataList buddyList;
  // The devices of a browsed group.
  CIpClientDataList browseList;
  // The list that peer updates, device lists and peer reports work on: buddyList, or
  // browseList while a browse runs.
  CIpClientDataList* activePeerList = &buddyList;
  // The directory servers in order of use; the first is the server in use.
  std::vector<DirectoryServerEntry> directoryServers;
};
