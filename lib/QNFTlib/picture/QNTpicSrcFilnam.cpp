/*
 * Opens the file for binary reading on construction; a null name or failed open leaves file_ null,
 * which the destructor skips.
 */
#include "QNFTlib/picture/QNTpicSrcFilnam.h"

#include "platform/board/Board.h"

QNTpicSrcFilnam::QNTpicSrcFilnam(const char* fileName)
    : QNTpicSrcFILE(fileName != nullptr ? std::fopen(platform::unitPath(fileName).c_str(), "rbe")
                                        : nullptr) {}

QNTpicSrcFilnam::~QNTpicSrcFilnam() {
  if (file_ != nullptr) std::fclose(file_);
}
