/*
 * Turns the command line into options, hands them to the log server object and stays in its run
 * until that returns. Verbosity and the daemon flag are set before the port is opened, and
 * tearDown follows a failed start as well as a finished run.
 */
#include "app/tracestore/server/TraceStoreRun.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "app/common/tracelog/TelephonyLoggerServer.h"

namespace {

int levelOf(const char* word) {
  int level = 0;
  const char* end = word + std::strlen(word);
  const auto [at, ec] = std::from_chars(word, end, level);
  // The number must fill the whole word and fit an int: "12x" and "99999999999" both give 0.
  if (ec != std::errc() || at != end || at == word) return 0;
  return level;
}

}  // namespace

TraceStoreOptions parseTraceStoreOptions(const std::vector<const char*>& words) {
  TraceStoreOptions options;
  bool levelSeen = false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (std::strcmp(words[i], "-d") == 0) options.daemon = true;
    if (!levelSeen && std::strcmp(words[i], "-v") == 0) {
      levelSeen = true;
      // The word after -v is read but not skipped, so "-v -d" leaves the level 0 and still sets
      // daemon.
      if (i + 1 < words.size()) options.level = levelOf(words[i + 1]);
    }
  }
  return options;
}

int runTraceStore(int argc, char** argv) {
  // Leaves out the program name; with argc 0 the range is simply empty.
  const TraceStoreOptions options =
      parseTraceStoreOptions(std::vector<const char*>(argv + (argc > 0 ? 1 : 0), argv + argc));
  TelephonyLoggerServer server;
  if (options.level > 0)
    std::fprintf(stderr, "Initialize server with verbosity: %d\n", options.level);
  server.setVerbosity(options.level);
  server.setDaemon(options.daemon);
  if (server.openPort() != 0) {
    std::fprintf(stderr, "Cannot initialize server - already running?\n");
    server.tearDown();
    return 1;
  }
  (void)server.run();
  std::fprintf(stderr, "Terminating server \n");
  server.tearDown();
  return 0;
}
