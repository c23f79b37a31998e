// The call-control log server program around the log link's server object: the
// command line, the start on UDP port 9111, the run and the teardown.
#pragma once

#include <vector>

struct TraceStoreOptions {
  int level = 0;
  bool daemon = false;
};

// "-v" n (the first one counts; a word that is no decimal number within the int range,
// or no word at all, leaves the level 0) and "-d" anywhere; other words are ignored.
TraceStoreOptions parseTraceStoreOptions(const std::vector<const char*>& words);

// The whole program: 1 when the port cannot be opened, 0 otherwise.
int runTraceStore(int argc, char** argv);
