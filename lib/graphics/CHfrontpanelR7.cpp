/*
 * open sets up the canvas first, then probes the hardware, picks the controller by the id the link
 * reports and puts a writer on top of it. Drawing goes from the canvas through the writer to the
 * controller, while keys come the other way, from the link's state word through keyRing. The parts
 * hold plain pointers to each other, so they are taken down from the top: writer, controller,
 * hardware.
 */
#include "graphics/CHfrontpanelR7.h"

#include <algorithm>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/drivers/CHgenericWriteChanges.h"
#include "QNFTlib/drivers/MyFAKEOLED.h"
#include "QNFTlib/drivers/MyOEL1M4005.h"
#include "QNFTlib/drivers/MyTOD9M0026.h"
#include "QNFTlib/shm/QNTpanelFrame.h"

CHfrontpanelR7::~CHfrontpanelR7() {
  // The canvas may still point into the segment: it borrows, so it never frees it.
  releaseFrame();
  // The writer points at the controller and the controller at the link, so each goes before what
  // it uses.
  writer_.reset();
  controller_.reset();
  canvas_.setSize({0, 0});
  releaseHardware();
}

void CHfrontpanelR7::releaseFrame() {
  if (segment_ == nullptr) return;
  // The canvas must let go of its pixels before the segment is detached, or it would be left
  // pointing at unmapped memory.
  canvas_.setSize({0, 0});
  segment_.reset();  // detaches, and removes the segment when this object made it
}

int CHfrontpanelR7::open(int frameKey) {
  releaseFrame();
  uint32_t* pixels = nullptr;
  if (frameKey > 0) {
    segment_ = std::make_unique<QNTsharedMem>(frameKey, kShmPanelFrameBytes);
    if (segment_->address == nullptr) return kFpFrameUnavailable;
    pixels = static_cast<uint32_t*>(segment_->address);
  }
  // A null pixels makes the canvas use its own memory. The clear that follows also wipes what an
  // attached segment still held.
  canvas_.setSize({kGrcPanelWidth, kGrcPanelHeight}, pixels);
  canvas_.clear(0);

  if (int result = probe(); result != 0) return result;
  // The controller and the writer hold the old link: they go first.
  writer_.reset();
  controller_.reset();
  CHfplinkR7* fplink = createFplink();
  if (fplink->controllerId == CHfplinkR7::kControllerTOD9M0026) {
    controller_ = std::make_unique<MyTOD9M0026>(fplink);
  } else if (fplink->controllerId == CHfplinkR7::kControllerOEL1M4005) {
    controller_ = std::make_unique<MyOEL1M4005>(fplink);
  } else {
    // Keeps controller() non-null for callers although open reports a failure; with writer_ still
    // null, the update methods do nothing.
    controller_ = std::make_unique<MyFAKEOLED>(fplink);
    return kCpldNoController;
  }
  auto changes = std::make_unique<CHgenericWriteChanges>();
  (void)controller_->init();
  // The writer only borrows the controller, so controller_ must not be replaced while this writer
  // exists.
  changes->setController(controller_.get());
  writer_ = std::move(changes);
  keyRing.setRevision(version);
  (void)controller_->setDisplay(true, false);
  return 0;
}

void CHfrontpanelR7::setContrast(int percent) {
  if (controller_ == nullptr) return;
  (void)controller_->setBrightness(static_cast<uint8_t>(std::clamp(percent, 0, 100)));
}

void CHfrontpanelR7::setDisplayMode(int mode) {
  if (controller_ == nullptr) return;
  (void)controller_->setDisplay(mode > 0, mode == 2);
}

int CHfrontpanelR7::getKey() {
  // One call reads one word but takes only one event, so a word that yields several is handed out
  // over later calls. Events already queued are still returned when there is no link.
  if (link() != nullptr) keyRing.feed(link()->readInputs());
  return keyRing.get();
}

void CHfrontpanelR7::update() {
  if (writer_ != nullptr) writer_->update(canvas_, true);
}

void CHfrontpanelR7::updateAll() {
  if (writer_ != nullptr) writer_->updateAll(canvas_, true);
}

int CHfrontpanelR7::refresh() { return writer_ != nullptr ? writer_->refresh(true) : 0; }
