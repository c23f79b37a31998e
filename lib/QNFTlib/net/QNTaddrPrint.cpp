// The print operators of the address types: each prints the address's text.
#include "QNFTlib/net/QNTaddrText.h"
#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/print/QNTprint.h"

namespace {
// Printed for an unset IPv6 address and passed to the socket address as its fallback text.
constexpr const char* kNoAddress = "<noAddress>";
}

// A local buffer is passed, so the thread's shared buffer, meant for a null argument, is not
// needed for printing.
QNTprint& operator<<(QNTprint& p, const QNTipAddr& a) {
  char text[QNNaddrText::kSize];
  return p << a.toText(text);
}

QNTprint& operator<<(QNTprint& p, const QNTinetAddr& a) {
  char text[QNNaddrText::kSize];
  return p << a.toText(text, true);
}

QNTprint& operator<<(QNTprint& p, const QNTip6Addr& a) {
  // Tested here because formatText receives only the bytes and cannot see whether the address is
  // set.
  if (!a.isSet()) return p << kNoAddress;
  char text[QNNaddrText::kSize];
  return p << QNTip6Addr::formatText(a.bytes, text, 0, QNTip6Addr::kNoPort);
}

QNTprint& operator<<(QNTprint& p, const QNTsockAddr& a) {
  char text[QNNaddrText::kSize];
  return p << a.toText(text, 0, kNoAddress, true);
}

QNTprint& operator<<(QNTprint& p, const QNTmacAddr& a) {
  char text[QNTmacAddr::kTextSize];
  return p << a.toText(text);
}
