// The codec page (window 16), so far only what the audio page needs of it: the selected
// encoding mode, bit-rate range and buffering range (the five variables the page's
// selectors will show), and the bit-rate range reset when the channel count changes.
// Its screen is still a window without controls.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarUlong.h"
#include "app/ui/framework/R7win.h"

class R7setupCodec : public R7win {
 public:
  static constexpr int32_t kId = 16;

  explicit R7setupCodec(R7sysifc* sysifc);
  ~R7setupCodec() override = default;

  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}

  // Encoding mode, bit-rate minimum and maximum, buffering minimum and maximum.
  std::array<int32_t, 5> currentValues() const;
  // The full bit-rate range of the encoding mode at that channel count, logged and
  // stored in the bit-rate minimum and maximum.
  void setChannels(int channels);

  QNTsvarUlong encodingMode;
  QNTsvarUlong bitrateMin;
  QNTsvarUlong bitrateMax;
  QNTsvarUlong bufferingMin;
  QNTsvarUlong bufferingMax;
};
