// The collector's three modes and its command line: "server [port]" (silent, serves its
// store over TCP), "interact" (shows the lines on the console) and "<host> [port]"
// (fetches a server's lines and shows them). No words or more than two print the usage
// text. Results are the exit status: 0, or -1 after a failed start.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "QNFTlib/qnstring/QNTstr.h"

class QNTprint;

struct LoggerWords {
  enum class Mode { usage, server, interact, client };
  static constexpr uint16_t kUdpPort = 7997;
  static constexpr long long kTcpPort = 7996;

  Mode mode = Mode::usage;
  QNTstr host;
  long long port = kTcpPort;

  static LoggerWords parse(int argc, const char* const* argv);
  // The decimal number at the start of the word (a sign first allowed), 0 without digits.
  static long long portOf(const char* word);
};

// The text kept by the store: ORVANE_LOGGER_KEEP bytes when set, else the default.
size_t loggerTextLimit();

void printLoggerUsage(QNTprint& out);
int runLoggerServer(const LoggerWords& words, QNTprint& console);
int runLoggerInteract(QNTprint& console);
int runLoggerClient(const LoggerWords& words, QNTprint& console);
// The whole program: the console with its CR-LF switch on, then the mode.
int runLogger(int argc, const char* const* argv);
