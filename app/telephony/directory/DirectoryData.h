// The directory data that the whole process shares: the SSRC of every directory
// datagram, the unit's own identities, the watched peers (buddies), the devices of a
// browsed group and the directory servers in order of use. One instance per process,
// read and written by the directory clients and the call handler on the process's one
// thread; no lock. Not persistent: it lives as long as the process.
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

// The SSRC in the header of every directory datagram, and the SSRC replies must carry.
extern uint32_t directorySsrc;
// The unit's own identities; the first is the one registration sends and every client
// reads. Never empty once the first client exists.
extern std::vector<CIpClientData> identityList;
// The peers whose status the unit watches.
extern CIpClientDataList buddyList;
// The devices of a browsed group.
extern CIpClientDataList browseList;
// The list that peer updates, device lists and peer reports work on: buddyList, or
// browseList while a browse runs.
extern CIpClientDataList* activePeerList;
// The directory servers in order of use; the first is the server in use.
extern std::vector<DirectoryServerEntry> directoryServers;

// Empties every list, points activePeerList at buddyList and clears directorySsrc (at
// process exit, and between tests).
void resetDirectoryData();
