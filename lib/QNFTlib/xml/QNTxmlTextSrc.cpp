/*
 * Hands out the whole text once and forgets the pointer, so that the second call reports the end.
 * An empty text has length 0 and so is the end at once.
 */
#include "QNFTlib/xml/QNTxmlTextSrc.h"

#include <cstring>
#include <limits>

#include "QNFTlib/xml/QNTxmlErrors.h"

QNTxmlChunk QNTxmlTextSrc::next() {
  const char* text = text_;
  text_ = nullptr;
  if (text == nullptr) return {};
  const size_t n = std::strlen(text);
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return {nullptr, kXmlSrcReadFailed};
  return {text, static_cast<int32_t>(n)};
}
