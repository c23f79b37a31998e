/*
 * Keeps commands and pixel data in one transfer buffer with the control bytes already in place, so
 * the base class fills the gaps and each send is a plain I2C write from the right offset.
 */
#include "QNFTlib/drivers/GRCtrulyOledKovo.h"

namespace {

constexpr int kCommandAt = 1;
constexpr int kDataControlAt = 5;

}  // namespace

GRCtrulyOledKovo::GRCtrulyOledKovo() {
  transfer_[0] = kCommandControl;
  transfer_[kDataControlAt] = kDataControl;
  (void)CHTrulyOLEDbase::init(transfer_.data() + kCommandAt, transfer_.data() + kDataControlAt + 1,
                              nullptr);
}

int GRCtrulyOledKovo::init(QNTi2cBase2* bus, int address) {
  bus_ = bus;
  address_ = address;
  static constexpr Params kStart = {15, 0, 1, 15, false, 0, 0, false, false};
  return CHTrulyOLEDbase::init(transfer_.data() + kCommandAt, transfer_.data() + kDataControlAt + 1,
                               &kStart);
}

// The extra byte is the control byte. More than four command bytes would run into the data control
// byte.
int GRCtrulyOledKovo::sendCommand(int count) {
  if (bus_ == nullptr) return kNoBus;
  return bus_->write(address_, transfer_.data(), count + 1);
}

int GRCtrulyOledKovo::sendData(int count) {
  if (bus_ == nullptr) return kNoBus;
  // Control byte and four address bytes go first; if they fail, the data is not sent, as its
  // position would be unknown.
  if (int result = bus_->write(address_, transfer_.data(), 5); result != 0) return result;
  return bus_->write(address_, transfer_.data() + kDataControlAt, count + 1);
}
