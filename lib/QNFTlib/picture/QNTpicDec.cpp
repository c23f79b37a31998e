#include "QNFTlib/picture/QNTpicDec.h"

#include "QNFTlib/picture/QNTpicErrors.h"

int QNTpicDec::decode(QNTpicSrcBase&) { return QNNpicError::kDecodingUnavailable; }
