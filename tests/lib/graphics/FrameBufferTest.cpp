/*
 * Checks the panel's frame buffer as a System V shared memory segment, seen through the panel
 * object and, from outside, by ipcs, shmget and a Python reader that attaches to it. The tests
 * enter a UnitNamespace scope before they make a segment, and let go of the holder before they ask
 * whether the segment is gone. They settle who creates and who removes the segment, what opening
 * again does to it, and what follows when the key already belongs to a smaller one.
 */
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <gtest/gtest.h>

#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "graphics/CHfrontpanelR7.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitNamespace.h"
#include "support/UnitRoot.h"

namespace {

// ipcs's line for the frame buffer's key ("" when there is none).
std::string segmentLine() {
  // ipcs prints keys as 0x and eight hex digits, which is why the search text is padded with
  // zeros.
  const std::string all = qntest::commandOutput({"ipcs", "-m"});
  const size_t at = all.find("0x00004451");
  if (at == std::string::npos) return {};
  return all.substr(at, all.find('\n', at) - at);
}

// With size 0 and no IPC_CREAT, shmget only looks the key up, so asking cannot create the segment
// whose absence is being tested.
bool segmentExists() { return shmget(kShmPanelFrameKey, 0, 0) >= 0; }

// Reads the segment as another process would, with ctypes: the number of words whose
// low nibble is not 15, or an error text.
constexpr const char* kReader = R"PY(
import ctypes
libc = ctypes.CDLL(None, use_errno=True)
libc.shmat.restype = ctypes.c_void_p
libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
sid = libc.shmget(0x4451, 65536, 0o666)
if sid < 0:
    print('no segment')
else:
    addr = libc.shmat(sid, None, 0)
    words = (ctypes.c_uint32 * 16384).from_address(addr)
    print(sum(1 for w in words if w & 15 != 15))
    libc.shmdt(ctypes.c_void_p(addr))
)PY";

class FrameBuffer : public ::testing::Test {
 protected:
  qntest::UnitRoot root;
  qntest::UnitNamespace space;
};

TEST_F(FrameBuffer, IsTheSegmentOfTheKeyWhileThePanelIsOpen) {
  ASSERT_TRUE(space.ready());
  qntest::UnitNamespace::Scope inside(space);
  {
    CHfrontpanelR7 panel;
    ASSERT_EQ(panel.open(kShmPanelFrameKey), 0);
    ASSERT_NE(panel.frameSegment(), nullptr);
    EXPECT_TRUE(panel.frameSegment()->created());
    EXPECT_EQ(panel.canvas().pixels(), panel.frameSegment()->address);
    EXPECT_FALSE(panel.canvas().ownsPixels());
    const std::string line = segmentLine();
    EXPECT_NE(line.find(" 666 "), std::string::npos) << line;
    // 256 x 64 pixels of 4 bytes are 65536 bytes; the spaces keep the digits from matching inside
    // a longer number.
    EXPECT_NE(line.find(" 65536 "), std::string::npos) << line;

    panel.canvas().clear(0xFFFFFF);  // white as a grey RGB value
    panel.update();
    int status = -1;
    EXPECT_EQ(qntest::pythonOutput(kReader, &status), "0");
    EXPECT_EQ(platform::SimPanel::pixel(17, 33), 15);
  }
  EXPECT_FALSE(segmentExists());  // the creator removed it
}

TEST_F(FrameBuffer, AnAttacherLeavesTheSegmentAndReopeningMakesAFreshOne) {
  ASSERT_TRUE(space.ready());
  qntest::UnitNamespace::Scope inside(space);
  // This object creates the segment, so the panel's open below finds the key taken and only
  // attaches.
  QNTsharedMem earlier(kShmPanelFrameKey, kShmPanelFrameBytes);  // left by an earlier run
  ASSERT_NE(earlier.address, nullptr);
  {
    CHfrontpanelR7 panel;
    ASSERT_EQ(panel.open(kShmPanelFrameKey), 0);
    EXPECT_FALSE(panel.frameSegment()->created());
    panel.canvas().clear(9);
    // Read through the other holder's address: both mappings show the same memory.
    EXPECT_EQ(static_cast<const uint32_t*>(earlier.address)[100], 9u);
  }
  EXPECT_TRUE(segmentExists());
  earlier.close();
  EXPECT_FALSE(segmentExists());

  CHfrontpanelR7 panel;
  ASSERT_EQ(panel.open(kShmPanelFrameKey), 0);
  // Kept as a plain number, because the next open replaces the segment object it comes from.
  const int first = panel.frameSegment()->id();
  ASSERT_EQ(panel.open(kShmPanelFrameKey), 0);
  EXPECT_TRUE(panel.frameSegment()->created());
  EXPECT_NE(panel.frameSegment()->id(), first);
  EXPECT_EQ(panel.canvas().pixels(), panel.frameSegment()->address);
  shmid_ds gone{};
  EXPECT_LT(shmctl(first, IPC_STAT, &gone), 0);  // the first one was removed
  // Key 0 gives up the segment and keeps the canvas's own pixels.
  ASSERT_EQ(panel.open(0), 0);
  EXPECT_EQ(panel.frameSegment(), nullptr);
  EXPECT_TRUE(panel.canvas().ownsPixels());
  EXPECT_FALSE(segmentExists());
}

TEST_F(FrameBuffer, ASegmentTooSmallGivesMinusThreeAndTouchesNothing) {
  ASSERT_TRUE(space.ready());
  qntest::UnitNamespace::Scope inside(space);
  QNTsharedMem small(kShmPanelFrameKey, 4096);
  ASSERT_NE(small.address, nullptr);
  CHfrontpanelR7 panel;
  EXPECT_EQ(panel.open(kShmPanelFrameKey), kFpFrameUnavailable);
  EXPECT_FALSE(panel.canvas().hasPixels());
  EXPECT_EQ(panel.controller(), nullptr);
  // An empty action list shows that open gave up before it asked for port access; a successful
  // open records "iopl 3".
  EXPECT_EQ(root.actions(), std::vector<std::string>{});  // no probe
}

TEST_F(FrameBuffer, AReaderWithoutAPanelHolderLeavesNoSegment) {
  ASSERT_TRUE(space.ready());
  qntest::UnitNamespace::Scope inside(space);
  {
    QNTsharedMem reader(kShmPanelFrameKey, kShmPanelFrameBytes);
    ASSERT_NE(reader.address, nullptr);
    EXPECT_TRUE(reader.created());  // so the frame buffer is unavailable
  }
  EXPECT_FALSE(segmentExists());
}

}  // namespace
