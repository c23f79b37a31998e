/*
 * The user calls start once and then advance at each returned time; both move only the frame
 * number, and draw shows whichever frame is current.
 */
#include "graphics/GRCanimatedBase.h"

void GRCanimatedBase::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (frame_ >= 0) drawFrame(frame_, display, origin);
}

void GRCanimatedBase::setFrameCount(int32_t n) {
  frames_ = n;
  frame_ = 0;
}

uint64_t GRCanimatedBase::start(uint64_t now, bool loop) {
  if (frames_ <= 0) return 0;
  frame_ = 0;
  looping_ = loop;
  return now + frameDuration(0);
}

uint64_t GRCanimatedBase::advance(uint64_t now) {
  if (frames_ <= 0) return 0;
  if (frame_ >= frames_ - 1) {
    // The last frame stays current when a run without looping ends, so draw keeps showing it.
    if (!looping_) return 0;
    frame_ = 0;
  } else {
    ++frame_;
  }
  return now + frameDuration(frame_);
}
