// The reports that the shell prints while "verbose" is on: the call engine's user
// alert (5), client list (7), device data (11) and registration info (159). A report
// whose fields are not all there prints nothing (a client list ends at an entry cut
// short); names and groups come from the far end, so their control characters print
// as '?' and cannot act on the terminal.
#pragma once

#include <cstdint>

class QNTprint;
class QNTudpcommMsg;

namespace ShellReports {
// Prints the report in msg (read position at its code): true when the code is one of
// the four, whether or not its fields were complete.
bool print(QNTprint& out, QNTudpcommMsg& msg);
// The same for a payload of n bytes.
bool print(QNTprint& out, const uint8_t* payload, int n);
}  // namespace ShellReports
