// What the core link hands on to the parts above it: every message it receives for the
// applet relay, the meter block once it is attached, and a configuration file that
// storage prepared for a download. The web process wires its relay and server to it;
// without a host the core link keeps all of it to itself.
#pragma once

#include <cstdint>

class QNTudpcommMsg;

class ClientHost {
 public:
  virtual ~ClientHost() = default;

  // A message from the core, its cursor at the code, passed to the applet relay.
  virtual void forwardToApplet(const QNTudpcommMsg& message) = 0;
  // The meter block of the shared memory, for the relay's meter frames.
  virtual void setAppletMeterBlock(const void* block) = 0;
  // A configuration file that storage prepared (message 172) for the parked download.
  virtual void configReady(const char* file, uint32_t operation) = 0;
};
