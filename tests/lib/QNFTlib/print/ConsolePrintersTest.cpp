// The two console printers every process has before main.
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNToutHandle.h"

namespace {

TEST(ConsolePrinters, EachHasItsStreamAndTheDefaultFormat) {
  const struct {
    QNTprint* printer;
    FILE* stream;
  } cases[] = {{&QNTstdPrint, stdout}, {&QNTerrPrint, stderr}};
  for (const auto& c : cases) {
    auto* device = dynamic_cast<QNToutHandle*>(c.printer->output());
    // A fatal check, because the lines below dereference the device.
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(c.stream, device->stream);
    EXPECT_FALSE(device->crlf);
    EXPECT_EQ(0, c.printer->format().width);
    EXPECT_EQ(0, c.printer->format().precision);
    EXPECT_EQ(' ', c.printer->format().fill);
    EXPECT_EQ(nullptr, c.printer->findUserData(&QNTstdPrint));
    EXPECT_STREQ("\n", c.printer->newline());
  }
}

// What a child prints through both printers, read from its two pipes.
TEST(ConsolePrinters, WriteToStandardOutputAndError) {
  int out[2];
  int err[2];
  ASSERT_EQ(0, pipe(out));
  ASSERT_EQ(0, pipe(err));
  // A child process does the printing, so that redirecting descriptors 1 and 2 leaves the test
  // runner's own output alone.
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    QNTstdPrint << "out " << 42 << QNmNl;
    QNTerrPrint << "err " << QNmHex << 255 << QNmNl;
    // _exit() does not flush stdio buffers, so text still held there would be lost without this
    // call.
    std::fflush(nullptr);
    _exit(0);
  }
  // read() reports the end once every write end is closed, so the parent has to give up its copies
  // or drain would wait forever.
  close(out[1]);
  close(err[1]);
  auto drain = [](int fd) {
    std::string s;
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<size_t>(n));
    close(fd);
    return s;
  };
  // Reading one pipe after the other works because the few bytes sent to the second fit in its
  // buffer.
  EXPECT_EQ("out 42\n", drain(out[0]));
  EXPECT_EQ("err ff\n", drain(err[0]));
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(0, status);
}

}  // namespace
