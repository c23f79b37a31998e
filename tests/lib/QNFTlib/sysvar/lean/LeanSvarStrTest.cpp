// The lean variable family over the older string class: one message 15 decoded by the
// QNTstr instance and by the QNTastr instance gives the same results, values, updated
// flags, item records and re-encoded items.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/sysvar/lean/QNTsvarLean.h"
#include "QNFTlib/sysvar/lean/QNTsvarLeanStr.h"
#include "SvarTestSupport.h"

using svartest::bytesOf;
using svartest::le32;
using svartest::messageOf;

namespace {

std::string textItem(int32_t id, const std::string& text) {
  return le32(id) + le32('s') + text + '\0';
}

struct AstrFamily {
  using Manager = lean::QNTsvarManager;
  using Slong = lean::QNTsvarSlong;
  using Ulong = lean::QNTsvarUlong;
  using String = lean::QNTsvarString;
  using Item = lean::QNTsvarItem;
  using Text = QNTastr;
  static std::string str(const QNTastr& s) { return s.text(); }
};

struct StrFamily {
  using Manager = leanstr::QNTsvarManager;
  using Slong = leanstr::QNTsvarSlong;
  using Ulong = leanstr::QNTsvarUlong;
  using String = leanstr::QNTsvarString;
  using Item = leanstr::QNTsvarItem;
  using Text = QNTstr;
  static std::string str(const QNTstr& s) { return s.cstr(); }
};

// A message 15 as the configuration store sends it: every item type, an id nobody
// holds, an empty text.
const std::string kMessage15 = le32(1) + le32('l') + le32(0xFFFFFFFBu) + textItem(2, "studio-1") +
                               le32(3) + le32('u') + le32(48000) + textItem(4, "") +
                               textItem(77, "unknown") + le32(5) + le32('b') + le32(3) + "xyz" +
                               textItem(6, "x");

// Everything a decode of the bytes shows, as one text.
template <class F>
std::string decodeAll(const std::string& bytes) {
  typename F::Manager m;
  typename F::Slong s(&m, 1);
  typename F::String name(&m, 2);
  typename F::Ulong rate(&m, 3);
  typename F::String empty(&m, 4);
  typename F::String last(&m, 6);
  std::ostringstream o;
  for (int pass = 0; pass < 2; ++pass) {
    auto msg = messageOf(bytes);
    o << "decode " << m.decode(*msg) << " error " << m.errorId() << " | " << s.get() << ' '
      << s.updated(true) << ' ' << F::str(name.get()) << ' ' << name.updated(true) << ' '
      << rate.get() << ' ' << F::str(empty.get()) << ' ' << empty.updated(true) << ' '
      << F::str(last.get()) << '\n';
  }
  typename F::Text text;
  o << "getString " << m.getString(2, text) << ' ' << F::str(text) << " other type "
    << m.getString(1, text) << '\n';
  auto items = messageOf(bytes);
  typename F::Item item;
  while (items->remaining() > 0) {
    const int id = item.read(*items);
    o << '[' << id << ' ' << item.type << ' ' << item.lValue << ' ' << item.uValue << ' '
      << F::str(item.text) << ' ' << item.blockLength << ']';
    if (id < 0) break;
  }
  auto out = svartest::message();
  m.encodeAll(*out);
  o << '\n'
    << bytesOf(*out).size() << (bytesOf(*out) == bytesOf(*messageOf(bytes)) ? " same" : " other");
  auto one = svartest::message();
  F::Manager::writeString(*one, 9, typename F::Text("wire"));
  o << ' ' << (bytesOf(*one) == textItem(9, "wire"));
  return o.str();
}

TEST(LeanSvarStr, OneMessageBothStringTypes) {
  const std::string withStr = decodeAll<StrFamily>(kMessage15);
  EXPECT_EQ(decodeAll<AstrFamily>(kMessage15), withStr);
  EXPECT_NE(std::string::npos, withStr.find("-5 1 studio-1 1 48000  0 x")) << withStr;
  EXPECT_NE(std::string::npos, withStr.find("getString 0 studio-1")) << withStr;
  // A text without its NUL ends the message in both instances alike.
  const std::string cut = kMessage15.substr(0, kMessage15.size() - 1);
  EXPECT_EQ(decodeAll<AstrFamily>(cut), decodeAll<StrFamily>(cut));
}

TEST(LeanSvarStr, TextDecodeMarksOnlyChanges) {
  leanstr::QNTsvarManager m;
  leanstr::QNTsvarString t(&m, 2);
  auto first = messageOf(textItem(2, "a"));
  ASSERT_GE(m.decode(*first), 0);
  EXPECT_TRUE(t.updated(true));
  EXPECT_STREQ("a", t.get().cstr());
  auto same = messageOf(textItem(2, "a"));
  ASSERT_GE(m.decode(*same), 0);
  EXPECT_FALSE(t.updated(true));
  auto emptied = messageOf(textItem(2, ""));
  ASSERT_GE(m.decode(*emptied), 0);
  EXPECT_TRUE(t.updated(true));
  EXPECT_TRUE(t.get().isNull());
  EXPECT_EQ(0, m.encodeChanged(*svartest::message()));  // a received value is never sent back
}

}  // namespace
