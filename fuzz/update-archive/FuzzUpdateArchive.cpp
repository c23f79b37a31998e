// An uploaded update archive is outside input: the gzip wrapper, the tar headers, the
// inner gzip stream of "image.gz" and the version text must take any bytes without
// reading or writing out of bounds and without hanging. The first byte chooses whether
// the rest is read as a gzip-compressed tar (as the engine reads it) or as a plain tar,
// which lets the fuzzer reach the tar decoder without first matching a CRC-32.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QNFTlib/pipe/QNTpipeBlockDest.h"
#include "QNFTlib/pipe/QNTpipeMemDest.h"
#include "QNFTlib/pipe/QNTpiper.h"
#include "QNFTlib/pipe/QNTtarDecoderProc.h"
#include "QNFTlib/pipe/QNTzlibInflateProc.h"
#include "QNFTlib/update/QNTvknSwVersion.h"

namespace {

constexpr int kMaxSteps = 200000;

class InputSource : public QNTpipeProcessor {
 public:
  InputSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t process(QNTpipeSrc&, QNTpipeDst& out) override {
    const size_t n = std::min(size_ - at_, static_cast<size_t>(out.destLen()));
    std::memcpy(out.destPtr(), data_ + at_, n);
    out.destWritten(static_cast<int>(n));
    at_ += n;
    return static_cast<int32_t>(n);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void runChain(const uint8_t* data, size_t size, bool gzip, const char* member, bool inflateMember) {
  InputSource source(data, size);
  QNTzlibInflateProc outer;
  QNTtarDecoderProc tar;
  QNTzlibInflateProc inner;
  QNTpipeBlockDest blocks(102400);
  QNTpipeMemDest text(1000);
  QNTpiper piper(4096);
  piper.add(source);
  if (gzip) {
    (void)outer.init(QNTzlibInflateProc::kGzip);
    piper.add(outer);
  }
  piper.add(tar);
  if (inflateMember) {
    (void)inner.init(QNTzlibInflateProc::kGzip);
    piper.add(inner);
    piper.add(blocks);
  } else {
    piper.add(text);
  }
  for (int i = 0; i < kMaxSteps && piper.step() == 0; ++i) {
    const uint8_t* header = tar.takeNewHeader();
    if (header == nullptr || std::strcmp(QNTtarDecoderProc::memberName(header), member) != 0)
      continue;
    // The engine refuses a version text larger than a version file before collecting it.
    tar.selected =
        inflateMember || tar.memberSize() + text.length() <= QNTvknSwVersion::kMaxFileSize;
  }
  if (!inflateMember) {
    QNTvknSwVersion version;
    (void)version.parse(text.buffer());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool gzip = (data[0] & 1) != 0;
  runChain(data + 1, size - 1, gzip, "version.txt", false);
  runChain(data + 1, size - 1, gzip, "image.gz", true);
  return 0;
}
