// The reader of handler event data: texts cut to their room and ended by their NUL or
// the data, integers only when all their bytes are there.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/telephony/handler/EventData.h"

namespace {

// Walks a reader through byte strings and checks both what it returns and where it stands
// afterwards. Reads move one shared position forward, so the order of calls matters. A text that
// is cut still uses up its whole length and its NUL: "studio" read into five bytes gives "stud"
// and position 7.
TEST(EventData, TextsRunToTheirNulOrTheEndAndAreCutToTheirRoom) {
  const std::string data("studio\0abcdefgh\0tail", 20);
  EventData in(data.data(), static_cast<int>(data.size()));
  char field[5];
  in.text(field, sizeof field);
  EXPECT_STREQ("stud", field);
  EXPECT_EQ(7u, in.position());
  in.text(field, sizeof field);
  EXPECT_STREQ("abcd", field);
  in.text(field, sizeof field);
  EXPECT_STREQ("tail", field);
  EXPECT_EQ(0u, in.remaining());
  in.text(field, sizeof field);  // missing: empty
  EXPECT_STREQ("", field);

  EventData again(data.data(), static_cast<int>(data.size()));
  // This form takes the number of characters, without room for a NUL, so 4 is enough for "tail".
  EXPECT_EQ("stu", again.text(3));
  EXPECT_EQ("abcdefgh", again.text(2047));
  EXPECT_EQ("tail", again.text(4));
  EXPECT_EQ("", again.text(4));
}

TEST(EventData, IntegersNeedAllTheirBytes) {
  struct Case {
    int length;
    bool u32, u16, u8;
  };
  const uint8_t bytes[4] = {1, 2, 3, 4};
  const Case cases[] = {{0, false, false, false},
                        {1, false, false, true},
                        {2, false, true, true},
                        {3, false, true, true},
                        {4, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The 7s reveal a failed read that writes to its output.
    uint32_t v32 = 7;
    uint16_t v16 = 7;
    uint8_t v8 = 7;
    EventData a(bytes, c.length);
    EXPECT_EQ(c.u32, a.u32(&v32));
    // A refused read uses up nothing.
    EXPECT_EQ(c.u32 ? 0u : static_cast<size_t>(c.length), a.remaining());
    EventData b(bytes, c.length);
    EXPECT_EQ(c.u16, b.u16(&v16));
    EventData d(bytes, c.length);
    EXPECT_EQ(c.u8, d.u8(&v8));
    if (!c.u32) {
      EXPECT_EQ(7u, v32);
    }
    if (!c.u16) {
      EXPECT_EQ(7u, v16);
    }
  }
  uint32_t native = 0;
  // Integers are read in the machine's own byte order.
  std::memcpy(&native, bytes, 4);
  uint32_t read = 0;
  EventData in(bytes, 4);
  ASSERT_TRUE(in.u32(&read));
  EXPECT_EQ(native, read);
}

TEST(EventData, NoPointerOrNoLengthIsNoData) {
  const char one = 'x';
  EXPECT_FALSE(EventData(nullptr, 5).present());
  EXPECT_FALSE(EventData(&one, 0).present());
  EXPECT_FALSE(EventData(&one, -3).present());
  EXPECT_TRUE(EventData(&one, 1).present());
  EventData in(&one, 1);
  // Skipping past the end stops at the end.
  in.skip(10);
  EXPECT_EQ(1u, in.position());
}

}  // namespace
