/*
 * Renders a time into a temporary printer string, then assigns the finished text to the caller's.
 */
#include "QNFTlib/qnstring/QNTstrstr.h"

#include "QNFTlib/time/QNTtimeForm.h"

namespace {

class PrinterSink : public QNTtimeForm::Sink {
 public:
  explicit PrinterSink(QNTprint& p) : p_(p) {}
  void text(const char* s) override { p_ << s; }
  void number(int64_t value, int minDigits) override {
    // Set before each number, as minDigits may differ between calls.
    p_.setPrecision(minDigits);
    p_ << static_cast<long long>(value);
  }

 private:
  QNTprint& p_;
};

}  // namespace

void timeText(QNTstr& out, const long long* t, int flags, int fractionDigits, const char* dateSep,
              const char* dateTimeSep, const char* timeSep) {
  if (t == nullptr) {
    out.clear();
    return;
  }
  QNTstrstr text;
  PrinterSink sink(text);
  QNTtimeForm::render(sink, *t, static_cast<uint32_t>(flags), fractionDigits,
                      QNTtimeForm::Separators{dateSep, dateTimeSep, timeSep});
  // Assigned last, so separators that point into out's old text stay valid while rendering.
  out = text.str();
}
