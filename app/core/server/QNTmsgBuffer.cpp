/*
 * Keeps a bounded queue of notices; a limit below zero counts as zero and keeps nothing.
 */
#include "QNTmsgBuffer.h"

void QNTmsgBuffer::add(const QNTastr& text, uint64_t time, uint32_t code) {
  if (text.length() == 0) return;
  if (!list_.empty() && list_.back().text == text) return;
  list_.push_back(M{text, code, time});
  while (list_.size() > static_cast<size_t>(limit_ < 0 ? 0 : limit_)) list_.pop_front();
}
