/*
 * Runs the stages in order, each reading its own input pipe and writing into that of the next.
 * Stages finish from the front: first_ marks the earliest one still running. Those before it are
 * no longer called.
 */
#include "QNFTlib/pipe/QNTpiper.h"

#include "QNFTlib/pipe/QNTpipeErrors.h"

QNTpiper::QNTpiper(int bufferSize)
    : bufferSize_(bufferSize < QNTpipe::kMinSize ? QNTpipe::kMinSize : bufferSize) {}

QNTpiper::~QNTpiper() { clear(); }

void QNTpiper::add(QNTpipeProcessor& p) {
  QNTpipe* pipe = new QNTpipe(bufferSize_);
  // The last stage gets this first input pipe as its output, since step wraps round to index 0.
  pipe->setDeadSink(stages_.count() == 0);
  stages_.add(P{&p, pipe, false});
}

void QNTpiper::clear() {
  for (int i = 0; i < stages_.count(); ++i) delete stages_.at(i)->input;
  while (stages_.count() > 0) stages_.remove(stages_.count() - 1);
  first_ = 0;
}

int32_t QNTpiper::step() {
  const int n = stages_.count();
  if (n < 2) return QNNpipeError::kTooFewStages;
  if (first_ == n) return 1;
  for (int i = first_; i < n; ++i) {
    P& stage = *stages_.at(i);
    QNTpipe& in = *stage.input;
    QNTpipe& out = *stages_.at(i + 1 < n ? i + 1 : 0)->input;
    // Only the first unfinished stage can know that its input is complete.
    if (i > 0 && i == first_ && !stage.ended && in.sourceLen() == 0) {
      stage.processor->endOfInput();
      stage.ended = true;
    }
    const int32_t r = stage.processor->process(in, out);
    if (r < 0) return r;
    // Bytes left in the output keep the stage unfinished. Once first_ moves on, the next stage can
    // be ended in the same round.
    if (i == first_ && (i == 0 || stage.ended) && out.sourceLen() == 0) {
      if (++first_ == n) return 1;
    }
  }
  return 0;
}
