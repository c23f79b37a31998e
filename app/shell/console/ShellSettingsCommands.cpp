/*
 * Turns typed settings commands into messages on the shell's link. A handler checks its words,
 * then an Update collects items in the link's shared transmit message and send() passes it to one
 * process type. Since that message is shared, one must be finished and sent before the next is
 * started. Reading back takes another path: startQuery lists the wanted ids, ask waits for the
 * answer, and its fields are read in order.
 */
#include "app/shell/console/ShellSettingsCommands.h"

#include <cstdint>

#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "QNFTlib/sysvar/lean/QNTsvarLeanStr.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/shell/console/ShellState.h"
#include "app/shell/console/ShellTestSetup.h"
#include "app/shell/console/ShellTx.h"

namespace {
using QNNclientType::kCodec;
using QNNclientType::kCore;
using QNNclientType::kNetkeeper;
using ShellTx::putWord;
using ShellTx::start;

// These are positions in shellResultTexts: 1 prints "OK" and 2 "Bad parameter", while 0 and 3 have
// empty texts, so a handler returning those prints whatever the user should see.
constexpr int kDone = 0;
constexpr int kOk = 1;
constexpr int kBad = 2;
constexpr int kFailed = 3;

using namespace QNNsysvar;
constexpr int32_t kPortVars = 5;  // IP, netmask, gateway, DNS server, DHCP
constexpr uint32_t kMaxTlStream = 30000;
constexpr int64_t kMaxDecoderBufferMs = 20000;
constexpr int kRoutingWord = 31;

// IP address, netmask, gateway, DNS server and DHCP of a port follow each other.
int32_t firstVarOfPort(int port) { return port == 0 ? ETH0IP : ETH1IP; }

// Items of one message 15 to a process type.
class Update {
 public:
  // start writes the message code first; the items follow in the order of the calls, and nothing
  // leaves before send().
  explicit Update(int destination)
      : msg_(start(ipd_core_sysvarUpdate)), destination_(destination) {}
  // The lean variable exists only to encode one item. u writes an unsigned item, l a signed one
  // and s a string; the choice must fit the receiver's variable.
  Update& u(int32_t id, uint32_t value) {
    leanstr::QNTsvarUlong var(nullptr, id);
    var.set(value);
    var.encode(msg_);
    return *this;
  }
  Update& l(int32_t id, int32_t value) {
    leanstr::QNTsvarSlong var(nullptr, id);
    var.set(value);
    var.encode(msg_);
    return *this;
  }
  Update& s(int32_t id, const QNTstr& value) {
    leanstr::QNTsvarString var(nullptr, id);
    var.set(value);
    var.encode(msg_);
    return *this;
  }
  void send() { ShellTx::send(destination_); }

 private:
  QNTudpcommMsg& msg_;
  int destination_;
};

// The on/off word i: 1 on, 0 off, -1 not an on/off word.
int onOff(const QNTcmdArgs& args, int i) {
  // The list alternates off and on words, so the remainder gives the state: "yes" at position 5
  // gives 1, "no" at position 4 gives 0.
  const int value = onOffWords().find(args.argCStr(i), false);
  return value < 0 ? -1 : value % 2;
}

// One port's addresses and DHCP flag as read back or given; -1 where none came.
struct PortSettings {
  uint32_t address[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  int dhcp = -1;
};

void printPort(QNTcommand& shell, int port, const PortSettings& p, bool withDhcp) {
  static const char* const kLabels[] = {"  IP address ", "  Netmask    ", "  Gateway    ",
                                        "  DNS server "};
  shell << "Ethernet port " << port << " settings:" << QNmNl;
  for (int i = 0; i < 4; ++i) shell << kLabels[i] << QNTipAddr(p.address[i]) << QNmNl;
  if (withDhcp) shell << "  DHCP       " << (p.dhcp == 1 ? "enabled" : "disabled") << QNmNl;
}

// Asks the core for one port's variables: false when no answer came (the wait said why).
bool readPort(QNTcommand& shell, int port, PortSettings& p) {
  // startQuery must come before ask: it drops pending replies and records the code by which ask
  // tells the answer from other traffic.
  QNTudpcommMsg& request = ShellTx::startQuery(ipd_core_sysvarRequest);
  for (int32_t i = 0; i < kPortVars; ++i) request.putI32(firstVarOfPort(port) + i);
  QNTudpcommMsg* answer = ShellTx::ask(shell, kCore);
  if (answer == nullptr) return false;
  uint32_t code = 0, id = 0, type = 0;
  (void)answer->getU32(code);
  // Items arrive as id, type and value in the order requested, so the four addresses precede the
  // DHCP flag, which is a single byte. Where an id or type cannot be read, the preset value stays.
  for (uint32_t& address : p.address) {
    if (answer->getU32(id) && answer->getU32(type)) (void)answer->getU32(address);
  }
  uint8_t dhcp = 0;
  if (answer->getU32(id) && answer->getU32(type) && answer->getU8(dhcp)) p.dhcp = dhcp;
  return true;
}

int showPorts(QNTcommand& shell) {
  for (int port = 0; port < 2; ++port) {
    PortSettings p;
    // A failed query ends the listing, so a silent core costs one wait instead of two.
    if (!readPort(shell, port, p)) return kDone;
    printPort(shell, port, p, true);
  }
  return kDone;
}
}  // namespace

namespace ShellSettings {

int passwd(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  Update(kCore).s(PASSWD, args.arg(1)).send();
  return kOk;
}

int cloop(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  const int on = args.count() == 2 ? onOff(args, 1) : -1;
  if (on < 0) return kBad;
  // On travels as 2 here, not as the 1 that autoans sends.
  Update(kCore).l(LOOPMODE, on == 1 ? 2 : 0).send();
  return kDone;
}

int autoans(QNTcommand& shell, QNTcmdArgs& args) {
  const int on = args.count() == 2 ? onOff(args, 1) : -1;
  if (on < 0) return kBad;
  shell << "Autoanswer is " << (on == 1 ? "on" : "off") << QNmNl;
  Update(kCore).u(AUTOANSWER, static_cast<uint32_t>(on)).send();
  return kDone;
}

int port(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  args.setBase(10);
  const auto value = static_cast<uint32_t>(args.toInt(1));
  Update(kCore).u(PUSHPORT, value).send();
  shell << "Setting port: " << value << QNmNl;
  return kDone;
}

int streamifc(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  const auto value = static_cast<int32_t>(args.toInt(1));
  shell << "Switching to stream ifc=" << value << QNmNl;
  Update(kCore).l(STREAMIFC, value).send();
  return kDone;
}

int aessr(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  const auto value = static_cast<uint32_t>(args.toInt(1));
  shell << "AES samplerate=" << value << QNmNl;
  Update(kCodec).u(AESMODE, value).send();
  return kDone;
}

int tl(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (args.count() != 3) return kBad;
  const int64_t transmit = args.toInt(1);
  const int64_t receive = args.toInt(2);
  // The casts turn a negative number into a huge one, so one comparison checks both ends: -1 and
  // 30001 are refused, 0 and 30000 pass.
  if (static_cast<uint64_t>(transmit) > kMaxTlStream ||
      static_cast<uint64_t>(receive) > kMaxTlStream)
    return kBad;
  // Signed items: the core's variables of the two streams are signed and refuse others.
  Update(kCore)
      .l(TLXMT, static_cast<int32_t>(transmit))
      .l(TLRCV, static_cast<int32_t>(receive))
      .send();
  return kDone;
}

int droprate(QNTcommand& shell, QNTcmdArgs& args) {
  const int64_t rate = args.toInt(1);
  if (rate < 0) {
    shell << "Invalid drop rate: " << static_cast<int32_t>(rate) << QNmNl;
    return kFailed;
  }
  Update(kCore).u(kProfileWord7, static_cast<uint32_t>(rate)).send();
  shell << "Decoder drop rate set to " << static_cast<int32_t>(rate) << QNmNl;
  return kDone;
}

int bufminmax(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 3) return kBad;
  args.setBase(10);
  const int64_t low = args.toInt(1);
  const int64_t high = args.toInt(2);
  // Equal limits are allowed: "100 100" passes, while "200 100" and a maximum of 20001 are
  // refused.
  if (args.takeError() != 0 || low < 0 || low > high || high > kMaxDecoderBufferMs) return kBad;
  Update(kCore)
      .u(sMINDECBUF, static_cast<uint32_t>(low))
      .u(sMAXDECBUF, static_cast<uint32_t>(high))
      .send();
  shell << "Decoder buffering: min=" << static_cast<int32_t>(low)
        << "ms, max=" << static_cast<int32_t>(high) << "ms" << QNmNl;
  return kDone;
}

int sipsrv(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  // With "-" as the first parameter the word count is not checked and all three items go out
  // empty, which clears the account; otherwise server, user and password are all required.
  const bool clear = args.argEquals(1, "-", 1);
  if (!clear && args.count() != 4) return kBad;
  Update(kCore)
      .s(SIPSERVER, clear ? QNTstr() : args.arg(1))
      .s(SIPUSER, clear ? QNTstr() : args.arg(2))
      .s(SIPPASSWD, clear ? QNTstr() : args.arg(3))
      .send();
  return kDone;
}

int routing(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (args.count() != 4) return kBad;
  const int on = onOff(args, 3);
  // The checks come before start, so a refused command leaves nothing in the shared message. A
  // word of 31 characters passes, one of 32 does not.
  if (on < 0 || args.arg(1).length() > kRoutingWord || args.arg(2).length() > kRoutingWord)
    return kBad;
  QNTudpcommMsg& msg = start(ipd_net_routing);
  msg.putString(args.argCStr(1)).putString(args.argCStr(2)).putU32(static_cast<uint32_t>(on));
  ShellTx::send(kNetkeeper);
  return kDone;
}

int eth(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() == 1) return showPorts(shell);
  const int64_t port = args.toInt(1);
  if (static_cast<uint64_t>(port) > 1) return kBad;
  const int32_t first = firstVarOfPort(static_cast<int>(port));
  if (args.count() == 3) {
    enum { kNoDhcp, kDhcp, kRestart };
    // The list's first character is its separator, and the enum must keep the order of the words:
    // "dhcp" is at position 1, which is kDhcp.
    const int word = args.matchWord(2, ":nodhcp:dhcp:restart", 0, -1);
    if (word == kNoDhcp || word == kDhcp) {
      // The distance from address to DHCP flag is taken from port 0 and applied to either port, so
      // both blocks of ids must keep the same layout.
      Update(kCore).l(first + (ETH0DHCP - ETH0IP), word == kDhcp ? 1 : 0).send();
      return kDone;
    }
    if (word != kRestart) return kBad;
    putWord(start(ipd_net_reconfigure), port);
    ShellTx::send(kNetkeeper);
    return kDone;
  }
  if (args.count() != 6) return kBad;
  PortSettings p;
  for (int i = 0; i < 4; ++i) {
    // Words 2 to 5 are address, netmask, gateway and DNS server. They are all parsed before the
    // Update is started, so one bad address sends nothing.
    if (QNTparseDottedQuad(args.argCStr(2 + i), &p.address[i]) != 1) {
      shell << "Cannot convert " << args.arg(2 + i) << QNmNl;
      return kBad;
    }
  }
  Update update(kCore);
  for (int i = 0; i < 4; ++i) update.u(first + i, p.address[i]);
  update.l(first + (ETH0DHCP - ETH0IP), 0).send();
  printPort(shell, static_cast<int>(port), p, false);
  return kDone;
}

int ntp(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() == 2) {
    const QNTstr word = args.arg(1);
    const QNTstr name = word == "1"   ? QNTstr(ShellTestSetup::ntpServer(0))
                        : word == "2" ? QNTstr(ShellTestSetup::ntpServer(1))
                                      : word;
    Update(kCore).s(NTPSERVER, name).send();
    return kDone;
  }
  if (args.count() != 1) return kBad;
  ShellTx::startQuery(ipd_core_sysvarRequest).putI32(NTPSERVER);
  QNTudpcommMsg* answer = ShellTx::ask(shell, kCore);
  if (answer == nullptr) return kDone;
  uint32_t code = 0, id = 0;
  (void)answer->getU32(code);
  if (code != ipd_core_sysvarUpdate) {
    shell << "Invalid response message type: " << code << QNmNl;
    return kDone;
  }
  // Each read moves on through the answer, so the code, the id and then the string must be taken
  // in this order. A missing id is printed as -1.
  const bool gotId = answer->getU32(id);
  if (!gotId || id != static_cast<uint32_t>(NTPSERVER)) {
    shell << "Invalid variable ID: " << (gotId ? static_cast<int64_t>(id) : -1) << QNmNl;
    return kDone;
  }
  leanstr::QNTsvarString server(nullptr, NTPSERVER);
  if (!server.decode(*answer)) {
    shell.printLine("Cannot extract string from response message!");
    return kDone;
  }
  shell << "NTP server: [" << server.get() << "]" << QNmNl;
  return kDone;
}

int renewer(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  constexpr int kNone = 6;
  if (args.count() < 2) return kBad;
  uint32_t value = 0, mask = 0;
  // The words form pairs: word / 2 picks the bit, an even position sets it, and mask marks the
  // bits that were named. "renewer reboot noconfig" gives value 1 and mask 3.
  for (int i = 1; i < args.count(); ++i) {
    const int word =
        args.matchWord(i, "|reboot|noreboot|config|noconfig|program|noprogram|none", 0, -1);
    if (word < 0) return kBad;
    // "none" discards the earlier words and names all three bits as 0; later words still count, so
    // "none config" gives value 2 and mask 7.
    if (word == kNone) {
      value = 0;
      mask = 7;
      continue;
    }
    const uint32_t bit = 1u << (word / 2);
    mask |= bit;
    if (word % 2 == 0) value |= bit;
  }
  start(ipd_core_updateMode).putU32(value).putU32(mask);
  ShellTx::send(kCore);
  return kDone;
}

}  // namespace ShellSettings
