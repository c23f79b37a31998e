// Feeds arbitrary bytes (as the older processes get them in shell commands, counted
// items and URL texts) through the readers, splitters and conversions of QNTstr.
#include <cstddef>
#include <cstdint>

#include "QNFTlib/qnstring/QNTstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks a radix, a width and a split point; the rest is the text,
  // NUL bytes included.
  const int pick = static_cast<int8_t>(data[0]);
  QNTstr s;
  for (size_t i = 1; i < size; ++i) s.appendChar(static_cast<char>(data[i]));
  long long value = 0;
  (void)s.toInt64(&value, pick % 20);
  QNTstr rest = s;
  QNTstr item;
  for (int i = 0; i < 64 && rest.takeCounted(item) == 0 && item.isNotEmpty(); ++i) {}
  QNTstr words = s;
  for (int i = 0; i < 64 && words.isNotEmpty(); ++i) words.nextWord(true);
  QNTstr tokens = s;
  for (int i = 0; i < 64 && tokens.isNotEmpty(); ++i) tokens.token(QNTstr(",;="), true);
  QNTstr url = s;
  url.urlDecodeAmp();
  url.urlDecode();
  QNTstr text = s;
  text.utf8ToLatin1();
  text.utf8UmlautsToAscii();
  text.umlautsToAscii();
  text.latin1ToDos();
  s.fit(pick, '.', s.cstr()).sub(pick / 3, -1);
  QNTstr digits = s.left(pick);
  digits.groupDigits(',', pick % 5, '.');
  s.find(s.tail(pick), pick, pick < 0);
  s.splitAt(QNTstr(":"), pick % 2 == 0);
  return 0;
}
