// Maps every colour channel of a picture through a table of 256 entries per channel; a
// subclass builds the tables from the picture (levels, gamma, contrast ...). Not a palette
// lookup: the channels are mapped apart.
#pragma once

#include <cstdint>

#include "QNFTlib/picture/QNTpicprocC.h"

class QNTpicCbase;

class QNTpicprocColmap : public QNTpicprocC {
 public:
  static constexpr int kTableSize = 768;  // red, green and blue maps of 256 entries

  // 0, or the table builder's result unchanged (the pixels then stay).
  int process(uint32_t* pixels, int width, int height, int stride) override;

 protected:
  // Fills the red, green and blue maps in this order; 0 for success.
  virtual int buildTable(const QNTpicCbase& picture, uint8_t* table) = 0;
};
