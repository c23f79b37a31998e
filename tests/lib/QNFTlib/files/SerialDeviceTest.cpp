// The serial device on a pseudo-terminal linked under the unit root as an adapter (the
// test holds the other side), its terminal settings and the speed table.
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNFbaudRate.h"
#include "QNFTlib/files/QNTlxIOdev.h"
#include "QNFTlib/files/QNTtermios.h"
#include "support/UnitRoot.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A pseudo-terminal whose own side is linked at /dev/ttyUSB<n> of the unit root; the
// test writes and reads the far side.
class Adapter {
 public:
  // The far side opens the pair, and the other side can be opened only once grantpt and unlockpt
  // have succeeded. If one of these steps fails, path_ stays empty, so a device given that path
  // does not open and the test stops at its ASSERT.
  Adapter(const qntest::UnitRoot& root, int n) {
    far_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (far_ < 0 || grantpt(far_) != 0 || unlockpt(far_) != 0) return;
    path_ = "/dev/ttyUSB" + std::to_string(n);
    // The link is created at the real place behind the unit path, while path_ keeps the unit's own
    // name, which is what the device is given to open.
    std::filesystem::create_symlink(ptsname(far_), root.real(path_));
    // Raw on the test's side too, so that nothing comes back as an echo.
    const int near = open(ptsname(far_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QNTtermios t(near);
    t.makeRaw();
    (void)t.apply(near, TCSANOW);
    // Terminal settings belong to the terminal and not to this descriptor, so raw mode outlasts
    // the close for as long as far_ holds the pair open.
    close(near);
  }
  ~Adapter() {
    if (far_ >= 0) close(far_);
  }
  int far() const { return far_; }
  const char* path() const { return path_.c_str(); }

 private:
  int far_ = -1;
  std::string path_;
};

TEST(SerialDevice, AnAdapterIsReadAndWrittenByteByByteAndByText) {
  qntest::UnitRoot root;
  Adapter adapter(root, 4);
  QNTlxIOdev dev(adapter.path());
  ASSERT_TRUE(dev.isOpen());
  // Nothing there: at once without waiting, after the time-out with it.
  auto t0 = Clock::now();
  EXPECT_EQ(dev.getcNoWait(), QNTlxIOdev::kNoInput);
  EXPECT_EQ(dev.getcTimeout(0), -6849);
  EXPECT_LT(Clock::now() - t0, 100ms);
  t0 = Clock::now();
  // The time-out counts microseconds: 150000 must take at least 150ms, where 0 had to return at
  // once.
  EXPECT_EQ(dev.getcTimeout(150000), QNTlxIOdev::kNoInput);
  EXPECT_GE(Clock::now() - t0, 150ms);
  // The byte 0xff has to come back as 255. Read as a signed char it would be -1 and could be taken
  // for one of the negative codes such as -6849.
  ASSERT_EQ(write(adapter.far(), "A\xff", 2), 2);
  EXPECT_EQ(dev.getcTimeout(1000000), 'A');
  EXPECT_EQ(dev.getc(), 0xff);
  // The results differ: putc gives the number of bytes written, puts and write give 0 for success.
  EXPECT_EQ(dev.putc('z'), 1);
  EXPECT_EQ(dev.puts("text"), 0);
  EXPECT_EQ(dev.write("12", 2), 0);
  char got[16] = {};
  size_t n = 0;
  // A read may return just part of what was written, so the loop collects until 1 + 4 + 2 = 7
  // bytes are there.
  while (n < 7) {
    const ssize_t r = read(adapter.far(), got + n, sizeof got - n);
    // Stopping here on an error matters, as a negative r would wrap around in the cast below.
    ASSERT_GT(r, 0);
    n += static_cast<size_t>(r);
  }
  EXPECT_EQ(std::string(got, n), "ztext12");
  EXPECT_FALSE(dev.eof());
  EXPECT_FALSE(dev.isFull());
}

TEST(SerialDevice, BlockingModeIsTheDescriptorsFlag) {
  qntest::UnitRoot root;
  Adapter adapter(root, 2);
  QNTlxIOdev dev;
  EXPECT_FALSE(dev.isOpen());
  EXPECT_EQ(dev.setBlocking(true), QNTlxIOdev::kClosed);
  ASSERT_TRUE(dev.open(adapter.path()));
  EXPECT_EQ(dev.setBlocking(false), 0);
  // The flag is read back from the descriptor itself, so this does not rely on what the object
  // remembers.
  EXPECT_NE(fcntl(dev.fd(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(dev.setBlocking(true), 0);
  EXPECT_EQ(fcntl(dev.fd(), F_GETFL) & O_NONBLOCK, 0);
  dev.close();
  EXPECT_FALSE(dev.isOpen());
}

TEST(SerialDevice, OnlyPseudoTerminalsOpenOnTheSimulatedBoard) {
  qntest::UnitRoot root;
  // Each path fails for its own reason: a character device that is no terminal, a terminal that is
  // no pseudo-terminal path, a regular file, a missing entry and an empty name.
  std::filesystem::create_symlink("/dev/null", root.real("/dev/ttyUSB0"));
  std::filesystem::create_symlink("/dev/tty", root.real("/dev/ttyUSB1"));
  root.writeFile("/dev/ttyUSB2", "plain");
  for (const char* path : {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3", ""}) {
    SCOPED_TRACE(path);
    QNTlxIOdev dev(path);
    EXPECT_FALSE(dev.isOpen());
  }
  QNTlxIOdev none(nullptr);
  EXPECT_FALSE(none.isOpen());
}

TEST(SerialDevice, TerminalSettingsAreLoadedChangedAndApplied) {
  qntest::UnitRoot root;
  Adapter adapter(root, 5);
  QNTlxIOdev dev(adapter.path());
  ASSERT_TRUE(dev.isOpen());
  QNTtermios t;
  ASSERT_EQ(t.load(dev.fd()), 0);
  EXPECT_EQ(t.setSpeed(QNTtermios::kOutput | QNTtermios::kInput, B19200), 0);
  t.setModemControl(false);
  EXPECT_FALSE(t.modemControl());
  t.setModemControl(true);
  EXPECT_TRUE(t.modemControl());
  ASSERT_EQ(t.apply(dev.fd(), TCSANOW), 0);
  // A second block loaded from the descriptor shows that the settings reached the terminal and not
  // just the memory of t.
  const QNTtermios back(dev.fd());
  EXPECT_EQ(cfgetospeed(&back.block()), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&back.block()), static_cast<speed_t>(B19200));
  // Modem control is the inverse of CLOCAL: switched on last, it must leave that flag clear.
  EXPECT_EQ(back.block().c_cflag & CLOCAL, 0u);
  // Only the output speed.
  EXPECT_EQ(t.setSpeed(QNTtermios::kOutput, B9600), 0);
  EXPECT_EQ(cfgetospeed(&t.block()), static_cast<speed_t>(B9600));
  EXPECT_NE(t.setSpeed(QNTtermios::kInput, 0x7777), 0) << "no such speed";
  // A descriptor that is not a terminal leaves the block clear.
  QNTtermios cleared;
  EXPECT_NE(cleared.load(-1), 0);
  EXPECT_EQ(cleared.block().c_cflag, 0u);
  EXPECT_EQ(cleared.block().c_lflag, 0u);
}

TEST(SerialDevice, TheSpeedTableBothWays) {
  const struct {
    int32_t code, baud;
  } pairs[] = {{9, 1200}, {11, 2400}, {12, 4800}, {13, 9600}, {14, 19200}, {15, 38400}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.baud);
    EXPECT_EQ(QNFbaudToCode(p.baud), p.code);
    EXPECT_EQ(QNFcodeToBaud(p.code), p.baud);
  }
  // A value without an entry gives -1 in both directions; the codes have a gap at 10, so they
  // cannot be computed by counting.
  EXPECT_EQ(QNFbaudToCode(57600), -1);
  EXPECT_EQ(QNFcodeToBaud(14), 19200);
  EXPECT_EQ(QNFcodeToBaud(10), -1);
  // Six entries, as many as the pairs above, so an entry added to the table has to be added there
  // too.
  EXPECT_EQ(QNFbaudTable().count(), 6);
}

}  // namespace
