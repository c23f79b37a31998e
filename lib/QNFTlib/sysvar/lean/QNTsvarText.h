// How the lean variable family reads, writes and compares the texts of its string
// type. The family is built over the string type of the process (QNTastr here, the
// older string class in the older-generation processes); a string type with the
// members text(), length() and assign(characters, count) needs nothing more, any other
// specialises QNTsvarText.
//
// Texts travel as their characters followed by one NUL.
#pragma once

#include <cstdint>
#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"

namespace lean::tmpl {

template <class Str>
struct QNTsvarText {
  static const char* chars(const Str& s) { return s.text(); }
  static int length(const Str& s) { return s.length(); }
  static void assign(Str& s, const char* p, int n) { s.assign(p, n); }
};

// Length of the NUL-terminated text at the cursor, or -1 when no NUL comes before the
// end of the message. The cursor does not move.
inline int textLengthAt(QNTudpcommMsg& message) {
  const int left = message.remaining();
  if (left < 1) return -1;
  const uint8_t* at = message.getBlockPtr(0);
  const void* nul = std::memchr(at, 0, static_cast<size_t>(left));
  return nul == nullptr ? -1 : static_cast<int>(static_cast<const uint8_t*>(nul) - at);
}

// Takes the text at the cursor into out and moves behind its NUL; without a NUL the
// result is false and out and the cursor stay as they were.
template <class Str>
bool readText(QNTudpcommMsg& message, Str& out) {
  const int n = textLengthAt(message);
  if (n < 0) return false;
  QNTsvarText<Str>::assign(out, reinterpret_cast<const char*>(message.getBlockPtr(0)), n);
  message.skip(n + 1);
  return true;
}

inline void writeText(QNTudpcommMsg& message, const char* text, int n) {
  message.putBlock(text, n);
  message.putU8(0);
}

template <class Str>
void writeText(QNTudpcommMsg& message, const Str& text) {
  writeText(message, QNTsvarText<Str>::chars(text), QNTsvarText<Str>::length(text));
}

template <class Str>
bool sameText(const Str& a, const Str& b) {
  const int n = QNTsvarText<Str>::length(a);
  return n == QNTsvarText<Str>::length(b) &&
         (n == 0 || std::memcmp(QNTsvarText<Str>::chars(a), QNTsvarText<Str>::chars(b),
                                static_cast<size_t>(n)) == 0);
}

}  // namespace lean::tmpl
