/*
 * Reads through fread, so a short count means end of data or an error; a null stream gives -1.
 */
#include "QNFTlib/picture/QNTpicSrcFILE.h"

int QNTpicSrcFILE::read(void* buffer, int count) {
  if (file_ == nullptr) return -1;
  if (count <= 0) return 0;
  if (buffer == nullptr) return std::fseek(file_, count, SEEK_CUR);
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int QNTpicSrcFILE::rewind() { return file_ == nullptr ? 0 : std::fseek(file_, 0, SEEK_SET); }
