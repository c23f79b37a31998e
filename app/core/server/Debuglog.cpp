/*
 * Stamps debug lines with the tick clock on arrival and works out their UTC time only when they
 * are printed.
 */
#include "Debuglog.h"

#include <string>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/hub/formatUtcDateTime.h"
#include "QNFTlib/time/QNTti64.h"

namespace {
// Year-month-day with hour:minute:second and a fraction.
constexpr uint32_t kDateTimeFlags = 11;
constexpr int kFractionDigits = 3;
}  // namespace

void Debuglog::add(const QNTastr& text) {
  list_.push_back(LE{static_cast<uint64_t>(QNFtickUs()), text});
  while (list_.size() > static_cast<size_t>(limit_ < 0 ? 0 : limit_)) list_.pop_front();
}

void Debuglog::print(QNTastr& target, bool linePerEntry) const {
  const int64_t nowUtc = QNTti64::now().t;
  const int64_t nowTick = QNFtickUs();
  std::string out;
  char buffer[QNNutcText::kBufferSize];
  for (const LE& entry : list_) {
    const int64_t ageUs = nowTick - static_cast<int64_t>(entry.received);
    out += formatUtcDateTime(QNTti64(nowUtc - ageUs), buffer, kDateTimeFlags, kFractionDigits);
    out += ':';
    out.append(entry.text.text(), static_cast<size_t>(entry.text.length()));
    out += linePerEntry ? "\n" : " | ";
  }
  target = out.c_str();
}
