// The audio page (window 12): the input source, the left and right analog input stage,
// the microphone and line gains (live, in 1.5 dB steps), the transmit mode, the audio
// loopback and, on AES/EBU hardware, the AES/EBU output. Every control is its system
// variable; the page adds the two refusals (the TL input without a receive stream, mono
// with a PCM mode), hands the transmit mode to the codec page and the input source to
// the status window. The layout is chosen once, by the model's AES/EBU flag.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "app/ui/framework/R7win.h"
#include "widgets/WICcSlider1.h"

class WICcMultiText1svS;
class WICcMultiText1svU;
class WICcSlider1sv;

// A gain slider's step as a text in dB: minimum at step 0, maximum at the last step.
class GainLabel : public WICcSlider1::Labeller {
 public:
  GainLabel(double minimum, double maximum, bool tenths);
  int format(const WICcSlider1* slider, char (&buffer)[WICcSlider1::kLabelSize]) override;

  double minimum;
  double maximum;
  const char* formatText;
};

class R7audio : public R7win, public WICintvalAgent, public QNTsvarfSlong::Agent {
 public:
  static constexpr int32_t kId = 12;
  static constexpr int32_t kLabelWidth = 110;
  static constexpr int32_t kRowsPerPage = 4;
  // Input-source lines and values.
  static constexpr int32_t kSourceTl = 1;
  static constexpr int32_t kMono = 1;

  explicit R7audio(R7sysifc* sysifc);
  ~R7audio() override;

  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // The checks of a committed change of the input source or the transmit mode.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;
  // The input source about to be stored: a new one goes to the status window.
  void onSvarSet(QNTsvarfSlong* variable, int32_t* value) override;

  // The input source's line is the TL input alone.
  bool isTLinputSelected() const;
  // Line 1 (mono) for mode 1, else line 0 (stereo), stored in variable 59.
  void setTransmitMode(int mode);

  WICcMultiText1svS* transmitMode = nullptr;
  WICcMultiText1svS* inputSource = nullptr;
  std::unique_ptr<GainLabel> micLabel;
  std::unique_ptr<GainLabel> lineLabel;
  int32_t lastInputSource = -1;
  // The sliders and the AES/EBU output (null without AES/EBU hardware), for the tests
  // and the tour.
  WICcSlider1sv* micGain = nullptr;
  WICcSlider1sv* lineGainLeft = nullptr;
  WICcSlider1sv* lineGainRight = nullptr;
  WICcMultiText1svU* aesOutput = nullptr;

 private:
  // A selector of the page's look bound to variable, with its help id.
  template <class Selector>
  Selector* selector(int32_t variable, int32_t help);
  WICcSlider1sv* slider(int32_t variable, int32_t help, GainLabel* label, int32_t steps);
  // Adds a labelled row; every fourth row closes a page.
  void addRow(Controls& page, const char* label, WICctrlBase* control);
  void closePage(Controls& page);

  GRCfont font_;
  int32_t rows_ = 0;
};
