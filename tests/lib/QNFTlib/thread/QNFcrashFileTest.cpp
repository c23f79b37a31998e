/*
 * Lets a forked child crash on a null write and reads, in the parent, the file its fault handler
 * left: up to 20 addresses, then the path of the executable, which both processes share.
 */
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNFcrashFile.h"
#include "support/UnitRoot.h"

namespace {

TEST(CrashFile, FaultWritesAddressesAndTheExecutable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer owns the fault signal";
#endif
  qntest::UnitRoot root;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QNFsetCrashFile("/tmp/crash.txt");
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    // Reached only if the write does not fault; the child then leaves without running the rest of
    // the test, and WIFSIGNALED fails in the parent.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  std::istringstream text(root.readFile("/tmp/crash.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_LE(lines.size(), 21u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("0x", 0), 0u) << lines[i];
  EXPECT_EQ(lines.back(), std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace
