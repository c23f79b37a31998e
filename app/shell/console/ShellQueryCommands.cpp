/*
 * Commands that put a question to another process and print its answer. A handler checks its
 * words, fills a message with startQuery, sends it and waits with ask, then reads the answer field
 * by field in its fixed order. If no answer comes, the handlers add no text of their own and still
 * return kDone. The two address variables carry the read position from one call to the next. The
 * reset and write forms of aes wait for nothing, and logbuf reads shared memory without sending.
 */
#include "app/shell/console/ShellQueryCommands.h"

#include <cstring>

#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTvecPrt.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/time/QNTtimePrint.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/shell/console/ShellTx.h"

namespace {
using QNNclientType::kCore;
using QNNclientType::kHardware;
using QNNclientType::kHTML;
using ShellTx::ask;
using ShellTx::putText;
using ShellTx::putWord;
using ShellTx::startQuery;
using ShellTx::takeText;

constexpr int kDone = 0;
constexpr int kBad = 2;
constexpr uint32_t kDspWords = 10;
constexpr uint32_t kDspStep = 16;
constexpr uint32_t kMemBytes = 16;
constexpr uint32_t kMaxMemAddress = 0x10000;
constexpr int64_t kMakeUpdateTimeoutUs = 10'000'000;

// The answer's first word, read and ignored.
void skipWord(QNTudpcommMsg& msg) {
  uint32_t ignored = 0;
  (void)msg.getU32(ignored);
}

// A request without fields whose answer is a skipped word and a text, printed as it is.
int askText(QNTcommand& shell, uint32_t code, int destination) {
  (void)startQuery(code);
  // The fields must be complete before this call, because ask both sends the message and waits.
  QNTudpcommMsg* answer = ask(shell, destination);
  if (answer == nullptr) return kDone;
  skipWord(*answer);
  shell << takeText(*answer);
  return kDone;
}

// A text answer under a title line.
void printTitled(QNTcommand& shell, const char* title, QNTudpcommMsg& answer) {
  shell << title << QNmNl << takeText(answer) << QNmNl;
}
}  // namespace

namespace ShellQuery {
uint32_t nextDspAddress = 0;
uint32_t nextMemAddress = 0;

int ps(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  (void)startQuery(ipd_core_clientStats);
  QNTudpcommMsg* answer = ask(shell, kCore);
  if (answer == nullptr) return kDone;
  shell << QNNs64::Ufmt(3, 0x13, -1) << QNNs64::Ufmt(8, 0x1C, 0) << QNTti64::now() << ":" << QNmNl
        << takeText(*answer);
  return kDone;
}

int ver(QNTcommand& shell, QNTcmdArgs& /*args*/) { return askText(shell, ipd_html_swInfo, kHTML); }

int r(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  (void)startQuery(ipd_hw_regDump);
  QNTudpcommMsg* answer = ask(shell, kHardware);
  // This text starts at the beginning of the answer, so no leading word is skipped as it is in drd
  // and aes.
  if (answer != nullptr) printTitled(shell, "DDS registers: ", *answer);
  return kDone;
}

int drd(QNTcommand& shell, QNTcmdArgs& args) {
  if (!args.countBetween(0, 1)) return kBad;
  const int64_t given = args.toInt(1);
  // A negative value selects the stored address, so 0 can still be asked for explicitly.
  const uint32_t address = given < 0 ? nextDspAddress : static_cast<uint32_t>(given);
  // Moved on before the request goes out, so the next call advances even when no answer comes.
  // After a read at 0, "drd" alone asks for 16 and then for 32.
  nextDspAddress = address + kDspStep;
  startQuery(ipd_hw_dspRead).putU32(address).putU32(kDspWords);
  QNTudpcommMsg* answer = ask(shell, kHardware);
  if (answer == nullptr) return kDone;
  skipWord(*answer);
  shell << takeText(*answer) << QNmNl;
  return kDone;
}

int mr(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() == 2) {
    const int64_t given = args.toInt(1);
    // The cast turns a negative number into a huge one, so one comparison refuses both ends. 65536
    // itself passes.
    if (static_cast<uint64_t>(given) > kMaxMemAddress) return kBad;
    nextMemAddress = static_cast<uint32_t>(given);
  } else if (args.count() != 1) {
    return kBad;
  }
  // A given address is already stored at this point. If the read fails, "mr" alone therefore tries
  // the same place again.
  const uint32_t address = nextMemAddress;
  startQuery(ipd_hw_memRead).putU32(address).putU32(kMemBytes);
  QNTudpcommMsg* answer = ask(shell, kHardware);
  if (answer == nullptr) return kDone;
  // Stays 0 when the answer has no length word, which leads to the "Cannot read memory." branch.
  uint32_t announced = 0;
  (void)answer->getU32(announced);
  // Only the bytes that came: an answer may announce more than it carries.
  const int n = static_cast<int>(std::min<uint64_t>(announced, answer->remaining()));
  if (n < 1) {
    shell.printLine("Cannot read memory.");
    return kDone;
  }
  const uint8_t* bytes = answer->getBlockPtr(n);
  shell << "0x" << QNmHEX8 << address << QNTvecPrt(bytes, n, " ", nullptr) << QNmNl;
  // Advances by the bytes shown and not by the 16 asked for: a read at 0x100 that brings 10 bytes
  // goes on at 0x10A.
  nextMemAddress = address + static_cast<uint32_t>(n);
  return kDone;
}

int aes(QNTcommand& shell, QNTcmdArgs& args) {
  // The first word of an ipd_hw_aesRegs message selects the operation. matchPair below returns the
  // last two directly, so its result can be sent as it is.
  constexpr uint32_t kDump = 0, kReset = 1, kWriteRx = 2, kWriteTx = 3;
  if (args.count() == 1) {
    startQuery(ipd_hw_aesRegs).putU32(kDump);
    QNTudpcommMsg* answer = ask(shell, kHardware);
    if (answer == nullptr) return kDone;
    skipWord(*answer);
    printTitled(shell, "AES/EBU info: ", *answer);
    return kDone;
  }
  if (args.count() == 2 && args.argEquals(1, "reset", 1)) {
    // The message goes out with send instead of ask, so the console does not wait.
    ShellTx::start(ipd_hw_aesRegs).putU32(kReset);
    ShellTx::send(kHardware);
    return kDone;
  }
  if (args.count() != 4) return kBad;
  const int chip = args.matchPair(1, 1, "rx", kWriteRx, "tx", kWriteTx, nullptr, -1);
  const int64_t reg = args.toInt(2);
  const int64_t value = args.toInt(3);
  // As in mr, the casts also refuse negative numbers. What remains is register 0 to 31 and value 0
  // to 255; a negative chip means that the word was neither "rx" nor "tx".
  if (chip < 0 || static_cast<uint64_t>(reg) > 31 || static_cast<uint64_t>(value) > 255)
    return kBad;
  QNTudpcommMsg& msg = ShellTx::start(ipd_hw_aesRegs).putU32(static_cast<uint32_t>(chip));
  putWord(msg, reg);
  putWord(msg, value);
  ShellTx::send(kHardware);
  return kDone;
}

int ppcheck(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  (void)startQuery(ipd_hw_ppCheck);
  QNTudpcommMsg* answer = ask(shell, kHardware);
  int32_t failed = 0;
  // An answer too short for the count prints nothing; otherwise the initial 0 would be reported as
  // a passed check.
  if (answer == nullptr || !answer->getI32(failed)) return kDone;
  if (failed == 0)
    shell.printLine("Parallel port OK.");
  else
    shell << failed << " parallel port values failed!" << QNmNl;
  return kDone;
}

int login(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  putText(startQuery(ipd_core_login), args.arg(1));
  QNTudpcommMsg* answer = ask(shell, kCore);
  if (answer == nullptr) return kDone;
  // Starts at a failing value, so an answer without a result word is not shown as a successful
  // login.
  uint32_t result = 1;
  (void)answer->getU32(result);
  shell.printLine(result == 0 ? "Login successful." : "Password is incorrect.");
  return kDone;
}

int makeupd(QNTcommand& shell, QNTcmdArgs& args) {
  if (args.count() != 2) return kBad;
  putText(startQuery(ipd_html_makeUpdate), args.arg(1));
  // Printed ahead of ask, which may hold the console for up to 10 seconds here.
  shell.printLine("Application update package is being created, please wait...");
  QNTudpcommMsg* answer = ask(shell, kHTML, kMakeUpdateTimeoutUs);
  if (answer == nullptr) return kDone;
  skipWord(*answer);
  shell << takeText(*answer) << QNmNl;
  return kDone;
}

int logbuf(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  QNTsharedMem segment;
  const int error = segment.open(static_cast<int>(kPacketLogKey), kPacketLogSize);
  if (error != 0) {
    shell << "Cannot open log buffer share, error " << error << QNmNl;
    return kDone;
  }
  uint32_t head[3] = {};
  // The three header words are copied out first, so the printing below works on values that no
  // longer change.
  std::memcpy(head, segment.address, sizeof head);
  shell << "Paket log buffer info:" << QNmNl << "   Version : " << head[0] << QNmNl
        << "   Length  : " << head[1] << " entries total" << QNmNl << "   Entries : " << head[2]
        << " currently" << QNmNl;
  (void)segment.close();  // removes the segment when this call made it
  return kDone;
}

}  // namespace ShellQuery
