/*
 * Builds group request records from loose texts and puts the shared directory data back to its
 * starting state, for the directory clients to fill again.
 */
#include "app/telephony/directory/DirectoryData.h"

#include "app/common/PublicGroup.h"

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

void DirectoryData::reset() {
  directorySsrc = 0;
  identityList.clear();
  buddyList.clear();
  browseList.clear();
  // A browse may have left this on browseList. The lists are members, so the pointer itself stays
  // good, but positions kept into them end with clear().
  activePeerList = &buddyList;
  directoryServers.clear();
}
