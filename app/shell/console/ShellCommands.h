// The handlers of the commands that act in the shell itself.
#pragma once

class QNTcommand;
class QNTcmdArgs;

namespace ShellCommands {
// The number of records of the table.
constexpr int kCount = 84;
int test(QNTcommand& shell, QNTcmdArgs& args);
// "exit", "quit", "end": "Bye!" and -1, which ends the console.
int exit(QNTcommand& shell, QNTcmdArgs& args);
// "help", "?": the help listing with the editor's key summary.
int help(QNTcommand& shell, QNTcmdArgs& args);
// "verbose" on/off: the report switch.
int verbose(QNTcommand& shell, QNTcmdArgs& args);
}  // namespace ShellCommands
