/*
 * One table, built on first use, serves both directions: lookup goes from code to speed and
 * reverseLookup from speed to code, each with -1 as the fallback.
 */
#include "QNFTlib/files/QNFbaudRate.h"

#include <termios.h>

namespace {

constexpr QNTvalueMap::Pair kBauds[] = {{B1200, 1200}, {B2400, 2400},   {B4800, 4800},
                                        {B9600, 9600}, {B19200, 19200}, {B38400, 38400}};
// A platform whose termios.h gives these names other values fails to compile here.
static_assert(B1200 == 9 && B2400 == 11 && B4800 == 12 && B9600 == 13 && B19200 == 14 &&
              B38400 == 15);

}  // namespace

const QNTvalueMap& QNFbaudTable() {
  static const QNTvalueMap table(kBauds, static_cast<int>(sizeof kBauds / sizeof kBauds[0]));
  return table;
}

int32_t QNFbaudToCode(int32_t baud) { return QNFbaudTable().reverseLookup(baud, -1); }

int32_t QNFcodeToBaud(int32_t code) { return QNFbaudTable().lookup(code, -1); }
