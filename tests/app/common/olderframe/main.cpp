// A program started the way the processes on the older string class start: the common
// options, the older library's process settings, the log client, and the option texts
// as QNTstr. It logs the core host, the ALSA device, the version and a third, and
// exits; the frame tests run it.
#include <cstdio>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"

int MyApplication::run() {
  useOlderLibrary();
  IPClogger log("Shell");
  log.start(*this, nullptr);
  const QNTstr host = coreHostStr();
  const QNTstr device = alsaDeviceStr();
  log << QNmLock << "core " << host << " alsa [" << device << "] version " << log.versionStr()
      << " third " << 1.0 / 3 << QNmEnd;
  return 0;
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  MyApplication app;
  const int parsed = app.parseArgs(argc, argv);
  if (parsed != 0) return parsed;
  return app.run();
}
