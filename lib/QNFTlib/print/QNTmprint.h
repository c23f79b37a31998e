// A printer bound to a fan-out device, with the operations to change the fan-out's sinks:
// one log statement reaches several devices. Not the owner of the fan-out or its sinks.
#pragma once

#include "QNFTlib/print/QNTprint.h"

class QNTmultiout;

class QNTmprint : public QNTprint {
 public:
  QNTmprint() = default;
  // A null fan-out prints to the null device.
  explicit QNTmprint(QNTmultiout* m);

  void setMulti(QNTmultiout* m);
  QNTmultiout* multi() const { return multi_; }
  // Nothing without a fan-out; a device already present is not added again.
  void addDevice(QNTout* d);
  void removeDevice(QNTout* d);
  void removeAllDevices();
  bool hasDevice(QNTout* d) const;
  // True without a fan-out or when it has no sinks.
  bool noDevices() const;

 private:
  QNTmultiout* multi_ = nullptr;
};
