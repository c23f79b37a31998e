// The application object of every core-family process: the common command-line
// options, parsed once before anything else of the process starts, and the run
// function that each program defines for itself. Not a configuration store: the
// options only say how the process starts and logs.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/strings/QNTastr.h"

class MyApplication {
 public:
  static constexpr uint16_t kLogUdpPort = 7997;
  // Results of parseArgs.
  static constexpr int kHelpShown = -1;
  static constexpr int kBadLogMode = -2;
  static constexpr int kUnknownParameter = -3;

  QNTastr coreHost = "127.0.0.1";
  QNTastr alsaDevice;
  int32_t logMode = 1;
  int32_t coreLogLevel = 0;
  QNTinetAddr logUdpAddr;
  uint32_t frameBufAddr = 0;
  uint8_t noFlip = 0;
  uint8_t fpga = 0;
  uint8_t noNetSetup = 0;

  // Options are matched ignoring case; messages go to standard output. 0, or one of
  // the negative results above.
  int parseArgs(int argc, const char* const* argv);
  // The two texts for the processes on the older string class.
  QNTstr coreHostStr() const { return QNTstr(coreHost.text(), coreHost.length()); }
  QNTstr alsaDeviceStr() const { return QNTstr(alsaDevice.text(), alsaDevice.length()); }
  // The process settings of the programs on the older string class (shell, call
  // engine, log collector), called first in their run: log stamps in UTC and doubles
  // printed by the significant-digit rule.
  static void useOlderLibrary();
  // Defined by each program: its whole run, whose result is the exit status.
  int run();
  // A program's main: line-buffered standard output, SIGTERM and SIGINT caught as a
  // request to end (MyStopSignals), the options, then run(). An exception that ends the run is
  // printed as "<name> caught: ..." and gives failureStatus.
  static int runMain(int argc, char** argv, const char* name, int failureStatus);

 private:
  int takeOption(int option, const char* value);
};
