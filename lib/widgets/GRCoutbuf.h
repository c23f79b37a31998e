// A text console on a display: a character sink that collects what is printed and, at
// each flush, draws it with its text object and continues after it.
#pragma once

#include <memory>

#include "QNFTlib/print/QNTout.h"
#include "graphics/GRCtext.h"

class GRCdisplay;

class GRCoutbuf : public QNTout {
 public:
  // A failed allocation leaves a capacity of 0 and a text without font library.
  GRCoutbuf(int capacity, const GRCfontlibBase* library, GRCdisplay* display);
  ~GRCoutbuf() override;

  // 0 (refused) once capacity - 1 characters are held.
  int putc(int c) override;
  // Draws the characters on the display (when one is set) and empties the buffer; 0.
  int flush(bool sync) override;
  bool isFull() override { return count_ >= capacity_ - 1; }

  void setDisplay(GRCdisplay* display) { display_ = display; }
  GRCtextf& text() { return text_; }
  const char* buffer() const { return buffer_ ? buffer_.get() : ""; }
  int capacity() const { return capacity_; }
  int count() const { return count_; }

 private:
  std::unique_ptr<char[]> buffer_;
  int capacity_ = 0;
  int count_ = 0;
  GRCdisplay* display_;
  GRCtextf text_;
};
