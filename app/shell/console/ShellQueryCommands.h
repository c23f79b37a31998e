// The shell's commands that ask another process and print its answer: the attached
// processes ("ps"), versions, hardware and DSP registers, memory reads that continue
// where the last one stopped, the AES/EBU registers, the parallel-port loop check, the
// login at the core and the update package; and "logbuf", which reads the header of
// the packet-log shared memory. Each waits at most 2 s for its answer ("makeupd" 10 s);
// an answer is read within its received bytes only.
#pragma once

#include <cstdint>

class QNTcommand;
class QNTcmdArgs;

namespace ShellQuery {
using Handler = int(QNTcommand& shell, QNTcmdArgs& args);
Handler ps, ver, r, drd, mr, aes, ppcheck, login, makeupd, logbuf;

// Where "drd" and "mr" without an address go on.
extern uint32_t nextDspAddress;
extern uint32_t nextMemAddress;

// The packet-log segment that "logbuf" reads.
constexpr uint32_t kPacketLogKey = 0x85409363;
constexpr uint32_t kPacketLogSize = 1024;
}  // namespace ShellQuery
