// How the shell's command handlers use the link: the emptied transmit message with the
// code, the fields at their widths, the send to a process type, and the wait for the
// answer to a query. A shell without a link builds into a spare message and sends
// nothing; its queries print "Receive error code -8399".
#pragma once

#include <cstdint>

#include "app/shell/console/MyClientShell.h"

class QNTcommand;
class QNTstr;
class QNTudpcommMsg;

namespace ShellTx {
// The running shell's transmit message, emptied, holding the code.
QNTudpcommMsg& start(uint32_t code);
// The same for a request whose answer ask() then waits for: datagrams that came in
// before are dropped first, so that a greeting or report is not taken for the answer
// (and the keep-alive answers on the way do not overwrite the request).
QNTudpcommMsg& startQuery(uint32_t code);
// Sends it; sending errors are not reported.
void send(int destination);
// Sends the request of startQuery and waits for the answer: the received message with
// its cursor at the start, or null when there is none (the wait printed why). What the
// hub sends of itself meanwhile (a late greeting, a notice) is passed over.
QNTudpcommMsg* ask(QNTcommand& shell, int destination,
                   int64_t timeoutUs = MyClientShell::kReplyTimeoutUs);

// A text cut to the receiver's buffer of limit + 1 bytes.
void putCut(QNTudpcommMsg& msg, const QNTstr& text, int limit);
// A whole text; an empty one is a lone NUL.
void putText(QNTudpcommMsg& msg, const QNTstr& text);
// The low 32 bits of a word's value.
void putWord(QNTudpcommMsg& msg, int64_t value);
// The text at the cursor up to its NUL or the payload's end, never past it.
QNTstr takeText(QNTudpcommMsg& msg);
}  // namespace ShellTx
