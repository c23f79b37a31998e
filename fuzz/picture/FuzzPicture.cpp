// Picture files are outside input (a boot picture, pictures for the panel): the BMP and
// PNG readers and the general decoder must take any bytes without reading or writing out
// of bounds and without allocating beyond their size limit. The same bytes read from
// memory and from a stream must decode alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "QNFTlib/picture/QNTpicDec.h"
#include "QNFTlib/picture/QNTpicDecBMP.h"
#include "QNFTlib/picture/QNTpicDecPNG.h"
#include "QNFTlib/picture/QNTpicSrcFILE.h"
#include "QNFTlib/picture/QNTpicSrcMem.h"
#include "QNFTlib/picture/QNTpicture.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Every pixel of a decoded picture is read once, so a short buffer shows.
uint32_t touch(const QNTpicDecbase& decoder) {
  require(decoder.width() >= 0 && decoder.height() >= 0);
  require(static_cast<int64_t>(decoder.width()) * decoder.height() <= QNTpicDecbase::kMaxPixels);
  uint32_t sum = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(decoder.width()) * decoder.height(); ++i)
    sum += decoder.pixels()[i];
  return sum;
}

template <typename Reader>
void decodeBoth(const uint8_t* data, size_t size) {
  Reader fromMemory;
  QNTpicSrcMem memory(data, static_cast<int>(size));
  const int memoryResult = fromMemory.decode(memory);
  const uint32_t memorySum = memoryResult == 0 ? touch(fromMemory) : 0;

  // A real file: it may be skipped beyond its end, as the readers' files are.
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return;
  if (std::fwrite(data, 1, size, stream) != size || std::fseek(stream, 0, SEEK_SET) != 0) {
    std::fclose(stream);
    return;
  }
  Reader fromStream;
  QNTpicSrcFILE file(stream);
  const int streamResult = fromStream.decode(file);
  std::fclose(stream);
  require(streamResult == memoryResult);
  if (memoryResult == 0) {
    require(fromStream.width() == fromMemory.width() && fromStream.height() == fromMemory.height());
    require(touch(fromStream) == memorySum);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  decodeBoth<QNTpicDecBMP>(data, size);
  decodeBoth<QNTpicDecPNG>(data, size);
  QNTpicture picture;
  if (picture.loadMemory(data, static_cast<int>(size)) == 0 && !picture.isEmpty())
    require(picture.stride() == picture.width());
  QNTpicSrcMem header(data, static_cast<int>(size));
  int width = 0;
  int height = 0;
  if (QNTpicDecBMP::readSize(header, width, height)) require(QNTpicDecBMP::check(header) == 0);
  return 0;
}
