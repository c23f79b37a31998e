// The shell's process-wide objects: its command table, its console device and log
// client, the link and console of the running shell (null outside a run) and the
// switch of the reports.
#pragma once

#include "QNFTlib/command/QNTcmd.h"
#include "QNFTlib/containers/QNTlist2.h"

class IPClogger;
class QNToutDev;
class QNTprint;
class QNTwordList;
class MyClientShell;
class MyConsoleShell;

// The 84 commands, in table order (ShellCommands.cpp).
extern QNTlist2<QNTcmd*> shellCommands;
extern MyClientShell* shellClient;
extern MyConsoleShell* shellConsole;
extern bool shellVerbose;

// Standard output, with the line-end translation the console switches on.
QNToutDev& shellStdout();
// The console printer on it.
QNTprint& shellPrinter();
IPClogger& shellLog();
// ":-:+:off:on:no:yes:0:1": an odd value is "on", an even one "off", -1 not found.
QNTwordList& onOffWords();
// The result texts of the shell's interpreter, ending with a null entry.
extern const char* const shellResultTexts[];
