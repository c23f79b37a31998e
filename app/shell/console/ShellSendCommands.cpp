/*
 * Commands that tell other processes to do something and wait for no answer, so their texts report
 * what was requested and not what came of it. Apart from logmsg and sympush, a handler opens a
 * message with start, adds the fields in the order the receiver expects and passes it on with
 * sendTo. The message under construction is held by ShellTx, and sendTo names only a destination,
 * so one message must be sent before the next is started. Checks on the words belong ahead of
 * start for the same reason.
 */
#include "app/shell/console/ShellSendCommands.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTresolveHost.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/sysvar/lean/QNTsvarLeanStr.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/PublicGroup.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/shell/console/MyClientShell.h"
#include "app/shell/console/ShellState.h"
#include "app/shell/console/ShellTestSetup.h"
#include "app/shell/console/ShellTx.h"

namespace {
using QNNclientType::kCodec;
using QNNclientType::kCore;
using QNNclientType::kHardware;
using QNNclientType::kHTML;
using QNNclientType::kPortman;
using QNNclientType::kSIP;
using QNNclientType::kStorage;
using QNNclientType::kTelephony;
using QNNclientType::kUI;

constexpr int kDone = 0;
// Returned by pic alone; the other handlers report success with kDone.
constexpr int kOk = 1;
constexpr int kBad = 2;
constexpr int kFailed = 3;

// The characters a fixed buffer of the receiver holds, one less than its size.
constexpr int kName = 31;
constexpr int kPassword = 63;
constexpr int kLong = 255;
constexpr int kAncillary = 1023;

constexpr const char* kDefaultMelody = "a1b2c3d4e5f6g7h8j9";
// Counts for each of the two lists that regdef sends, so its message names at most 28 buddies.
constexpr int kMaxBuddiesPerGroup = 14;
constexpr int kBuddyGroups = 2;
constexpr uint16_t kDirectoryPort = 24308;

using ShellTx::putCut;
using ShellTx::putText;
using ShellTx::putWord;
using ShellTx::start;
void sendTo(int destination) { ShellTx::send(destination); }

// A message with no fields.
int sendBare(uint32_t code, int destination) {
  (void)start(code);
  sendTo(destination);
  return kDone;
}

// u32 words 1..n-1 of a decimal row that needs exactly n words.
int sendDecimalWords(QNTcmdArgs& args, int words, uint32_t code, int destination) {
  // words includes the command itself: br passes 3 and sends two numbers.
  if (args.count() != words) return kBad;
  // Has to come before the toInt calls, as it sets the base they read with.
  args.setBase(10);
  QNTudpcommMsg& msg = start(code);
  for (int i = 1; i < words; ++i) putWord(msg, args.toInt(i));
  sendTo(destination);
  return kDone;
}

// Strings of words 1..n-1 cut at the limit, for a row that needs exactly n words.
int sendStrings(QNTcmdArgs& args, int words, int limit, uint32_t code) {
  if (args.count() != words) return kBad;
  QNTudpcommMsg& msg = start(code);
  // An overlong text is shortened and not refused; the command still counts as done.
  for (int i = 1; i < words; ++i) putCut(msg, args.arg(i), limit);
  sendTo(kTelephony);
  return kDone;
}

// The registration fields of "register", "register2" and "regdef".
QNTudpcommMsg& startRegister(const QNTstr& name, const QNTstr& group, const QNTstr& password,
                             int64_t status, int64_t publish) {
  // The message is returned unsent, so that registerSteal can append its extra field. The caller
  // has to call sendTo.
  QNTudpcommMsg& msg = start(ipd_tel_register);
  putCut(msg, name, kLong);
  putCut(msg, group, kLong);
  putCut(msg, password, kLong);
  putWord(msg, status);
  putWord(msg, publish);
  return msg;
}

// The registration words: name, group and password (4 or 6 words of the plain form);
// false for another count. extra: the words that follow publish.
struct Registration {
  QNTstr name, group, password;
  // Index of the status word. The publish word follows it directly, and extra words come after
  // that.
  int statusAt = 0;
};
// Counts include the command word. With extra 0, a name, status and publish make 4 words and put
// status at 2; group and password make it 6 and put status at 4. registerSteal passes extra 1 and
// so accepts 5 or 7. In the short form group and password stay empty.
bool registrationWords(const QNTcmdArgs& args, int extra, Registration& r) {
  if (args.count() == 4 + extra) {
    r.name = args.arg(1);
    r.statusAt = 2;
    return true;
  }
  if (args.count() == 6 + extra) {
    r.name = args.arg(1);
    r.group = args.arg(2);
    r.password = args.arg(3);
    r.statusAt = 4;
    return true;
  }
  return false;
}

// The names of a comma list, at most max.
std::vector<QNTstr> deviceList(const char* list, int max) {
  std::vector<QNTstr> names;
  QNTstr rest(list);
  // token takes the next name off rest, which moves the loop to its end. Empty names are dropped
  // and do not count towards max: "a,,b" gives a and b.
  while (rest.isNotEmpty() && static_cast<int>(names.size()) < max) {
    QNTstr name = rest.token(",", true);
    if (name.isNotEmpty()) names.push_back(name);
  }
  return names;
}

void putBuddies(QNTudpcommMsg& msg, const std::vector<QNTstr>& names, const char* group,
                const char* password) {
  // A buddy is three texts: name, group and password. No count or end mark is written, so a second
  // call on the same message simply extends the list, as regdef does.
  for (const QNTstr& name : names) {
    putCut(msg, name, kLong);
    msg.putString(group);
    msg.putString(password);
  }
}

// The words from 1 joined by blanks.
QNTstr joinedWords(const QNTcmdArgs& args) { return args.joinFrom(1); }

// "rs232" on and off switches: a negative value is refused with the row's text.
int rs232Switch(QNTcommand& shell, QNTcmdArgs& args, uint32_t op, const char* what) {
  // Zero switches off and a positive number switches on. The number is sent as typed, not reduced
  // to 1.
  const int64_t n = args.toInt(2);
  if (n < 0) {
    shell.printLine("Invalid on/off flag!");
    return kFailed;
  }
  QNTudpcommMsg& msg = start(ipd_rs232_control);
  msg.putU32(op);
  putWord(msg, n);
  sendTo(kPortman);
  shell << what << (n != 0 ? "enabled" : "disabled") << QNmNl;
  return kDone;
}
}  // namespace

namespace ShellSend {

int connect(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 3) return kBad;
  args.setBase(10);
  uint32_t address = 0;
  // The name is resolved here, so the message carries a numeric address and the receiver needs no
  // look-up. A failure returns before a message is started.
  if (QNThostToIPv4(args.argCStr(1), &address) != 0) {
    shell << "Cannot resolve host name " << args.arg(1) << QNmNl;
    return kFailed;
  }
  int64_t port = 0;
  // 0 to 65534 is accepted, which fits the 16-bit field; 65535 is refused.
  if (!args.getIntInRange(2, port, 0, 65534)) {
    shell << "Invalid port number " << args.arg(2) << QNmNl;
    return kFailed;
  }
  QNTudpcommMsg& msg = start(ipd_tel_connDirect);
  msg.putU32(address).putU16(static_cast<uint16_t>(port));
  sendTo(kTelephony);
  shell.printLine("Send connect request to call control...");
  return kDone;
}

int call(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  return sendStrings(args, 3, kName, ipd_tel_connName);
}

int disc(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  (void)sendBare(ipd_tel_disconnect, kTelephony);
  shell.printLine("Send stop command to 'codec'...");
  return kDone;
}

// The counterpart to the user alert of ShellReports, whose text asks for this command. The message
// names no caller, so the choice of the alert is left to the receiver.
int at(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  (void)sendBare(ipd_tel_userAccept, kTelephony);
  shell.printLine("Accepting 'ALERT' from 'telephony' for 'codec'...");
  return kDone;
}

int getcli(QNTcommand& shell, QNTcmdArgs& args) {
  // sendStrings makes the same test, but by then the text below would already be printed for a
  // refused row.
  if (args.count() != 3) return kBad;
  shell.printLine("Getting clients from 'telephony'...");
  return sendStrings(args, 3, kName, ipd_tel_getClients);
}

int registerName(QNTcommand& shell, QNTcmdArgs& args) {
  Registration r;
  if (!registrationWords(args, 0, r)) return kBad;
  const int64_t status = args.toInt(r.statusAt);
  const int64_t publish = args.toInt(r.statusAt + 1);
  (void)startRegister(r.name, r.group, r.password, status, publish);
  sendTo(kTelephony);
  shell << "Registering to server via 'telephony'... , status=" << static_cast<int32_t>(status)
        << " publish=" << static_cast<int32_t>(publish) << QNmNl;
  return kDone;
}

int registerSteal(QNTcommand& shell, QNTcmdArgs& args) {
  Registration r;
  if (!registrationWords(args, 1, r)) return kBad;
  const int64_t status = args.toInt(r.statusAt);
  const int64_t publish = args.toInt(r.statusAt + 1);
  // Only the low byte counts, read as a signed number: 1 stays 1, 255 becomes -1 and 256 becomes
  // 0. The text below shows this reduced value.
  const int32_t steal = static_cast<int8_t>(args.toInt(r.statusAt + 2) & 0xFF);
  startRegister(r.name, r.group, r.password, status, publish).putI32(steal);
  sendTo(kTelephony);
  shell << "Registering to server via 'telephony'... , status=" << static_cast<int32_t>(status)
        << " publish=" << static_cast<int32_t>(publish) << ", steal=" << steal << QNmNl;
  return kDone;
}

int setstat(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  shell.printLine("Sending status to server via 'telephony'...");
  // The field has eight bits, so the cast keeps the low byte: 256 is sent as 0.
  start(ipd_tel_setStatus).putU8(static_cast<uint8_t>(args.toInt(1)));
  sendTo(kTelephony);
  return kDone;
}

int reggrp(QNTcommand& shell, QNTcmdArgs& args) {
  // The helper checks the count and sends. The confirmation waits for its result, so a refused row
  // prints nothing here; grppwd and grpnm work the same way.
  const int result = sendStrings(args, 4, kLong, ipd_tel_createGroup);
  if (result == kDone)
    shell << "Registering group on server via 'telephony'..." << args.arg(1) << QNmNl;
  return result;
}

int grppwd(QNTcommand& shell, QNTcmdArgs& args) {
  const int result = sendStrings(args, 5, kLong, ipd_tel_groupPassword);
  if (result == kDone)
    shell << "Changing group-passwd on server via 'telephony': " << args.arg(1) << QNmNl;
  return result;
}

int grpnm(QNTcommand& shell, QNTcmdArgs& args) {
  const int result = sendStrings(args, 4, kLong, ipd_tel_groupName);
  if (result == kDone)
    shell << "Changing group-name on server via 'telephony': " << args.arg(1)
          << ", new-name=" << args.arg(2) << QNmNl;
  return result;
}

int delname(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  return sendStrings(args, 3, kLong, ipd_tel_deleteName);
}

int grplst(QNTcommand& shell, QNTcmdArgs& args) {
  // countBetween leaves out the command word, while count includes it: with a filter and a list
  // number the first sees 2 and the second 3.
  if (!args.countBetween(0, 2)) return kBad;
  args.setBase(10);
  const QNTstr filter = args.arg(1);
  // -1 goes out when no list number was typed, so the message has the same two fields in each
  // form.
  const int64_t list = args.count() == 3 ? args.toInt(2) : -1;
  QNTudpcommMsg& msg = start(ipd_tel_groupListQuery);
  putCut(msg, filter, kName);
  putWord(msg, list);
  sendTo(kTelephony);
  shell << "Get group list from server via 'telephony'... " << filter << QNmNl;
  return kDone;
}

int bgrp(QNTcommand& shell, QNTcmdArgs& args) {
  const int n = args.count();
  // Pattern, group and password come together or not at all, and a list number may follow them.
  // The bare command browses the public group with "*".
  if (n != 1 && n != 4 && n != 5) return kBad;
  args.setBase(10);
  const QNTstr wildcard = n == 1 ? QNTstr("*") : args.arg(1);
  const QNTstr group = n == 1 ? QNTstr(kPublicGroupName) : args.arg(2);
  const QNTstr password = n == 1 ? QNTstr(publicGroupPassword()) : args.arg(3);
  const int64_t list = n == 5 ? args.toInt(4) : -1;
  QNTudpcommMsg& msg = start(ipd_tel_browseDevices);
  putCut(msg, wildcard, kName);
  putCut(msg, group, kName);
  putCut(msg, password, kPassword);
  putWord(msg, list);
  sendTo(kTelephony);
  // The group is cut here as it was in the message, so the text shows what was really sent.
  shell << "browse the device of a group=" << group.left(kName)
        << ", listno=" << static_cast<int32_t>(list) << QNmNl;
  return kDone;
}

int buddy(QNTcommand& shell, QNTcmdArgs& args) {
  // At least two names are needed, since the count includes the command word. All of them are
  // placed in the public group, and the limit of 14 in regdef does not apply.
  if (args.count() < 3) return kBad;
  std::vector<QNTstr> names;
  for (int i = 1; i < args.count(); ++i) names.push_back(args.arg(i));
  putBuddies(start(ipd_tel_buddyList), names, kPublicGroupName, publicGroupPassword());
  sendTo(kTelephony);
  shell.printLine("sending buddy list to 'telephony'... ");
  return kDone;
}

int getreg(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  shell.printLine("Get register info from 'telephony'... ");
  return sendBare(ipd_tel_getRegistration, kTelephony);
}

int cclog(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  putCut(start(ipd_tel_writeLog), args.arg(1), kLong);
  sendTo(kTelephony);
  shell.printLine("Zipping and saving log ...");
  return kDone;
}

// Prepares a test set-up with several messages and then registers: the DNS address goes to the
// core, a variable and the directory server to the codec, the buddy list and finally the
// registration to telephony. A wrong word count returns before the first of them.
int regdef(QNTcommand& shell, QNTcmdArgs& args) {
  Registration r;
  if (!registrationWords(args, 0, r)) return kBad;
  // The numbers are read as decimal here; registerName and registerSteal keep the base that args
  // already has.
  args.setBase(10);
  // statusAt 2 marks the short form, which names no group or password, so those of the public
  // group are filled in.
  if (r.statusAt == 2) {
    r.group = kPublicGroupName;
    r.password = publicGroupPassword();
  }
  const int64_t status = args.toInt(r.statusAt);
  const int64_t publish = args.toInt(r.statusAt + 1);

  uint32_t dns = 0;
  (void)QNThostToIPv4(ShellTestSetup::dnsServer(), &dns);  // a dotted quad: no look-up
  // This local object serves to build the update message: set stores the value and encode writes
  // it into the message just started. codecVar below is used in the same way.
  leanstr::QNTsvarUlong dnsServer(nullptr, QNNsysvar::ETH0DNS);
  dnsServer.set(dns);
  dnsServer.encode(start(ipd_core_sysvarUpdate));
  sendTo(kCore);
  leanstr::QNTsvarSlong codecVar(nullptr, QNNsysvar::TAVIXLISTEN);
  codecVar.set(0);
  codecVar.encode(start(ipd_core_sysvarUpdate));
  sendTo(kCodec);
  start(ipd_codec_setServer).putString(ShellTestSetup::directoryHost()).putU16(kDirectoryPort);
  sendTo(kCodec);
  // Puts a second between the settings and the messages to telephony. No answer is read, so
  // nothing here confirms that the settings were applied, and the console stands still meanwhile.
  std::this_thread::sleep_for(std::chrono::seconds(1));

  // Both groups travel in one message, each with its own group name and password beside the device
  // names.
  QNTudpcommMsg& list = start(ipd_tel_buddyList);
  putBuddies(list, deviceList(ShellTestSetup::publicDevices(), kMaxBuddiesPerGroup),
             kPublicGroupName, publicGroupPassword());
  putBuddies(list, deviceList(ShellTestSetup::groupDevices(), kMaxBuddiesPerGroup),
             ShellTestSetup::groupName(), ShellTestSetup::groupPassword());
  sendTo(kTelephony);
  // The two figures are the limits, 14 per group and 2 groups, and not the number of names sent.
  shell << "sending buddy list (" << kMaxBuddiesPerGroup << "," << kBuddyGroups
        << ") to 'telephony'... " << QNmNl;

  shell << "Registering to server via 'telephony'... , name=" << r.name << ", grp=" << r.group
        << ", status=" << static_cast<int32_t>(status)
        << ", publish=" << static_cast<int32_t>(publish) << QNmNl;
  (void)startRegister(r.name, r.group, r.password, status, publish);
  sendTo(kTelephony);
  return kDone;
}

int c(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  shell << "Call issued to " << args.arg(1) << QNmNl;
  // c and d share this message code. The first word tells them apart: 0 with a text after it here,
  // 3 and nothing more in d.
  putText(start(ipd_core_call).putU32(0), args.arg(1));
  sendTo(kCore);
  return kDone;
}

int d(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  shell.printLine("Disconnect issued.");
  start(ipd_core_call).putU32(3);
  sendTo(kCore);
  return kDone;
}

int popup(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  // Lets a single command line carry several lines of text: "a$b" is sent as a and b with a line
  // break between. Blanks survive because the words are joined again first.
  QNTstr text = joinedWords(args);
  for (int i = 0; i < text.length(); ++i)
    if (text.charAt(i) == '$') text.setCharAt(i, '\n');
  putText(start(ipd_core_notice), text);
  sendTo(kCore);
  return kDone;
}

int kill(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  shell.printLine("Send shutdown request to core...");
  start(ipd_core_shutdown).putU32(0);
  sendTo(kCore);
  return kDone;
}

int br(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  return sendDecimalWords(args, 3, ipd_codec_bitrate, kCodec);
}

int drop(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (!args.countBetween(1, 2)) return kBad;
  args.setBase(10);
  QNTudpcommMsg& msg = start(ipd_codec_dropFrames);
  putWord(msg, args.toInt(1));
  // The second number is optional; -1 fills its place, so two words are sent either way.
  putWord(msg, args.count() == 3 ? args.toInt(2) : -1);
  sendTo(kCodec);
  return kDone;
}

int codec(QNTcommand& shell, QNTcmdArgs& args) {
  const int n = args.count();
  // Four numbers, or nine when the five decoder values are typed as well. In-between counts are
  // refused, so a half-given decoder part does not mix with the defaults.
  if (n != 5 && n != 10) return kBad;
  args.setBase(10);
  QNTudpcommMsg& msg = start(ipd_codec_type);
  putWord(msg, args.toInt(1));
  putWord(msg, args.toInt(2));
  // This field is fixed and cannot be typed. It shifts the rest by one: words 3 and 4 become the
  // fourth and fifth field.
  putWord(msg, -1);
  putWord(msg, args.toInt(3));
  putWord(msg, args.toInt(4));
  static constexpr int64_t kDecoderDefaults[] = {-1, -1, -1, 9150, 2};
  // Completes ten fields in both forms. With 10 words these are words 5 to 9, otherwise the five
  // defaults in their order.
  for (int i = 0; i < 5; ++i) putWord(msg, n == 10 ? args.toInt(5 + i) : kDecoderDefaults[i]);
  sendTo(kCodec);
  shell << "Selecting codec-type=" << static_cast<int32_t>(args.toInt(1)) << QNmNl;
  return kDone;
}

int server(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 3) return kBad;
  args.setBase(10);
  // The layout matches the one in regdef: the host as text, then a 16-bit port.
  QNTudpcommMsg& msg = start(ipd_codec_setServer);
  putCut(msg, args.arg(1), kLong);
  msg.putU16(static_cast<uint16_t>(args.toInt(2)));
  sendTo(kCodec);
  shell << "Set new server=" << args.arg(1) << QNmNl;
  return kDone;
}

// "audio" and "chplay": a device and three numbers.
int sendDevice(QNTcommand& shell, QNTcmdArgs& args, uint32_t code) {
  // audio and chplay differ in the message code alone; the fields, the receiver and the printed
  // text are the same.
  if (args.count() != 5) return kBad;
  args.setBase(10);
  QNTudpcommMsg& msg = start(code);
  putCut(msg, args.arg(1), kLong);
  for (int i = 2; i < 5; ++i) putWord(msg, args.toInt(i));
  sendTo(kCodec);
  shell << "Set new audio-device=" << args.arg(1) << QNmNl;
  return kDone;
}

int audio(QNTcommand& shell, QNTcmdArgs& args) {
  return sendDevice(shell, args, ipd_codec_audioDevice);
}

int chplay(QNTcommand& shell, QNTcmdArgs& args) {
  return sendDevice(shell, args, ipd_codec_playoutDevice);
}

int decset(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  return sendDecimalWords(args, 4, ipd_codec_decoderPreset, kCodec);
}

int pldt(QNTcommand& shell, QNTcmdArgs& args) {
  // The helper sets base 10 on the same args object, so the number printed below is read just as
  // the one sent.
  const int result = sendDecimalWords(args, 2, ipd_codec_payloadType, kCodec);
  if (result == kDone)
    shell << "Setting payload type: " << static_cast<int32_t>(args.toInt(1)) << QNmNl;
  return result;
}

int aec(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  QNTudpcommMsg& msg = start(ipd_codec_aec);
  // Both numbers take 64 bits, unlike the putWord fields elsewhere. The cast keeps the bit
  // pattern, so -1 goes out with all bits set.
  msg.putU64(static_cast<uint64_t>(args.toInt(1)));
  msg.putU64(static_cast<uint64_t>(args.toInt(2)));
  sendTo(kCodec);
  return kDone;
}

int boost(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  return sendDecimalWords(args, 2, ipd_codec_boost, kCodec);
}

int fileplay(QNTcommand& shell, QNTcmdArgs& args) {
  // Any other count means stop, including a file name typed with blanks in it. The message then
  // carries an empty text in place of the name.
  const bool play = args.count() == 2;
  putText(start(ipd_codec_filePlay), play ? args.arg(1) : QNTstr());
  sendTo(kCodec);
  if (play)
    shell << "Send playout command to 'codec' for: " << args.arg(1) << QNmNl;
  else
    shell.printLine("Send playout stop command to 'codec'.");
  return kDone;
}

int ancsend(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  putCut(start(ipd_codec_ancData), args.arg(1), kAncillary);
  sendTo(kCodec);
  shell.printLine("Send ancillary data to codec");
  return kDone;
}

int ppsend(QNTcommand& shell, QNTcmdArgs& args) {
  // Goes to the codec and not to the hardware process, so only the codec sees these bits; ppin is
  // the command that addresses the hardware.
  putWord(start(ipd_hw_gpiBits), args.toInt(1));
  sendTo(kCodec);
  shell.printLine("Send parallel port fake to codec");
  return kDone;
}

int clip(QNTcommand& /*shell*/, QNTcmdArgs& /*args*/) {
  return sendBare(ipd_ui_clipIndication, kUI);
}

int pic(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  putText(start(ipd_ui_screenshot), args.arg(1));
  sendTo(kUI);
  return kOk;
}

int buddyadd(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (!args.countBetween(1, 2)) return kBad;
  QNTudpcommMsg& msg = start(ipd_ui_addBuddy);
  putText(msg, args.arg(1));
  // Added in both forms, so the message has two text fields even when one word was typed.
  putText(msg, args.arg(2));
  sendTo(kUI);
  return kDone;
}

int led(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  putWord(start(ipd_ui_ledPattern), args.count() == 1 ? 255 : args.toInt(1));
  sendTo(kUI);
  return kDone;
}

int simusb(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  const int64_t a = args.toInt(1);
  const int64_t b = args.toInt(2);
  // Accepts 0 or 1 first and 2 or 3 second, four combinations in all.
  if ((a != 0 && a != 1) || (b != 2 && b != 3)) return kBad;
  QNTudpcommMsg& msg = start(ipd_net_ifcEvent);
  // The first word is translated and the second passed on: "simusb 1 3" sends 2 and 3, "simusb 0
  // 3" sends 0 and 3. The device name follows.
  msg.putU32(a == 1 ? 2 : 0);
  putWord(msg, b);
  msg.putString(ShellTestSetup::usbDevice());
  sendTo(kUI);
  return kDone;
}

int play(QNTcommand& shell, QNTcmdArgs& args) {
  // The words are joined, so a melody may be typed with blanks. Without any, the built-in one is
  // played.
  const QNTstr melody = args.count() > 1 ? joinedWords(args) : QNTstr(kDefaultMelody);
  putText(start(ipd_hw_playMelody), melody);
  sendTo(kHardware);
  shell << "Now playing '" << melody << "'" << QNmNl;
  return kDone;
}

int ppin(QNTcommand& shell, QNTcmdArgs& args) {
  const int64_t value = args.toInt(1);
  // The cast makes negative numbers huge, so this holds for 0 to 255 only. Other numbers, such as
  // 300, are sent as -1 and return the input to normal operation.
  const bool simulate = static_cast<uint64_t>(value) <= 255;
  start(ipd_hw_ppInput).putI32(simulate ? static_cast<int32_t>(value) : -1);
  sendTo(kHardware);
  if (simulate)
    shell << "Simulate parallel port input value: " << QNmHex8 << static_cast<uint32_t>(value)
          << QNmNl;
  else
    shell.printLine("Revert to normal PP input operation.");
  return kDone;
}

int mw(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  const int64_t address = args.toInt(1);
  const int64_t value = args.toInt(2);
  // The address limit equals that of mr, with 65536 still accepted. The value has to fit one byte;
  // negative numbers fail both tests through the casts.
  if (static_cast<uint64_t>(address) > 65536 || static_cast<uint64_t>(value) > 255) return kBad;
  QNTudpcommMsg& msg = start(ipd_hw_memWrite);
  putWord(msg, address);
  putWord(msg, value);
  sendTo(kHardware);
  return kDone;
}

int makedefs(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  constexpr uint32_t kKeepNetworkKeepPhonebookNoReboot = 7;
  start(ipd_stor_factoryDefaults).putU32(kKeepNetworkKeepPhonebookNoReboot);
  sendTo(kStorage);
  shell.printLine("Reset to factory defaults executed.");
  return kDone;
}

int reboot(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (args.count() == 1) return sendBare(ipd_html_reboot, kHTML);
  // A word that names neither bank returns before a message is started, so a mistyped one does not
  // cause a reboot. The bare command above sends no bank field at all.
  const int bank = args.matchPair(1, 1, "prim", 0, "sec", 1, nullptr, -1);
  if (bank < 0) return kBad;
  start(ipd_html_reboot).putU32(static_cast<uint32_t>(bank)).putU8(0);
  sendTo(kHTML);
  return kDone;
}

int sipreg(QNTcommand& shell, QNTcmdArgs& args) {
  if (!args.countBetween(0, 1)) return kBad;
  const bool masked = args.count() == 2;
  const int64_t mask = masked ? args.toInt(1) : 0;
  // A typed mask must be 1 or more. Leaving it out is the separate case in which the field is not
  // sent, so 0 is refused and not taken for "none".
  if (masked && mask < 1) return kBad;
  QNTudpcommMsg& msg = start(ipd_sip_command).putU32(0);
  if (masked) putWord(msg, mask);
  sendTo(kSIP);
  shell.printLine("SIP registration triggered.");
  return kDone;
}

int sipenable(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  if (args.count() < 2) return kBad;
  // Shares its code with sipreg; the first word makes the difference, 0 there and 4 here. The
  // typed words follow as separate texts without a count.
  QNTudpcommMsg& msg = start(ipd_sip_command).putU32(4);
  for (int i = 1; i < args.count(); ++i) putText(msg, args.arg(i));
  sendTo(kSIP);
  return kDone;
}

int rs232(QNTcommand& shell, QNTcmdArgs& args) {
  // The order must match the word list in the switch, because matchWord returns the position.
  // These are not the numbers sent: loop sends 1, rem 2, loc 3, flood 4 and log 5, with 0 for dly.
  enum { kDly, kLoc, kRem, kLoop, kFlood, kLog };
  switch (args.matchWord(1, ":dly:loc:rem:loop:flood:log", 0, 0)) {
    case kDly: {
      const int64_t delay = args.toInt(2);
      // The command word itself was right, so the handler explains the bad number and returns
      // kFailed; kBad is kept for an unknown first word.
      if (delay < 0) {
        shell << "Invalid delay: " << static_cast<int32_t>(delay) << QNmNl;
        return kFailed;
      }
      putWord(start(ipd_rs232_control).putU32(0), delay);
      sendTo(kPortman);
      shell << "RS232 buffer delay set to " << static_cast<int32_t>(delay) << " msec" << QNmNl;
      return kDone;
    }
    case kLoc:
    case kRem: {
      // Both words share this branch, so the first is compared once more to choose between 3 for
      // the local port and 2 for the remote one.
      const bool local = args.argEquals(1, "loc", 1);
      // Everything from word 2 on is joined into one text, so the string may contain blanks.
      putText(start(ipd_rs232_control).putU32(local ? 3 : 2), args.joinFrom(2));
      sendTo(kPortman);
      shell.printLine(local ? "String sent to local RS232 port (with delay)."
                            : "String sent to remote RS232 port.");
      return kDone;
    }
    case kLoop: return rs232Switch(shell, args, 1, "RS232 loop mode ");
    case kFlood: return rs232Switch(shell, args, 4, "RS232 continuous send ");
    case kLog: {
      const int64_t mask = args.toInt(2);
      if (mask < 0) {
        shell.printLine("Invalid mask!");
        return kFailed;
      }
      putWord(start(ipd_rs232_control).putU32(5), mask);
      sendTo(kPortman);
      shell << "RS232 console logging set to 0x" << QNmHEX << static_cast<uint32_t>(mask) << QNmNl;
      return kDone;
    }
    default: return kBad;
  }
}

int logmsg(QNTcommand& shell, QNTcmdArgs& args) {
  const QNTstr text = joinedWords(args);
  const QNTstr line = QNTstr("User message: ") + text;
  // Written straight to the shell's own log, which runShell starts before any command can run, so
  // this works without a link to the core.
  shellLog().logLine(1, line.cstr());
  shell << "Sent to system log: <" << text << ">" << QNmNl;
  return kDone;
}

int sympush(QNTcommand& shell, QNTcmdArgs& args) {
  shell << "Setting symmetric push: " << static_cast<int32_t>(args.toInt(1)) << QNmNl;
  shell.printLine("NOT IMPLEMENTED!!");
  return kDone;
}

}  // namespace ShellSend
