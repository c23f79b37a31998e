/*
 * Renders a time by handing QNTtimeForm a sink that appends each piece to the caller's buffer.
 * Text beyond the buffer is cut without an error.
 */
#include "QNFTlib/hub/formatUtcDateTime.h"

#include <algorithm>
#include <cstdio>

#include "QNFTlib/time/QNTtimeForm.h"

namespace {

// Appends to the caller's buffer while it has room, always NUL-terminated.
class BufferSink : public QNTtimeForm::Sink {
 public:
  explicit BufferSink(char* buffer) : buffer_(buffer) { buffer_[0] = '\0'; }
  void text(const char* s) override { add("%s", s); }
  void number(int64_t value, int minDigits) override {
    // The width comes from the argument: 7 with minDigits 2 gives 07.
    add("%0*lld", minDigits, static_cast<long long>(value));
  }

 private:
  template <typename... Args>
  void add(const char* format, Args... args) {
    if (used_ >= QNNutcText::kBufferSize - 1) return;
    const int n = std::snprintf(
        buffer_ + used_, static_cast<size_t>(QNNutcText::kBufferSize - used_), format, args...);
    // snprintf returns the length it wanted, not what it wrote: 38 used plus a piece of 4 would
    // give 42, so it is capped at 39.
    if (n > 0) used_ = std::min(used_ + n, QNNutcText::kBufferSize - 1);
  }

  char* buffer_;
  int used_ = 0;
};

}  // namespace

char* formatUtcDateTime(QNTti64 t, char* buffer, uint32_t flags, int digits) {
  BufferSink sink(buffer);
  QNTtimeForm::render(sink, t.t, flags, digits, QNTtimeForm::Separators{});
  return buffer;
}
