// The display writer that keeps a shadow of what the panel shows and sends, for each
// row of a rectangle, only the strip from the first to the last changed pixel. Not an
// owner of the controller: the holder keeps it alive while the writer is used.
#pragma once

#include <memory>

#include "QNFTlib/drivers/CHGenericOLEDController.h"
#include "QNFTlib/drivers/GRChwgeneric.h"

class CHgenericWriteChanges : public GRChwgeneric {
 public:
  static constexpr int kShadowBytes =
      CHGenericOLEDController::kWidth * CHGenericOLEDController::kHeight;

  // Stores the controller and a fresh shadow of 0xFF, a value no grey level equals, so
  // that the first write of every pixel is sent.
  void setController(CHGenericOLEDController* controller);

  // The rectangle is cut to the display and to the frame's size first. The force flag
  // is not used. Returns true (stop) only when the controller reported a failure; the
  // strip that failed is marked unknown in the shadow so that it is sent again.
  bool writeRect(const uint32_t* frame, const Rect& rect, const Size& size, bool force) override;

  CHGenericOLEDController* controller = nullptr;

 private:
  bool writeRow(const uint32_t* frame, int row, int x, int w);

  std::unique_ptr<uint8_t[]> shadow_;
};
