// Stages and helpers shared by the pipe tests: a source of fixed bytes and a runner.
#pragma once

#include <algorithm>
#include <string>

#include "QNFTlib/pipe/QNTpipeProcessor.h"
#include "QNFTlib/pipe/QNTpiper.h"

namespace qntest {

// Hands out a fixed byte string in pieces of at most `piece` bytes.
class BytesSource : public QNTpipeProcessor {
 public:
  explicit BytesSource(std::string bytes, int piece = 1 << 30)
      : bytes_(std::move(bytes)), piece_(piece) {}
  int32_t process(QNTpipeSrc&, QNTpipeDst& out) override {
    const int n = std::min({static_cast<int>(bytes_.size() - at_), out.destLen(), piece_});
    std::copy_n(bytes_.data() + at_, n, out.destPtr());
    out.destWritten(n);
    at_ += static_cast<size_t>(n);
    return n;
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
  int piece_;
};

// Steps until the chain is done or fails; 0 when it is still going after many steps.
inline int runToEnd(QNTpiper& piper, int limit = 1000000) {
  for (int i = 0; i < limit; ++i) {
    if (int r = piper.step(); r != 0) return r;
  }
  return 0;
}

}  // namespace qntest
