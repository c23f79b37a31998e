/*
 * Moves interface records through a message cursor and derives one state from them. read and write
 * handle the fields in the same order, so a change to one needs the same change in the other.
 * evaluate goes from presence through configuration to the gateway and returns at the first check
 * that decides; it takes the whole array because its last check compares gateways across
 * interfaces.
 */
#include "app/common/IfcStatus.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"

const char* const ifcStatusNames[IfcStatus::kInterfaces] = {"LAN", "WAN", "Wifi/WLAN", "EVDO/UMTS"};

const char ifcStateWords[] =
    ":UP & RUNNING:Unknown Interface:No cable connected:Not present:No DHCP yet:Configuring...:No "
    "Gateway!:"
    "Gateway unreachable!:Invalid IP address!:Multiple Gateways!";

bool IfcStatus::read(IfcStatus& record, QNTudpcommMsg& message) {
  if (message.remaining() < kWireSize) {
    message.skip(message.remaining());
    return false;
  }
  message.getU32(record.address);
  message.getU32(record.netmask);
  message.getU32(record.gateway);
  message.getU64(record.mac);
  message.getU8(record.dhcp);
  // On the wire configured comes before present, the reverse of their order in the struct.
  message.getU8(record.configured);
  message.getU8(record.present);
  return true;
}

void IfcStatus::write(const IfcStatus& record, QNTudpcommMsg& message) {
  message.putU32(record.address).putU32(record.netmask).putU32(record.gateway).putU64(record.mac);
  message.putU8(record.dhcp).putU8(record.configured).putU8(record.present);
}

int IfcStatus::evaluate(const IfcStatus records[kInterfaces], int i, bool gatewayOptional) {
  if (i < 0 || i >= kInterfaces) return kUnknownInterface;
  const IfcStatus& r = records[i];
  // Interfaces 0 and 1 are wired, so absence there means no cable.
  if (r.present == 0) return i <= 1 ? kNoCable : kNotPresent;
  if (r.configured == 0) return r.dhcp != 0 ? kNoDhcpYet : kConfiguring;
  if ((r.address & ~r.netmask) == 0) return kInvalidAddress;
  if (r.gateway == 0) return gatewayOptional ? kUpAndRunning : kNoGateway;
  const uint32_t subnet = r.gateway & r.netmask;
  if (subnet != (r.address & r.netmask)) return kGatewayUnreachable;
  // Under netmask 0xFFFFFF00, two gateways that differ just in their last byte mask to the same
  // subnet and match here.
  for (int j = 0; j < kInterfaces; ++j) {
    if (j != i && (records[j].gateway & r.netmask) == subnet) return kInvalidAddress;
  }
  return kUpAndRunning;
}
