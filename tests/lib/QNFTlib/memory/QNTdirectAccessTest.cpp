// The direct memory window over the simulated device: a file under the unit root that
// stands for physical memory from address 0.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/memory/QNTdirectAccess.h"
#include "QNFTlib/memory/QNTmemoryErrors.h"
#include "support/UnitRoot.h"

namespace {

constexpr uint32_t kDeviceBytes = 8192;

std::string memoryImage() {
  std::string image(kDeviceBytes, '\0');
  // 7 is odd, so any 256 bytes in a row are all different and a reading from a wrong offset in the
  // window shows up. Offset 10 of the window at 4096 holds 71, for example.
  for (uint32_t i = 0; i < kDeviceBytes; ++i) image[i] = static_cast<char>(i * 7 + 1);
  return image;
}

class QNTdirectAccessTest : public ::testing::Test {
 protected:
  // Each test starts with a newly written image, so writes made by one are not seen by the next.
  void SetUp() override { root_.writeFile(QNTdirectAccess::devicePath(), memoryImage()); }
  std::string device() const { return root_.readFile(QNTdirectAccess::devicePath()); }
  qntest::UnitRoot root_;
};

TEST_F(QNTdirectAccessTest, OpenStepsAndTheirCodes) {
  struct Case {
    const char* name;
    uint32_t address, size;
    int result;
  };
  // The two refusals differ by where the range fails: 8192 is the first address outside the
  // device, while 8000 lies inside but 8000 + 256 = 8256 goes past the end.
  const Case cases[] = {
      {"inside the device", 4096, 256, 0},
      {"start beyond the device", kDeviceBytes, 16, kDirectStartRefused},
      {"size beyond the device", 8000, 256, kDirectSizeRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNTdirectAccess window(c.address, c.size);
    EXPECT_EQ(c.result, window.status());
    EXPECT_EQ(c.result == 0, window.isOpen());
    EXPECT_EQ(c.result == 0 ? c.size : 0u, window.size());
    EXPECT_EQ(c.result == 0 ? c.address : 0u, window.address());
  }
  QNTdirectAccess window(0, 16);
  ASSERT_TRUE(window.isOpen());
  // Asking for size 0 closes the window that was open. Only the return value carries the code;
  // status stays 0, so isOpen has to be asked as well.
  EXPECT_EQ(kDirectSizeZero, window.open(0, 0));
  EXPECT_EQ(0, window.status());
  EXPECT_FALSE(window.isOpen());

  std::remove(root_.real(QNTdirectAccess::devicePath()).c_str());
  QNTdirectAccess missing(0, 16);
  EXPECT_EQ(kDirectNotOpen, missing.status());
}

TEST_F(QNTdirectAccessTest, EveryAccessorReadsAndWritesTheMappedRange) {
  QNTdirectAccess window(4096, 256);
  ASSERT_EQ(0, window.status());
  const std::string image = memoryImage();
  EXPECT_EQ(static_cast<uint8_t>(image[4096 + 10]), window.readU8(10));
  uint16_t u16 = 0;
  std::memcpy(&u16, image.data() + 4096 + 20, 2);
  EXPECT_EQ(u16, window.readU16(20));
  uint32_t u32 = 0;
  // 4096 + 30 is not a multiple of 4, so the expected value is copied bytewise instead of being
  // read through a cast pointer.
  std::memcpy(&u32, image.data() + 4096 + 30, 4);
  EXPECT_EQ(u32, window.readU32(30));

  EXPECT_EQ(0, window.writeU8(0, 0xA5));
  EXPECT_EQ(0, window.writeU16(2, 0xBEEF));
  EXPECT_EQ(0, window.writeU32(4, 0xDEADBEEF));
  EXPECT_EQ(0, window.write(8, 3, "xyz"));
  char buffer[4] = {'p', 'q', 'r', 's'};
  // The buffer is written to the window and then filled from it again, so it must come back
  // unchanged.
  EXPECT_EQ(0, window.writeRead(12, 4, buffer));
  EXPECT_EQ(0, std::memcmp(buffer, "pqrs", 4));
  char back[16] = {};
  EXPECT_EQ(0, window.read(0, 16, back));

  // The window is the device's memory: the file holds what was written.
  const std::string after = device();
  EXPECT_EQ(std::string(back, 16), after.substr(4096, 16));
  EXPECT_EQ('\xA5', after[4096]);
  // The values are stored lowest byte first, so 0xBEEF appears in the file as EF BE.
  EXPECT_EQ(std::string("\xEF\xBE", 2), after.substr(4098, 2));
  EXPECT_EQ(std::string("\xEF\xBE\xAD\xDE", 4), after.substr(4100, 4));
  EXPECT_EQ("xyz", after.substr(4104, 3));
  EXPECT_EQ("pqrs", after.substr(4108, 4));
  EXPECT_EQ(image.substr(0, 4096), after.substr(0, 4096));
}

TEST_F(QNTdirectAccessTest, RangesAtTheEndAndFarBeyondTheWindow) {
  struct Case {
    const char* name;
    int32_t offset, length;
    int result;
  };
  // An access passes only if offset + length is below the size: 251 + 4 = 255 does, 252 + 4 = 256
  // does not, and neither does length 0 at 256. The huge offsets are there because a 32-bit sum
  // would wrap: 0xFFFFFFFE + 4 gives 2, which looks like a valid end.
  const Case cases[] = {
      {"u32 ending before the last byte", 251, 4, 0},
      {"u32 reaching the last byte", 252, 4, kDirectOutOfRange},
      {"block of size - 1 at 0", 0, 255, 0},
      {"block of the whole window", 0, 256, kDirectOutOfRange},
      {"offset at the size", 256, 0, kDirectOutOfRange},
      {"huge offset that wraps with its length", std::numeric_limits<int32_t>::max(), 4,
       kDirectOutOfRange},
      {"offset near 2^32 as unsigned", static_cast<int32_t>(0xFFFFFFFE), 4, kDirectOutOfRange},
      {"negative offset", -4, 4, kDirectOutOfRange},
      {"negative length", 0, -1, kDirectOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNTdirectAccess window(4096, 256);
    ASSERT_EQ(0, window.status());
    char buffer[256] = {};
    EXPECT_EQ(c.result, window.read(c.offset, c.length, buffer));
    EXPECT_EQ(c.result, window.status());
    // A refused access also closes the window and leaves its code in status, which is why each
    // case opens a new one.
    EXPECT_EQ(c.result == 0, window.isOpen());
  }
  QNTdirectAccess window(4096, 256);
  // The four bytes read are DE E5 EC F3, that is 0xF3ECE5DE. The top bit is set, so the result has
  // to be wider than 32 bits to stay positive and apart from the error codes.
  EXPECT_GE(window.readU32(251), 0);
  EXPECT_EQ(kDirectOutOfRange, window.readU32(252));
}

TEST_F(QNTdirectAccessTest, AClosedWindowAnswersEveryAccessWithNotOpen) {
  QNTdirectAccess window(0, 64);
  // 63 + 2 = 65 exceeds the 64 bytes, and this refusal is what closes the window for the accesses
  // below.
  ASSERT_EQ(kDirectOutOfRange, window.writeU16(63, 1));
  char buffer[4] = {};
  EXPECT_EQ(kDirectNotOpen, window.readU8(0));
  EXPECT_EQ(kDirectNotOpen, window.readU16(0));
  EXPECT_EQ(kDirectNotOpen, window.readU32(0));
  EXPECT_EQ(kDirectNotOpen, window.writeU8(0, 1));
  EXPECT_EQ(kDirectNotOpen, window.writeU16(0, 1));
  EXPECT_EQ(kDirectNotOpen, window.writeU32(0, 1));
  EXPECT_EQ(kDirectNotOpen, window.read(0, 1, buffer));
  EXPECT_EQ(kDirectNotOpen, window.write(0, 1, buffer));
  EXPECT_EQ(kDirectNotOpen, window.writeRead(0, 1, buffer));
  // The given code replaces the status even though the window is already closed; a successful open
  // then sets it back to 0.
  window.closeWith(-1);
  EXPECT_EQ(-1, window.status());
  EXPECT_EQ(0, window.open(0, 64));
  EXPECT_EQ(0, window.status());
}

}  // namespace
