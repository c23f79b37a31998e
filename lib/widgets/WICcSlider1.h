// A value chosen from a fixed number of steps, shown as a bar or a thumb with a text from
// a labeller (a gain in dB, a percentage). It is a list whose lines are the steps: the
// keys, the edit state and the reports are the list base's, so the knob changes the value
// only after a press has opened the slider and escape returns to the value from before.
#pragma once

#include <cstdint>

#include "graphics/GRCfont.h"
#include "widgets/WICcMultilineBase.h"
#include "widgets/WICpalette.h"

class WICcSlider1 : public WICcMultilineBase {
 public:
  // Looks: a bar growing from the left with a knob at its end, a moving thumb, a bar
  // shrinking towards the right with the knob at its left end; any other value a fixed
  // frame with the value in the text only.
  enum Style : int32_t { kFixed = -1, kGrowingBar = 0, kThumb = 1, kShrinkingBar = 2 };
  // The labeller's buffer, the terminating zero included.
  static constexpr int kLabelSize = 51;
  static constexpr int32_t kThumbWidth = 12;
  static constexpr int32_t kMinBar = 14;

  class Labeller {
   public:
    // Writes the text of the slider's current step into buffer (bounded by its size).
    virtual int format(const WICcSlider1* slider, char (&buffer)[kLabelSize]) = 0;
    virtual ~Labeller() = default;
  };

  // 10 steps.
  WICcSlider1();
  ~WICcSlider1() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // A negative step count becomes 0; selection and top 0, editing left.
  void setStyle(int32_t style, int32_t steps);
  // The 16 palette entries, the frame shades of idle, focused, editing, the background.
  void setLook(const WICpalette& palette, const int32_t shades[3], uint32_t background);
  // a + (b - a) x step / (steps - 1) in integers; 0 with fewer than 2 steps.
  int32_t interpolate(int32_t a, int32_t b) const;
  // The same in floating point; a with fewer than 2 steps.
  double interpolateReal(double a, double b) const;

  void setFont(const GRCfont& other) { font_.assign(&other); }
  // On the bar per state (idle, focused, editing), and off the bar.
  void setTextColors(uint32_t idle, uint32_t focused, uint32_t editing, uint32_t offBar);
  void setKnobDot(bool on) { knobDot_ = on; }
  // Not owned.
  void setLabeller(Labeller* labeller) { labeller_ = labeller; }

  int32_t style() const { return style_; }
  // The knob's colour on the frame shade of the current state.
  uint32_t knobColour() const;

 private:
  void drawLabel(GRCdisplay& display, const GRCpoint& origin);

  int32_t style_ = kFixed;
  WICpalette palette_;
  int32_t frameShades_[3] = {};
  uint32_t background_ = 0;
  bool knobDot_ = true;
  GRCfont font_;
  uint32_t onBar_[3] = {};
  uint32_t offBar_ = 0;
  Labeller* labeller_ = nullptr;
};
