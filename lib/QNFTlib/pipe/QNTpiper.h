// A pipe chain: a row of processors, each joined to the next by a bounded QNTpipe,
// stepped by the caller one round at a time so that it may look at or re-configure a
// processor between two steps (the tar decoder's newest member, for instance). The
// whole stream never lies in memory. Single-use: clear() before adding a new set of
// stages. Not thread-safe, and it owns its pipes but not its processors.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector2.h"
#include "QNFTlib/pipe/QNTpipe.h"
#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTpiper {
 public:
  struct P {
    QNTpipeProcessor* processor;  // not owned
    QNTpipe* input;               // owned by the piper
    bool ended;                   // endOfInput has been called
  };

  // Raises any buffer size below QNTpipe::kMinSize to it.
  explicit QNTpiper(int bufferSize);
  QNTpiper(const QNTpiper&) = delete;
  QNTpiper& operator=(const QNTpiper&) = delete;
  ~QNTpiper();

  // Stages are added source first, destination last.
  void add(QNTpipeProcessor& p);
  // 1 when every stage has finished, 0 when more steps are needed, a processor's
  // negative code when one failed (the chain keeps its state), -7049 with fewer than
  // two stages.
  [[nodiscard]] int32_t step();
  void clear();

  int stageCount() const { return stages_.count(); }

 private:
  QNTvector2<P> stages_;
  int32_t first_ = 0;
  int32_t bufferSize_;
};
