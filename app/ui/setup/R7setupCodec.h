// The codec page of the setup menu (window 16): coding profile, encoding mode, bit-rate
// range, receive buffering and the Layer-2 payload type, each bound to its system
// variable. The page couples them: a profile sends its whole parameter set at once, the
// bit rates stay inside the range the mode allows at the current channel count, the
// buffering minimum stays at or below the maximum and the maximum at least one codec
// frame long, and the profile selector shows the profile the values match, or "User
// Setting". The audio page tells it the channel count; until then it works at two.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfUlong.h"
#include "app/ui/framework/R7win.h"

class WICcMultiText1svS;
class WICcMultiText1svU;

class R7setupCodec : public R7win, public WICintvalAgent, public QNTsvarfUlong::Agent {
 public:
  // ESC goes back to the setup menu.
  static constexpr int32_t kSetupMenuId = 3;
  static constexpr int32_t kProfileLabelWidth = 50;
  static constexpr int32_t kLabelWidth = 130;
  // The encoding-mode lines of the three PCM modes.
  static constexpr int32_t kFirstPcmLine = 9;
  static constexpr int32_t kLastPcmLine = 11;

  explicit R7setupCodec(R7sysifc* model);
  ~R7setupCodec() override = default;

  // The page has no buttons.
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // The coupling after the user changed a selector (lines).
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;
  // The profile that matches the stored values (after a store only).
  void onSvarSet(QNTsvarfUlong* variable, uint32_t* value) override;

  // The selected encoding mode, bit-rate minimum and maximum, buffering minimum and
  // maximum, in this order.
  std::array<int32_t, 5> currentValues() const;
  // The audio page's channel count (1 mono, 2 stereo): the bit-rate range of the mode.
  void setChannels(int32_t count);
  // The buffering maximum moved up to at least one frame of the selected mode.
  void fitMaxBuffering();
  int32_t channels() const { return channels_; }

  WICcMultiText1svU* profile = nullptr;
  WICcMultiText1svU* mode = nullptr;
  WICcMultiText1svU* minBitrate = nullptr;
  WICcMultiText1svU* maxBitrate = nullptr;
  WICcMultiText1svU* minBuffering = nullptr;
  WICcMultiText1svU* maxBuffering = nullptr;
  WICcMultiText1svS* payloadType = nullptr;

 private:
  // A selector bound to its variable in a labelled row of the page being built.
  WICcMultiText1svU* row(Controls& page, int32_t line, const char* label, int32_t variable,
                         int32_t helpId);
  void addRow(Controls& page, int32_t line, const char* label, int32_t labelWidth,
              WICctrlBase* control);
  void closePage(Controls& page);
  void onProfile(int32_t oldLine, int32_t newLine);
  // The bit-rate range of the selected mode at count channels, kbit/s.
  void bitrateRange(int32_t count, int32_t& minimum, int32_t& maximum) const;
  // Keeps the changed bit-rate selector inside the range and the other one beside it.
  void fitBitrates(const WICcMultiText1svU* changed, int32_t minimum, int32_t maximum);
  bool isCoupled(const QNTsvarfUlong* variable) const;

  GRCfont font_;
  int32_t channels_ = 2;
};
