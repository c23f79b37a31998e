// The memory map reader against pmap of a test process, and its naming rules on this
// process's own mappings.
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/memory/QNTmemfile.h"
#include "QNFTlib/memory/QNTprocMaps.h"
#include "support/UnitRoot.h"

namespace {

std::string grouped(const std::string& name) {
  if (name.rfind("/lib/", 0) == 0) return "/lib/...";
  if (name.rfind("/usr/lib/", 0) == 0) return "/usr/lib/...";
  return name;
}

// pmap -x -p: the kilobytes per mapped file, grouped by the reader's rules, and the
// total. Anonymous mappings ("[ anon ]", "[ stack ]") count only in the total.
struct Pmap {
  std::map<std::string, uint64_t> fileKb;
  uint64_t totalKb = 0;
};

Pmap pmapOf(pid_t pid) {
  const std::string out = qntest::commandOutput({"pmap", "-x", "-p", std::to_string(pid)});
  Pmap p;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, kb, rss, dirty, mode, name;
    if (line.rfind("total kB", 0) == 0) {
      std::string total, unit;
      fields >> total >> unit >> p.totalKb;
      continue;
    }
    if (!(fields >> address >> kb >> rss >> dirty >> mode) || address.size() < 8) continue;
    std::getline(fields >> std::ws, name);
    if (name.empty() || name[0] != '/') continue;
    p.fileKb[grouped(name)] += std::stoull(kb);
  }
  return p;
}

std::string executableOf(pid_t pid) {
  char target[4096] = {};
  const ssize_t n =
      readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string programPath() { return executableOf(getpid()); }

TEST(QNTprocMaps, MatchesPmapOfAProcess) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The map is complete once the program runs and its libraries are loaded: take
  // pmap's view between two equal readings of ours after the exec.
  QNTprocMaps maps;
  Pmap pmap;
  for (int i = 0; i < 500; ++i) {
    QNTprocMaps before;
    ASSERT_EQ(before.read(child), 0);
    const bool started = before.bytesOf(programPath().c_str()) == 0 &&
                         before.bytesOf("[stack]") > 0 && before.bytesOf("/usr/lib/...") > 0 &&
                         executableOf(child).find("sleep") != std::string::npos;
    if (started) {
      pmap = pmapOf(child);
      ASSERT_EQ(maps.read(child), 0);
      if (maps.sum() == before.sum()) break;
    }
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  ASSERT_GT(pmap.totalKb, 0u);
  EXPECT_EQ(maps.sum(), pmap.totalKb * 1024);
  uint64_t sum = 0;
  for (int i = 0; i < maps.entries().count(); ++i) sum += maps.entries().at(i)->bytes;
  EXPECT_EQ(sum, maps.sum());
  ASSERT_FALSE(pmap.fileKb.empty());
  for (const auto& [name, kb] : pmap.fileKb) {
    SCOPED_TRACE(name);
    EXPECT_EQ(maps.bytesOf(name.c_str()), kb * 1024);
  }
  EXPECT_GT(maps.bytesOf("[heap]") + maps.bytesOf(""), 0u);
  EXPECT_EQ(maps.read(child), -1);  // a reaped process has no map
}

TEST(QNTprocMaps, NamesOfThisProcess) {
  qntest::UnitRoot root;
  // A name with blanks, and one longer than the reader keeps.
  const std::string spaced = "/tmp/a file with blanks.bin";
  std::string longDir = "/tmp";
  while (longDir.size() < 280) longDir += "/" + std::string(60, 'd');
  const std::string longName = longDir + "/mapped.bin";
  root.writeFile(spaced, std::string(3 * 4096, 's'));
  root.writeFile(longName, std::string(4096, 'l'));
  QNTmemfile a;
  QNTmemfile b;
  ASSERT_EQ(a.open(spaced.c_str()), 0);
  ASSERT_EQ(b.open(longName.c_str()), 0);
  QNTprocMaps maps;
  ASSERT_EQ(maps.read(-1), 0);
  EXPECT_EQ(maps.bytesOf(root.real(spaced).c_str()), 3u * 4096);
  const std::string cut = root.real(longName).substr(0, QNTprocMaps::kMaxName);
  EXPECT_EQ(maps.bytesOf(cut.c_str()), 4096u);
  EXPECT_GT(maps.bytesOf("[stack]"), 0u);
  // The libraries of one folder are one entry, and no library stands alone.
  EXPECT_GT(maps.bytesOf("/usr/lib/..."), 0u);
  for (int i = 0; i < maps.entries().count(); ++i) {
    const QNTastr& name = maps.entries().at(i)->name;
    EXPECT_NE(name.comparePrefix("/usr/lib/x86_64"), 0) << name.text();
  }
  QNTprocMaps same;
  ASSERT_EQ(same.read(static_cast<int>(getpid())), 0);
  EXPECT_GT(same.sum(), 0u);
  EXPECT_EQ(maps.read(999999999), -1);
  EXPECT_EQ(maps.sum(), 0u);
  EXPECT_EQ(maps.entries().count(), 0);
}

}  // namespace
