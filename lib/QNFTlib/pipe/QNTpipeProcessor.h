// One stage of a pipe chain: takes what it can from its input, puts what it can into its
// output and says how much of each. Every stage is called in every step of its chain,
// also with an empty input, and must then simply return 0. Not owned by the chain: the
// caller keeps and destroys its processors.
#pragma once

#include <cstdint>

#include "QNFTlib/pipe/QNTpipeDst.h"
#include "QNFTlib/pipe/QNTpipeSrc.h"

class QNTpipeProcessor {
 public:
  QNTpipeProcessor() = default;
  QNTpipeProcessor(const QNTpipeProcessor&) = delete;
  QNTpipeProcessor& operator=(const QNTpipeProcessor&) = delete;
  virtual ~QNTpipeProcessor() = default;

  // A count >= 0 (its meaning is the processor's) or a negative error code.
  virtual int32_t process(QNTpipeSrc& in, QNTpipeDst& out) = 0;
  // Called once when no more input will come.
  virtual void endOfInput() {}
};
