// The parallel-port page (window 13): the functions of the eight GPIO input bits and
// the eight output bits (variables 30 and 31, one byte per bit), the TL GPIO sources of
// the inputs and the bad-packet threshold of the "Bad Quality" output. Beside each bit
// row a lamp shows the bit's live state from message 116.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfBlock.h"
#include "app/ui/framework/R7win.h"
#include "widgets/WICcSlider1.h"

class WICcMultiText1svS;
class WICcMultilineBase;
class WICcSlider1sv;
class WICcTextbox2sv;

// An eight-byte block variable whose byte i is the selected line of selector i. A
// received block only moves the selectors; the block sent is read from them.
class SVagentVec8 : public QNTsvarfBlock {
 public:
  static constexpr int32_t kBytes = 8;

  explicit SVagentVec8(int32_t id);
  ~SVagentVec8() override = default;

  int set(const uint8_t* bytes) override;
  const uint8_t* get() const override;

  // The eight selectors, not owned; a missing one reads as line 0.
  WICcMultilineBase* controls[kBytes] = {};

 private:
  mutable uint8_t buffer_[kBytes] = {};
};

// The threshold slider's text: "<line>% bad packets".
class BQlabel : public WICcSlider1::Labeller {
 public:
  int format(const WICcSlider1* slider, char (&buffer)[WICcSlider1::kLabelSize]) override;
};

class R7setupParport : public R7win, public WICintvalAgent {
 public:
  static constexpr int32_t kId = 13;
  // ESC goes back to the setup menu.
  static constexpr int32_t kSetupMenuId = 3;
  static constexpr int32_t kBits = 8;
  // The lamps: column x, first row's top, row pitch, outline and inner diameters.
  static constexpr int32_t kLampX = 232;
  static constexpr int32_t kLampTop = 2;
  static constexpr int32_t kLampPitch = 16;
  static constexpr int32_t kLampDiameter = 12;
  static constexpr int32_t kLampInner = 8;
  // Until the threshold's value arrives.
  static constexpr int32_t kDefaultThreshold = 50;

  explicit R7setupParport(R7sysifc* sysifc);
  ~R7setupParport() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // A committed change of a selector sends its whole group.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;

  // Message 116: bit k of inputs is input bit k + 1; repaints when either changed.
  void setStates(uint32_t inputs, uint32_t outputs);
  // The lamps of the current page's four bits.
  void drawLamps(GRCdisplay& display, const GRCpoint& origin);

  WICcMultiText1svS* inputSelectors[kBits] = {};
  WICcMultiText1svS* outputSelectors[kBits] = {};
  SVagentVec8 inputFunctions;
  SVagentVec8 outputFunctions;
  uint32_t inputStates = 0;
  uint32_t outputStates = 0;
  WICcTextbox2sv* gpoSources[2] = {};
  WICcSlider1sv* threshold = nullptr;

 private:
  // A labelled row at row r of the page being built, w pixels of label.
  void addRow(Controls& page, int32_t r, const char* label, int32_t labelWidth,
              WICctrlBase* control, int32_t narrower);
  // The eight selectors of one group on two pages.
  void addBitRows(WICcMultiText1svS** selectors, const char* items, int32_t help, int tag,
                  const char* label);

  GRCfont font_;
};
