/*
 * Keeps the fan-out in two roles: as the printer's output for text, and as multi_ for changing the
 * sinks. setMulti sets both together, so they name the same device.
 */
#include "QNFTlib/print/QNTmprint.h"

#include "QNFTlib/print/QNTmultiout.h"

QNTmprint::QNTmprint(QNTmultiout* m) { setMulti(m); }

void QNTmprint::setMulti(QNTmultiout* m) {
  multi_ = m;
  setOutput(m);
}

// The sink list belongs to the fan-out, so other printers using it are affected as well.
void QNTmprint::addDevice(QNTout* d) {
  if (multi_ != nullptr) multi_->add(d);
}

void QNTmprint::removeDevice(QNTout* d) {
  if (multi_ != nullptr) multi_->remove(d);
}

void QNTmprint::removeAllDevices() {
  if (multi_ != nullptr) multi_->removeAll();
}

bool QNTmprint::hasDevice(QNTout* d) const { return multi_ != nullptr && multi_->contains(d); }

bool QNTmprint::noDevices() const { return multi_ == nullptr || multi_->isEmpty(); }
