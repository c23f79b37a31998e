#include "app/telephony/directory/DirectoryData.h"

#include "app/common/PublicGroup.h"

uint32_t directorySsrc = 0;
std::vector<CIpClientData> identityList;
CIpClientDataList buddyList;
CIpClientDataList browseList;
CIpClientDataList* activePeerList = &buddyList;
std::vector<DirectoryServerEntry> directoryServers;

GroupRequestRecord GroupRequestRecord::make(const char* name, const char* password,
                                            const char* adminPassword) {
  GroupRequestRecord record;
  copyField(record.name, kNameSize, name);
  copyField(record.password, kPasswordSize, password);
  copyField(record.adminPassword, kPasswordSize, adminPassword);
  return record;
}

GroupRequestRecord GroupRequestRecord::publicGroup() {
  return make(kPublicGroupName, publicGroupPassword(), "");
}

void resetDirectoryData() {
  directorySsrc = 0;
  identityList.clear();
  buddyList.clear();
  browseList.clear();
  activePeerList = &buddyList;
  directoryServers.clear();
}
