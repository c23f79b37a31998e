// A timing test for byte writes: sends one fixed pseudo-random block to a device a
// number of times and measures how long that took. Every run sends the same bytes.
// Not a bus check (QNTi2cBase2::checkBus).
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/drivers/QNTi2cBase2.h"

// The result of the last byte write (0 when all went through); 0 at once, elapsed
// untouched, when length or repeats is below 1. elapsedUs: the microseconds used.
int QNFi2cWriteTest(QNTi2cBase2& bus, int address, int length, int repeats, int64_t& elapsedUs);

// The test block of that length.
std::vector<uint8_t> QNFi2cTestBlock(int length);
