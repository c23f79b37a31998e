#include "widgets/WICcMultiPict.h"

#include "graphics/GRCqkPicture2.h"

int WICcMultiPict::loadPictures(const char* fileName) {
  sheet_.reset();
  setCount(0);
  int result = picture_.loadFile(fileName, QNTpicDec::Readers::kBmpOnly);
  if (result != 0) return result;
  result = sheet_.load(&picture_, true);
  if (result != 0) return result;
  if (sheet_.columnCount() != kLooks) return -1;
  setCount(sheet_.rowCount());
  return 0;
}

void WICcMultiPict::draw(GRCdisplay& display, const GRCpoint& origin) {
  // A refused sheet stays loaded, but the list has no line to show from it.
  if (selection() >= count()) return;
  if (sheet_.select(state(), selection()) != 0) return;
  GRCqkPicture2 cell({0, 0}, &sheet_.view);
  display.drawAt(cell, origin);
}
