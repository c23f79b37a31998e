/*
 * Holds the objects that the shell's commands share. The device, printer, log and word list are
 * built on first use, so callers need no set-up order.
 */
#include "app/shell/console/ShellState.h"

#include <cstdio>

#include "QNFTlib/print/QNToutDev.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "app/common/IPClogger.h"

MyClientShell* shellClient = nullptr;
MyConsoleShell* shellConsole = nullptr;
bool shellVerbose = false;

const char* const shellResultTexts[] = {"",
                                        "OK",
                                        "Bad parameter",
                                        "",
                                        "Stereo audio board not present",
                                        "Microphone board not present",
                                        "Message server not present",
                                        nullptr};

QNToutDev& shellStdout() {
  static QNToutDev device(stdout);
  return device;
}

QNTprint& shellPrinter() {
  static QNTprint printer(&shellStdout());
  return printer;
}

IPClogger& shellLog() {
  static IPClogger log("Shell");
  return log;
}

// The order carries the meaning: each off word must stand directly before its on word, because
// onOff takes the position modulo 2. A new pair therefore goes in whole, off word first.
QNTwordList& onOffWords() {
  static QNTwordList words(":-:+:off:on:no:yes:0:1", 0, -1);
  return words;
}
