// The base of drawables that show one of several frames and tell when the next is due.
// Times are in whatever unit the user's clock and frameDuration share; 0 means no
// further frame is due.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCanimatedBase : public GRCdrawable {
 public:
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  virtual void drawFrame(int32_t frame, GRCdisplay& display, const GRCpoint& origin) = 0;
  virtual uint64_t frameDuration(int32_t frame) = 0;

  void setFrameCount(int32_t n);
  uint64_t start(uint64_t now, bool loop);
  uint64_t advance(uint64_t now);

  int32_t currentFrame() const { return frame_; }
  int32_t frameCount() const { return frames_; }
  bool looping() const { return looping_; }

 private:
  int32_t frame_ = 0;
  int32_t frames_ = 0;
  bool looping_ = false;
};
