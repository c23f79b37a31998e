// Feeds arbitrary text (as it arrives in form fields, configuration values
// and option lists) through the readers and searches of the strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/strings/QNTwordList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Texts hold no NUL: the first byte picks a radix and a split point, the
  // rest up to any NUL is the text.
  const int radix = static_cast<int>(static_cast<int8_t>(data[0])) % 18;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const QNTastr s(text.c_str());
  int64_t value = 0;
  double d = 0;
  s.toInt64(&value, radix);
  s.toDouble(&d);
  const QNTastrc tail(s, s.length() / 2);
  s.find(tail, radix % 2 == 0, 0);
  s.findLast(tail, radix % 2 != 0, -1);
  s.findWord(tail, true);
  s.compare(tail, false);
  s.compareDirectory(tail, true);
  // Rebuilt character by character, in both argument forms of each byte, through
  // every block it outgrows, the text comes out the same.
  QNTastr rebuilt;
  for (int i = 0; i < s.length(); ++i) {
    const int byte = static_cast<unsigned char>(s.text()[i]);
    rebuilt.appendChar(i % 2 == 0 ? byte : byte - 256);
  }
  if (!rebuilt.equals(s)) std::abort();
  QNTastr copy(s);
  copy.replaceAll(QNTastr::left(tail, 2), tail);
  copy.append(tail);
  copy.toUpper();
  QNTastr::ansiToUtf8(s);
  QNTastr::fromTextBreaks(s, "/");
  QNTastr::extensionOf(s);
  QNTastr::fileNameOf(s, false);
  QNTwordList list(s.text(), radix, -1);
  for (int i = 0; i < list.count() && i < 64; ++i) list.find(list.word(radix + i, ""), i % 2 == 0);
  return 0;
}
