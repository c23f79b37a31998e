// The objects every process has before main: the null device and the null printer. Both
// are constant-initialised, so they exist before any dynamically initialised object of
// any module and are destroyed after the last of them.
#include "QNFTlib/print/NullDeviceOut.h"
#include "QNFTlib/print/QNTprint.h"

namespace {

constinit NullDeviceOut gNullDevice;

}  // namespace

NullDeviceOut& QNFnullDevice() { return gNullDevice; }

constinit QNTprint QNFnullPrint(&gNullDevice);
