// The serial speeds the unit's adapters use, between the terminal interface's speed
// codes (B1200 = 9 ... B38400 = 15) and bits per second: 1200, 2400, 4800, 9600, 19200
// and 38400. Other speeds are not in the table.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvalueMap.h"

const QNTvalueMap& QNFbaudTable();
// The speed code of a speed in bits per second, -1 when it is not in the table.
int32_t QNFbaudToCode(int32_t baud);
// The speed in bits per second of a speed code, -1 when it is not in the table.
int32_t QNFcodeToBaud(int32_t code);
