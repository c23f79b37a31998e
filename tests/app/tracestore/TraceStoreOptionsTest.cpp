// The log server's command line as a table of word lists.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tracestore/server/TraceStoreRun.h"

namespace {

// Runs word lists through parseTraceStoreOptions and compares the level and the daemon flag. A row
// holds the words after the program name and both expected results.
struct OptionCase {
  std::vector<const char*> words;
  int level;
  bool daemon;
};

TEST(TraceStoreOptions, ReadTheLevelAndTheDaemonFlag) {
  // A level that is not a whole int falls back to 0: 2147483647 is taken, 2147483648 is not. With
  // "-v" given twice the first one holds, and "-v" followed by "-d" still sets the flag.
  const OptionCase cases[] = {
      {{"-v", "2", "-d"}, 2, true},
      {{"-d", "-v", "3"}, 3, true},
      {{}, 0, false},
      {{"-v"}, 0, false},
      {{"-v", "x"}, 0, false},
      {{"-v", "3x"}, 0, false},
      {{"-v", ""}, 0, false},
      {{"-v", "2147483647"}, 2147483647, false},
      {{"-v", "2147483648"}, 0, false},
      {{"-v", "-2147483649"}, 0, false},
      {{"-v", "1", "-v", "3"}, 1, false},
      {{"-v", "-d"}, 0, true},
      {{"-x", "verbose", "-D", "--d", "1"}, 0, false},
      {{"-V", "2", "-v", "1"}, 1, false},
  };
  for (const OptionCase& c : cases) {
    std::string words;
    for (const char* w : c.words) words += std::string("'") + w + "' ";
    const TraceStoreOptions options = parseTraceStoreOptions(c.words);
    EXPECT_EQ(c.level, options.level) << words;
    EXPECT_EQ(c.daemon, options.daemon) << words;
  }
}

}  // namespace
