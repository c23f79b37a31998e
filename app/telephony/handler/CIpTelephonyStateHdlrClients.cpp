// The handler's directory-client members: creating and deleting the clients, the
// unit's SSRC and the shared directory data as the call engine reads it.
#include <memory>
#include <new>
#include <vector>

#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/directory/SsrcSource.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

namespace {

// Deletes the clients of one table and leaves its entries null.
template <class Client>
void deleteAll(std::vector<Client*>& table) {
  // The entry is taken by reference, so the null reaches the table itself. The table keeps its
  // length, and readers of entry 0 then find null instead of a deleted client.
  for (Client*& client : table) {
    delete client;
    client = nullptr;
  }
}

}  // namespace

// Fills the last slot of every client table. With rebuild a null slot is appended to each table
// first; without it the tables must already hold one, because size() - 1 of an empty table wraps
// around. The first failed allocation returns -1 and leaves the clients made so far in their
// slots.
int CIpTelephonyStateHdlr::createClients(bool rebuild) {
  if (rebuild) {
    states[CallKey()] = nullptr;
    statusClients.push_back(nullptr);
    connectClients.push_back(nullptr);
    groupClients.push_back(nullptr);
    locationClients.push_back(nullptr);
    natDetectors.push_back(nullptr);
  }
  // One index serves all five tables, so they have to grow together: with three entries each, the
  // new clients go to index 2.
  const size_t index = statusClients.size() - 1;
  auto idle = std::unique_ptr<CIpTelephonyState>(
      new (std::nothrow) CIpTelephonyState(serverRecord, directory.identityList));
  if (!idle) return -1;
  // The old idle state is replaced only now, so a failed allocation leaves it in place.
  states[CallKey()] = std::move(idle);

  auto* status = new (std::nothrow) CIpServComm_StatusClient(this, ssrc);
  if (status == nullptr) return -1;
  statusClients[index] = status;
  auto* nat = new (std::nothrow) CIpServComm_NatDetect(this, ssrc);
  if (nat == nullptr) return -1;
  natDetectors[index] = nat;
  auto* connect = new (std::nothrow) CIpServComm_ConnectClient(this, ssrc);
  if (connect == nullptr) return -1;
  connectClients[index] = connect;
  auto* group = new (std::nothrow) CIpServComm_GroupClient(this, ssrc);
  if (group == nullptr) return -1;
  groupClients[index] = group;
  auto* location = new (std::nothrow) CIpServComm_LocationClient(this, ssrc);
  if (location == nullptr) return -1;
  locationClients[index] = location;
  nat->setSsrc(ssrc);
  return 0;
}

void CIpTelephonyStateHdlr::deleteClients() {
  deleteAll(statusClients);
  deleteAll(groupClients);
  deleteAll(locationClients);
  deleteAll(connectClients);
  deleteAll(natDetectors);
}

uint32_t CIpTelephonyStateHdlr::newSsrc() {
  // The draw is logged as the seed; the SSRC is the draw with its bytes reversed.
  const uint32_t seed = drawSsrc();
  logLink_.printf("ssrc-seed: %x\n", seed);
  // A draw of 0x11223344 becomes 0x44332211.
  ssrc = __builtin_bswap32(seed);
  return ssrc;
}

uint32_t CIpTelephonyStateHdlr::getSsrc(bool renew) {
  // An ssrc of 0 counts as not drawn yet, so the first call draws one even without renew.
  return ssrc != 0 && !renew ? ssrc : newSsrc();
}

uint32_t CIpTelephonyStateHdlr::sendSsrc() {
  // Without a status client each call draws again and overwrites ssrc. The table needs at least
  // one entry, which may be null.
  return statusClients[0] != nullptr ? directory.directorySsrc : newSsrc();
}

uint32_t CIpTelephonyStateHdlr::serverAddress(uint32_t /*value*/) {
  return statusClients[0] != nullptr ? statusClients[0]->serverAddress() : 0;
}

const std::vector<CIpClientData>& CIpTelephonyStateHdlr::ownIdentityList() const {
  return directory.identityList;
}

uint32_t CIpTelephonyStateHdlr::directorySsrcValue() const { return directory.directorySsrc; }

CIpClientData CIpTelephonyStateHdlr::templateRecord() const { return CIpClientData(); }
