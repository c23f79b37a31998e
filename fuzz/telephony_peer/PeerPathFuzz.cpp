// Feeds arbitrary datagrams to the call engine as the frame does with received
// datagrams: the peer path, then the server path when the peer path declines. The
// input picks a starting situation (idle, a direct call, a relayed call, a server call)
// and then holds records of a source selector, a u16 length and that many datagram
// bytes. Every run starts from a new handler on a recording host, so runs are
// independent; a sent datagram that does not load is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "HandlerTestReader.h"
#include "RecordingHost.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/directory/DirectoryData.h"

namespace {

constexpr uint32_t kPeer = 0x0A000002;
constexpr uint32_t kServer = 0x0A090909;
constexpr uint32_t kRelay = 0x0A070707;
constexpr uint32_t kStranger = 0x0A000042;
constexpr uint16_t kPeerPort = 9150;
constexpr uint32_t kPeerSsrc = 0x11223344;
constexpr uint32_t kDirectorySsrc = 0xD1D2D3D4;

void prepare(qntest::RecordingHost& host, uint8_t situation) {
  host.init();
  host.directoryData().directorySsrc = kDirectorySsrc;
  host.directoryData().directoryServers.push_back({"10.9.9.9", ""});
  host.codecNames = {"AAC-LD/48000/2", "G.722/16000/1"};
  fieldsOf(host).mode() = situation & 0x10 ? kModeServerBlocked : kModeIdle;
  const uint32_t kind = situation % 4;
  if (kind == 0) return;
  const AddressBlock block = AddressBlock::of(kind == 3 ? 0 : kPeer);
  CallKey key = CallKey::make(&block, kind == 3 ? 0 : kPeerPort, kPeerSsrc, kind == 3 ? 0x42 : 0);
  auto state = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                                   host.directoryData().identityList);
  CIpClientData& p = state->peer;
  p.valid = 1;
  p.publicIp = kPeer;
  p.publicPort = kPeerPort;
  p.ssrc = kPeerSsrc;
  p.requestId = 0x42;
  copyField(p.name, sizeof p.name, "Studio A");
  copyField(p.group, sizeof p.group, "east");
  static constexpr uint32_t kStates[] = {CC_IDLE, CC_ACCEPT, CC_RELAY_CSD, CC_SRV_EXPECT_USER_RSD};
  state->state = p.callState = kStates[kind];
  if (kind == 2) {
    p.relayIp = kRelay;
    p.relayPort = 40000;
    p.relayed = 1;
  }
  if (kind == 3) p.connectionType = CIpClientData::kConnectionViaServer;
  state->currentClient = p;
  state->ownPort = 9151;
  fieldsOf(host).states()[key] = std::move(state);
  fieldsOf(host).currentKey() = key;
}

uint32_t sourceOf(uint8_t selector) {
  switch (selector % 5) {
    case 0: return kPeer;
    case 1: return kServer;
    case 2: return kRelay;
    case 3: return 0;
    default: return kStranger;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  qntest::ManualClock clock;
  auto host = std::make_unique<qntest::RecordingHost>();
  prepare(*host, data[0]);
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    size_t length = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    const std::vector<uint8_t> datagram(data + at, data + at + length);
    at += length;
    host->receive(datagram, sourceOf(selector), static_cast<uint16_t>(9150 + (selector >> 4)),
                  static_cast<uint16_t>(9151 + (selector & 1)));
    // The zero key always holds the default state, and the current key names a state.
    if (!fieldsOf(host).states().begin()->first.isZero() || host->defaultState() == nullptr)
      __builtin_trap();
    if (fieldsOf(host).states().find(fieldsOf(host).currentKey()) == fieldsOf(host).states().end())
      __builtin_trap();
  }
  for (const qntest::SentDatagram& sent : host->datagrams)
    if (!sent.bytes.empty() && !sent.loaded()) __builtin_trap();
  host.reset();
  return 0;
}
