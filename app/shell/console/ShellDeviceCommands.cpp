/*
 * Console handlers that work on the unit itself and send no message to another process. The two
 * EEPROM handlers open the chip behind kWanInterface through a local QNTethEeprom, print what they
 * find and close it before they return; the third asks isPortBindable about one port or a table of
 * them. They report to the shell they are given and return kDone, kBad for words they cannot use,
 * or kFailed after the reason was printed.
 */
#include "app/shell/console/ShellDeviceCommands.h"

#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/hub/isPortBindable.h"
#include "QNFTlib/net/QNTethEeprom.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/HubClient.h"

namespace {
constexpr int kDone = 0;
constexpr int kBad = 2;
constexpr int kFailed = 3;
constexpr int64_t kMaxPort = 32767;

// Both results are four characters wide, as in udp below, so the names in the port table line up
// whether or not a port can be bound.
const char* tcp(uint16_t port) {
  return isPortBindable(port, QNNportProbe::kStream) ? "TCP " : "    ";
}
const char* udp(uint16_t port) {
  return isPortBindable(port, QNNportProbe::kDatagram) ? "UDP " : "    ";
}

// Writes the address of word 1: 0, or kFailed after printing why.
int writeMac(QNTcommand& shell, QNTethEeprom& chip, const QNTcmdArgs& args) {
  QNTmacAddr mac;
  const int error = mac.fromText(args.argCStr(1));
  if (error != 0) {
    shell << "Cannot convert MAC address, error " << error << QNmNl;
    return kFailed;
  }
  // Neither a group address nor a locally administered one.
  if ((mac.bytes[0] & 0x03) != 0) {
    // A first byte of 01 or 02 ends here, while 00 or 04 passes. The test comes before writeMac,
    // so a refused address leaves the chip as it was.
    shell.printLine("Invalid MAC addess bits 0/1");
    return kFailed;
  }
  const int written = chip.writeMac(ShellDevice::kMacOffset, mac.toU64(), ShellDevice::kWriteMagic);
  if (written < 0) {
    shell << "Cannot write MAC address, error " << written << QNmNl;
    return kFailed;
  }
  return kDone;
}
}  // namespace

namespace ShellDevice {

// The entry with port 0 has to stay last: bindport walks the table until it meets it and has no
// other end test.
const KnownPort kKnownPorts[] = {
    {22, "SSH"},
    {68, "dhclient"},
    {80, "HTTP"},
    {93, "quellintlrd"},
    {161, "SNMP"},
    {2060, "quellingpr"},
    {4000, "quellinadvd"},
    {4001, "quellinadvd"},
    {4010, "portman/TLRD"},
    {5060, "SIP"},
    {7177, "HTMLjava"},
    {7996, "LogView"},
    {7997, "Logger"},
    {QNNhub::kPort, "CoreMessaging"},
    {9111, "TelephonyLogger"},
    {9150, "RTP/Codec"},
    {9151, "RTP/Codec1"},
    {9152, "RTP/Codec2"},
    {9153, "RTP/Codec3"},
    {0, nullptr},
};

int eeprom(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  QNTethEeprom chip;
  chip.open(kWanInterface);
  (void)chip.dump(shell);  // a failure is printed
  char id[QNTethEeprom::kIdBufferSize] = {};
  // After a failed read the text is emptied, so the line below prints as "Serial number []".
  if (chip.readIdString(id) < 0) id[0] = '\0';
  shell << "Serial number [" << id << "]" << QNmNl;
  chip.close();
  return kDone;
}

int wanmac(QNTcommand& shell, QNTcmdArgs& args) {
  QNTethEeprom chip;
  chip.open(kWanInterface);
  shell << "WAN eth chip EEPROM size is " << chip.size() << " bytes" << QNmNl;
  // The count includes the command word, so 2 means that an address was given. After a successful
  // write, as without one, the address is read from the chip, so the line shows what is stored
  // there.
  int result = args.count() == 2 ? writeMac(shell, chip, args) : kDone;
  if (result == kDone) {
    // An address takes 48 bits and cannot reach the sign bit of the result, which leaves the
    // negative values free for errors.
    const int64_t value = chip.readMac(kMacOffset);
    if (value >= 0) {
      QNTmacAddr mac;
      mac.setU64(static_cast<uint64_t>(value));
      shell << "MAC address is " << mac << QNmNl;
    } else {
      shell << "Cannot read MAC address, error " << value << QNmNl;
      result = kFailed;
    }
  }
  // Failures above only set result and do not return, so the chip is closed on each path.
  chip.close();
  return result;
}

int bindport(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() == 1) {
    shell.printLine("Bindable ports:");
    for (const KnownPort* p = kKnownPorts; p->port != 0; ++p)
      shell << QNTsetwf(6, ' ') << p->port << ": " << tcp(p->port) << udp(p->port) << "   "
            << p->name << QNmNl;
    return kDone;
  }
  int64_t port = 0;
  // At most 32767 gets through, so the cast below loses nothing.
  if (!args.getIntInRange(1, port, 0, kMaxPort)) return kBad;
  const auto p = static_cast<uint16_t>(port);
  shell << "Port " << p << " bindable as "
        << (isPortBindable(p, QNNportProbe::kStream) ? "TCP " : "")
        << (isPortBindable(p, QNNportProbe::kDatagram) ? "UDP " : "") << QNmNl;
  return kDone;
}

}  // namespace ShellDevice
