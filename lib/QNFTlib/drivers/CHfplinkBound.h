// A display controller whose five byte operations go to the front-panel link
// unchanged: the binding the front-panel device gives each controller it finds. Not an
// owner of the link: the device keeps the link alive while the controller is used.
#pragma once

#include <cstdint>

#include "QNFTlib/drivers/CHfplinkR7.h"

template <class Controller>
class CHfplinkBound : public Controller {
 public:
  explicit CHfplinkBound(CHfplinkR7* link) : link_(link) {}

  int command8(uint8_t b) override { return link_->command8(b); }
  int command16(uint16_t w) override { return link_->command16(w); }
  int command32(uint32_t w) override { return link_->command32(w); }
  int data8(uint8_t b) override { return link_->data8(b); }
  int data32(uint32_t w) override { return link_->data32(w); }

  CHfplinkR7* link() const { return link_; }

 private:
  CHfplinkR7* link_;
};
