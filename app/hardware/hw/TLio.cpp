#include "hardware/hw/TLio.h"

int TLio::connect() {
  started_ = true;
  return kNotAvailable;
}
