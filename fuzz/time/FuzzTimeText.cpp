// Date and time texts as users type them (web and front-panel clock setting, version
// files): both parsers must stay inside the text and give a result or a code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "QNFTlib/time/QNNti64CfromText.h"
#include "QNFTlib/time/QNTpackedDate.h"
#include "QNFTlib/time/QNTti64parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the terminating NUL is caught.
  std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = 0;

  const QNNti64conv::CfromText parsed(text.get());
  if (parsed.error == 0) {
    char buffer[QNTti64parts::kTextSize];
    QNTti64parts(QNTti64(parsed.time)).format(buffer, 0x1FF, 6, '?', ' ', ':');
  } else if (parsed.time != 0) {
    std::abort();
  }
  QNNti64conv::CfromText split("2024-05-17");
  split.set(text.get(), text.get() + size / 2);

  QNTpackedDate date;
  const int read = date.parseDate(text.get());
  if (read > static_cast<int>(size)) std::abort();
  const int consumed = date.parseTime(read > 0 ? text.get() + read : text.get());
  if (consumed > static_cast<int>(size) + 1) std::abort();
  date.format(0xFF);
  return 0;
}
