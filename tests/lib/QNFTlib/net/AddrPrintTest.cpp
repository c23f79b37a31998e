/*
 * Checks the text that each address type gives when streamed into a QNTastrs, mostly through a
 * template that prints one value into a fresh stream.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/print/QNTastrs.h"

namespace {

template <typename T>
std::string printed(const T& value) {
  QNTastrs s;
  s << value;
  return s.text();
}

TEST(AddrPrint, EachType) {
  QNTsockAddr v6;
  ASSERT_EQ(v6.fromTextWithPort("[fe80::1:2]:443"), 1);
  QNTip6Addr ip6;
  ASSERT_EQ(ip6.fromText("2001:db8::7"), 1);
  QNTmacAddr mac;
  ASSERT_EQ(mac.fromText("00:1a:2B:3c:4d:5e"), 0);
  EXPECT_EQ(printed(QNTipAddr(0x0A000001u)), "10.0.0.1");
  EXPECT_EQ(printed(QNTinetAddr(0x0A000001u, 7999)), "10.0.0.1:7999");
  // The default address here still prints as numbers, unlike the other two default values below,
  // which print "<noAddress>".
  EXPECT_EQ(printed(QNTinetAddr()), "0.0.0.0:65535");
  EXPECT_EQ(printed(QNTsockAddr::loopbackIPv4(7997)), "127.0.0.1:7997");
  EXPECT_EQ(printed(v6), "[fe80::1:2]:443");
  EXPECT_EQ(printed(QNTsockAddr()), "<noAddress>");
  EXPECT_EQ(printed(ip6), "2001:db8::7");
  EXPECT_EQ(printed(QNTip6Addr()), "<noAddress>");
  EXPECT_EQ(printed(mac), "00.1A.2B.3C.4D.5E");
}

TEST(AddrPrint, WidthAppliesToTheText) {
  QNTastrs s;
  // A negative width pads on the right: 7 characters and 5 dots make 12. The "|" stays unpadded,
  // so the width holds for one value.
  s.setWidth(-12).setFill('.');
  s << QNTipAddr(0x01020304u) << "|";
  EXPECT_STREQ(s.text(), "1.2.3.4.....|");
}

}  // namespace
