// The front panel as one object: the main board's CPLD, the link to the panel, the
// 256 x 64 canvas that programs draw into, the OLED controller found on the panel, the
// display writer that sends the canvas to it and the ring of key and encoder events.
// Not thread-safe: one thread polls getKey and draws.
//
// With a positive key, open puts the canvas into the unit's shared frame buffer (a
// System V segment, kShmPanelFrameKey for the user interface), which the web process
// reads for its screenshots; key 0 keeps the canvas's own pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/drivers/CHGenericOLEDController.h"
#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/drivers/GRChwgeneric.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "graphics/CHfpKeyRing.h"
#include "graphics/GRCdisplay.h"

inline constexpr int kFpFrameUnavailable = -3;  // the frame buffer segment cannot be had

class CHfrontpanelR7 : public CHmainCPLD {
 public:
  CHfrontpanelR7() = default;
  ~CHfrontpanelR7();
  CHfrontpanelR7(const CHfrontpanelR7&) = delete;
  CHfrontpanelR7& operator=(const CHfrontpanelR7&) = delete;

  // 0; kFpFrameUnavailable when a positive key is given and its segment can be neither
  // created nor attached (canvas and hardware untouched); the probe's code
  // (kCpldNoIoAccess); kCpldNoController when the panel names no known controller (the
  // canvas is then never shown: no writer, and a controller that does nothing).
  [[nodiscard]] int open(int frameKey = 0);

  // 0 to 100, values outside are clamped.
  void setContrast(int percent);
  // 0 off, 1 on, 2 every pixel lit.
  void setDisplayMode(int mode);
  // The next key code, -1 when none: reads one state word of the panel first.
  int getKey();
  int countRun(int code) { return keyRing.countRun(code); }

  // The canvas's changes, the whole canvas, and the whole canvas again regardless of
  // what the panel holds; each clears the canvas's dirty list. Nothing without a writer.
  void update();
  void updateAll();
  int refresh();

  GRCdisplay& canvas() { return canvas_; }
  CHGenericOLEDController* controller() const { return controller_.get(); }
  GRChwgeneric* writer() const { return writer_.get(); }
  // The frame buffer segment, null with key 0.
  const QNTsharedMem* frameSegment() const { return segment_.get(); }

  CHfpKeyRing keyRing;

 private:
  void releaseFrame();

  std::unique_ptr<QNTsharedMem> segment_;
  std::unique_ptr<CHGenericOLEDController> controller_;
  std::unique_ptr<GRChwgeneric> writer_;
  GRCdisplay canvas_;
};
