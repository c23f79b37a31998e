// A text log on the panel, written to like any output device: the characters since the
// last line end wait in a pending line, a flush ends it (word-wrapped to the width) and
// the oldest lines scroll away once the lines no longer fit. Never takes the focus.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "widgets/WICctrlBase.h"

class WICcScrolltext : public WICctrlBase, public QNTout {
 public:
  // One stored line: its measured size and its (wrapped) text.
  struct TI {
    int32_t width = 0;
    int32_t height = 0;
    QNTastr text;
  };

  WICcScrolltext() = default;
  ~WICcScrolltext() override;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // Appends to the pending line; a carriage return is dropped. Always 1.
  int putc(int c) override;
  // Ends the pending line (one trailing line feed removed), drops the lines that no
  // longer fit and reports code 0.
  int flush(bool sync) override;
  bool isFull() override { return false; }

  void setFont(const GRCfont& other) { font_.assign(&other); }
  void setColors(uint32_t text, uint32_t background);
  void setSpacing(int32_t letter, int32_t line);
  void setMargin(int32_t pixels) { margin_ = pixels; }

  const QNTastr& pendingLine() const { return pending_; }
  const QNTlist2<TI>& lines() const { return lines_; }

 private:
  void trim();

  GRCfont font_;
  uint32_t textColour_ = 15;
  uint32_t background_ = 0;
  int32_t letter_ = 1;
  int32_t line_ = 1;
  int32_t margin_ = 5;
  QNTastr pending_;
  QNTlist2<TI> lines_;
};
