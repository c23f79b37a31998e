// The unit's flash layout and installed programs in a test's unit root, made by the same
// script as the run command's (scripts/unit-layout.sh): the device image /dev/sda with
// partitions 1, 2, 3 (extended), 5 and 6 and their image files, the mount table, the boot
// files, the running bank's version file, and the named built programs copied into
// /flash/dovuvez/current/bin.
#pragma once

#include <string>
#include <vector>

#include "support/UnitRoot.h"

namespace qntest {

// Where the unit runs its programs from, and their folder.
inline constexpr const char* kInstalledDir = "/flash/dovuvez/current";
inline constexpr const char* kInstalledBin = "/flash/dovuvez/current/bin";

// Lays out the root (when it has no flash device yet) and installs the programs; false
// when the script failed (its output is in the test's log).
bool layOutUnit(const UnitRoot& root, const std::vector<std::string>& programs = {});

}  // namespace qntest
