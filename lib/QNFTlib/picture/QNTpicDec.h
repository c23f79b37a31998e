// The general decoder. No picture format is decoded in this build: every decode gives
// kDecodingUnavailable. Not a PNG reader.
#pragma once

#include "QNFTlib/picture/QNTpicDecbase.h"

class QNTpicDec : public QNTpicDecbase {
 public:
  [[nodiscard]] int decode(QNTpicSrcBase& source) override;
};
