// The two dummies of QNTi2cIndirect. Both are constant-initialised, so they exist
// before any dynamically initialised object of any module and outlive all of them.
#include "QNFTlib/i2cindirect/QNTi2cDummy.h"
#include "QNFTlib/i2cindirect/QNTi2cLogDummy.h"

namespace {

constinit QNTi2cLogDummy gLogDummy;
constinit QNTi2cDummy gBusDummy;

}  // namespace

QNTi2cLogDummy& QNFi2cLogDummy() { return gLogDummy; }

QNTi2cDummy& QNFi2cDummy() { return gBusDummy; }
