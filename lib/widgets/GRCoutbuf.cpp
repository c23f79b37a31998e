/*
 * Collects characters in a fixed buffer kept NUL-terminated after each one, so flush can hand it
 * over as a string. Without a buffer the capacity stays 0, which makes isFull true and putc refuse
 * everything.
 */
#include "widgets/GRCoutbuf.h"

#include <new>

#include "graphics/GRCdisplay.h"

GRCoutbuf::GRCoutbuf(int capacity, const GRCfontlibBase* library, GRCdisplay* display)
    : display_(display) {
  if (capacity > 0) buffer_.reset(new (std::nothrow) char[size_t(capacity)]);
  if (!buffer_) return;
  capacity_ = capacity;
  buffer_[0] = '\0';
  text_.setLibrary(library);
}

GRCoutbuf::~GRCoutbuf() { leaveFanOuts(); }

int GRCoutbuf::putc(int c) {
  if (isFull()) return 0;
  buffer_[count_++] = char(c);
  buffer_[count_] = '\0';
  return 1;
}

int GRCoutbuf::flush(bool) {
  if (display_ != nullptr && buffer_) {
    // A copy, because the buffer is emptied below.
    text_.copyText(buffer_.get());
    display_->draw(text_);
    text_.continueAfter();
  }
  count_ = 0;
  if (buffer_) buffer_[0] = '\0';
  return 0;
}
