// The microsecond tick clock of the configuration store: QNFtickUs in the running
// process, a clock of the test's own in tests of the write-back timing.
#pragma once

#include <cstdint>
#include <functional>

using StoreClock = std::function<int64_t()>;

// QNFtickUs.
StoreClock tickClock();
