/*
 * Runs each permitted reader on the same source until one succeeds. A failed reader may have
 * consumed bytes, hence the rewind before every try.
 */
#include "QNFTlib/picture/QNTpicDec.h"

#include "QNFTlib/picture/QNTpicDecBMP.h"
#include "QNFTlib/picture/QNTpicDecPNG.h"
#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicSrcBase.h"

namespace {

template <typename Reader>
bool tryReader(QNTpicSrcBase& source, QNTpicDecbase& target) {
  source.rewind();
  // A separate reader keeps a half-finished picture out of target, which changes only on success.
  Reader reader;
  if (reader.decode(source) != 0) return false;
  target.takeFrom(reader);
  return true;
}

}  // namespace

int QNTpicDec::decode(QNTpicSrcBase& source) {
  if (readers_ == Readers::kPngAndBmp && tryReader<QNTpicDecPNG>(source, *this)) return 0;
  if (readers_ != Readers::kNone && tryReader<QNTpicDecBMP>(source, *this)) return 0;
  return QNNpicError::kDecodingUnavailable;
}
