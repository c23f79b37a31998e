// The objects every process has before main: the null device and the null printer, the
// two console devices and their printers. All are constant-initialised, so they exist
// before any dynamically initialised object of any module and are destroyed after the
// last of them.
#include "QNFTlib/print/NullDeviceOut.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNToutHandle.h"
#include "QNFTlib/print/QNTprint.h"

namespace {

constinit NullDeviceOut gNullDevice;
// The standard streams are no constants: the devices start closed (dropping what they
// get) and take their streams in this file's dynamic initialisation, so a printer used
// by an earlier static initialiser loses its text instead of touching a device that
// does not exist yet.
constinit QNToutHandle gStdOutDevice(nullptr, false);
constinit QNToutHandle gStdErrDevice(nullptr, false);
[[maybe_unused]] const bool gStreamsOpen =
    (gStdOutDevice.stream = stdout, gStdErrDevice.stream = stderr, true);

}  // namespace

NullDeviceOut& QNFnullDevice() { return gNullDevice; }

constinit QNTprint QNFnullPrint(&gNullDevice);
constinit QNTprint QNTstdPrint(&gStdOutDevice);
constinit QNTprint QNTerrPrint(&gStdErrDevice);
