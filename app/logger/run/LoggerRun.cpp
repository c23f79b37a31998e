/*
 * Runs the collector in the mode chosen by the command line. runLogger() sets up the console,
 * parses the words and calls one run function, whose result becomes the exit status. Each mode
 * builds its store first and then the sockets or keyboard that refer to it, so that these are
 * destroyed before it. The mode then repeats step(), which lets the holders register what they
 * wait for and dispatches the events, until a stop signal, the quit key or the end of the
 * connection.
 */
#include "app/logger/run/LoggerRun.h"

#include <cstdio>
#include <strings.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNToutDev.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/select/QNTselectSet.h"
#include "app/common/IPClogger.h"
#include "app/common/MyStopSignals.h"
#include "app/logger/link/MyTCPsock.h"
#include "app/logger/link/MyUDPsock.h"
#include "app/logger/run/MyKeyboard.h"
#include "app/logger/store/DumpJobs.h"
#include "app/logger/store/MyLogger.h"

namespace {

constexpr int kStartFailed = -1;
constexpr const char* kKeepVariable = "ORVANE_LOGGER_KEEP";

constexpr const char* kUsage[] = {
    "Usage: logger ['server' [port]| 'interact' | <host/IP [port]>]",
    "When started without host/IP address this program listens for log messages",
    "from BriselIP processes and stores them in a RAM-resident ring-buffer.",
    "If 'server' is specified the logger runs in 'daemon' mode and doesn't",
    "produce any output. Use this mode if you intend to connect from another",
    "logger instance.",
    "If 'interact' is specified the logger runs in interactive mode and the user",
    "can replay and filter log messages.",
    "When started with an IP address it connects to a running logging server and",
    "uploads all log messages from the ring buffer. Then it enters interactive",
    "mode so that the user can display selected message 'channels', meaning the",
    "messages from certain BriselIP processes (ie. codec, telephony)",
};

void printBanner(QNTprint& console) {
  IPClogger versionSource("Logger");
  console << "***** " << IPClogger::kProductName << " Logger " << versionSource.versionStr()
          << " *****" << QNmNl;
}

void printPortTaken(QNTprint& console) {
  console << "Cannot listen at port " << static_cast<int>(LoggerWords::kUdpPort)
          << " - logger already running?" << QNmNl;
}

// One iteration of a mode's loop: every holder adds its entries, then one wait.
int step(QNTselectSet& set, std::initializer_list<QNTselectHolder*> holders) {
  // One clock reading serves all holders, so their deadlines in this round share the same base.
  const int64_t now = QNFtickUs();
  for (QNTselectHolder* holder : holders) holder->addToSelect(set, now);
  return set.waitAndDispatch();
}

}  // namespace

// Kept as long long so that the callers can check the range before narrowing: 70000 cast to
// uint16_t at once would pass as port 4464. Characters after the digits are ignored, so "80x"
// gives 80.
long long LoggerWords::portOf(const char* word) { return std::strtoll(word, nullptr, 10); }

LoggerWords LoggerWords::parse(int argc, const char* const* argv) {
  LoggerWords words;
  if (argc < 2 || argc > 3) return words;
  const char* first = argv[1];
  // A second word after "interact" is ignored, since this mode opens no TCP port.
  if (strcasecmp(first, "interact") == 0) {
    words.mode = Mode::interact;
    return words;
  }
  words.mode = strcasecmp(first, "server") == 0 ? Mode::server : Mode::client;
  if (words.mode == Mode::client) words.host = first;
  if (argc == 3) words.port = portOf(argv[2]);
  return words;
}

// Zero, a negative number or text without leading digits falls back to the default. A unit is not
// understood: "64M" means 64 bytes.
size_t loggerTextLimit() {
  const char* keep = std::getenv(kKeepVariable);
  if (keep == nullptr || *keep == '\0') return QNTlogger::kDefaultTextLimit;
  const long long bytes = std::strtoll(keep, nullptr, 10);
  return bytes > 0 ? static_cast<size_t>(bytes) : QNTlogger::kDefaultTextLimit;
}

void printLoggerUsage(QNTprint& out) {
  for (const char* line : kUsage) out << line << QNmNl;
}

int runLoggerServer(const LoggerWords& words, QNTprint& console) {
  // The null output and the null printer keep this mode silent. The store comes first and the link
  // before the UDP socket, because each later object holds a reference or pointer to the earlier
  // ones.
  MyLogger store(nullptr, loggerTextLimit());
  MyTCPsock link(store, nullptr);
  MyUDPsock udp(LoggerWords::kUdpPort, store, &link);
  // Tested before the TCP port is opened, so a second collector stops here with the message.
  if (!udp.isOpen()) {
    printPortTaken(console);
    return kStartFailed;
  }
  // Has to precede the cast to uint16_t, which would wrap a bad number into a valid port. Port 0
  // passes and lets the system choose.
  if (words.port < 0 || words.port > 65535) return kStartFailed;
  if (link.listen(static_cast<uint16_t>(words.port)) < 0) return kStartFailed;
  console.flush(true);
  QNTselectSet set;
  MyStopWatch stop;
  while (!MyStopSignals::requested()) (void)step(set, {&udp, &link, &store.dumpJobs(), &stop});
  return 0;
}

int runLoggerInteract(QNTprint& console) {
  printBanner(console);
  MyLogger store(console.output(), loggerTextLimit());
  MyKeyboard keyboard(store);
  // No link is passed, so stored lines wake nobody. The pointer allows the socket to be closed
  // before the farewell message.
  auto udp = std::make_unique<MyUDPsock>(LoggerWords::kUdpPort, store, nullptr);
  if (!udp->isOpen()) {
    printPortTaken(console);
    return kStartFailed;
  }
  console << "Press '?' to get help, 'q' to quit..." << QNmNl;
  QNTselectSet set;
  MyStopWatch stop;
  while (!MyStopSignals::requested()) {
    // The quit flag changes only while a key is dispatched, so it is asked for only after a step
    // with a result above 0.
    if (step(set, {&keyboard, udp.get(), &store.dumpJobs(), &stop}) > 0 && keyboard.quit()) break;
  }
  udp.reset();
  console << "Logger exited." << QNmNl;
  return 0;
}

int runLoggerClient(const LoggerWords& words, QNTprint& console) {
  printBanner(console);
  MyLogger store(console.output(), loggerTextLimit());
  MyKeyboard keyboard(store);
  QNTinetAddr server;
  const bool portOk = words.port >= 0 && words.port <= 65535;
  // The range test comes first and skips setHost() for a bad port; -1 would otherwise reach it as
  // 4294967295.
  if (!portOk || server.setHost(words.host.cstr(), static_cast<uint32_t>(words.port)) < 0 ||
      server.isNull()) {
    console << "Invalid server IP address or host name: " << words.host << ":" << words.port
            << QNmNl;
    return kStartFailed;
  }
  // Unlike in server mode the link gets a printer, so that connection messages appear among the
  // shown lines.
  auto link = std::make_unique<MyTCPsock>(store, &store.printer());
  // Covers only a connection that cannot be started. One that is refused or times out later sets
  // the link to kClosed, which ends the loop below with status 0.
  if (link->connect(server) < 0) {
    console << "Cannot connect to " << server << " - aborted." << QNmNl;
    return kStartFailed;
  }
  QNTselectSet set;
  MyStopWatch stop;
  do {
    (void)step(set, {&keyboard, link.get(), &store.dumpJobs(), &stop});
  } while (!keyboard.quit() && link->state() >= 0 && !MyStopSignals::requested());
  link.reset();
  console << "Logger exited." << QNmNl;
  return 0;
}

int runLogger(int argc, const char* const* argv) {
  // What the console shows reaches a pipe or file line by line.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Static, so the device outlives the console that writes through it.
  static QNToutDev device(stdout);
  device.setCrLf(true);
  QNTprint console(&device);
  const LoggerWords words = LoggerWords::parse(argc, argv);
  int status = 0;
  switch (words.mode) {
    case LoggerWords::Mode::usage: printLoggerUsage(console); break;
    case LoggerWords::Mode::server: status = runLoggerServer(words, console); break;
    case LoggerWords::Mode::interact: status = runLoggerInteract(console); break;
    case LoggerWords::Mode::client: status = runLoggerClient(words, console); break;
  }
  console.flush(true);
  return status;
}
