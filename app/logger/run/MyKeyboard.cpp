#include "app/logger/run/MyKeyboard.h"

#include "QNFTlib/select/QNTselectSet.h"

void MyKeyboard::addToSelect(QNTselectSet& set, int64_t /*nowUs*/) {
  if (!atEnd()) set.add(inputDescriptor(), this, QNTselectSet::kRead);
}

void MyKeyboard::onSelect(int event, uint32_t /*userWord*/, int64_t /*nowUs*/) {
  if (event != kReadable) return;
  const int key = getChar();
  if (key >= 0) onKey(key);
}

void MyKeyboard::onKey(int key) {
  if (key == 'q' || key == kInterrupt) quit_ = true;
}
