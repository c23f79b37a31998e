#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/blockdev/BlockDevices.h"
#include "support/UnitLayout.h"
#include "support/UnitRoot.h"

namespace {

namespace fs = std::filesystem;

// A partition as sfdisk lists it: its number and its range in sectors.
struct Listed {
  int number;
  long start;
  long size;
};

std::string mustShell(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sh", "-c", script, "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  int status = -1;
  std::string out = qntest::commandOutput(argv, &status, {}, true);
  EXPECT_EQ(0, status) << script << ": " << out;
  return out;
}

// The partitions of the image as sfdisk --json gives them.
std::vector<Listed> sfdiskListing(const std::string& image) {
  const std::string out = mustShell(
      "sfdisk --json \"$1\" | jq -r '.partitiontable.partitions[] | \"\\(.node) \\(.start) "
      "\\(.size)\"'",
      {image});
  std::vector<Listed> listed;
  std::istringstream lines(out);
  std::string node;
  Listed p{};
  while (lines >> node >> p.start >> p.size) {
    p.number = std::stoi(node.substr(image.size()));
    listed.push_back(p);
  }
  return listed;
}

// The partition files of /dev/sda present now.
std::set<int> partitionFiles(const qntest::UnitRoot& root) {
  std::set<int> numbers;
  for (const fs::directory_entry& e : fs::directory_iterator(root.real("/dev"))) {
    const std::string name = e.path().filename().string();
    if (name.size() > 3 && name.rfind("sda", 0) == 0 &&
        std::all_of(name.begin() + 3, name.end(), ::isdigit)) {
      numbers.insert(std::stoi(name.substr(3)));
    }
  }
  return numbers;
}

struct Case {
  const char* name;
  int megabytes;      // the image's size when laid out
  const char* table;  // sfdisk's input
  // A change after the layout (a shell text over the image as $1), or none.
  const char* damage;
  std::set<int> expected;
};

const Case kCases[] = {
    {"the unit's layout",
     64,
     "label: dos\n,8MiB,L\n,8MiB,L\n,,E\n,24MiB,L\n,,L\n",
     nullptr,
     {1, 2, 3, 5, 6}},
    {"primaries only", 16, "label: dos\n,4MiB,L\n,4MiB,L\n,,L\n", nullptr, {1, 2, 3}},
    {"a chain of three logical",
     16,
     "label: dos\n,2MiB,L\n,,E\n,3MiB,L\n,3MiB,L\n,,L\n",
     nullptr,
     {1, 2, 5, 6, 7}},
    {"no table",
     16,
     "label: dos\n,4MiB,L\n",
     "printf '\\000\\000' | dd of=\"$1\" bs=1 seek=510 conv=notrunc status=none",
     {}},
    {"an entry past the device", 16, "label: dos\n,4MiB,L\n,,L\n", "truncate -s 12M \"$1\"", {}},
    // The first extended record's link points back at itself.
    {"a chain that loops",
     16,
     "label: dos\n,2MiB,L\n,,E\n,3MiB,L\n,3MiB,L\n,,L\n",
     "start=$(sfdisk --json \"$1\" | jq '.partitiontable.partitions[1].start'); "
     "dd if=/dev/zero of=\"$1\" bs=1 seek=$((start * 512 + 446 + 16 + 8)) count=4 conv=notrunc "
     "status=none",
     {}},
};

TEST(SimPartitionReread, WritesEachListedPartitionFromTheTableAndDropsTheRest) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    qntest::UnitRoot root;
    const std::string image = root.real("/dev/sda");
    // Random bytes everywhere, so that every range compared is its own.
    mustShell("head -c $(($1 * 1048576)) /dev/urandom > \"$2\"",
              {std::to_string(c.megabytes), image});
    qntest::commandOutput({"sfdisk", "--quiet", "--no-reread", "--no-tell-kernel", image}, nullptr,
                          c.table, true);
    const std::vector<Listed> listed = sfdiskListing(image);
    if (c.damage != nullptr) mustShell(c.damage, {image});
    // Partition files of an earlier table, one of them larger than any partition here.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 12})
      root.writeFile("/dev/sda" + std::to_string(n), "old");
    mustShell("head -c 70000000 /dev/zero > \"$1\"", {root.real("/dev/sda9")});

    EXPECT_EQ(platform::PartitionReread::done,
              platform::blockDevices().rereadPartitions("/dev/sda"));
    const std::vector<std::string> actions = root.actions();
    EXPECT_NE(actions.end(),
              std::find(actions.begin(), actions.end(), "blockdev --rereadpt /dev/sda"));
    EXPECT_EQ(c.expected, partitionFiles(root));
    if (c.damage != nullptr) continue;
    ASSERT_EQ(c.expected.size(), listed.size());
    for (const Listed& p : listed) {
      SCOPED_TRACE(p.number);
      const std::string part = root.real("/dev/sda" + std::to_string(p.number));
      EXPECT_EQ(p.size * 512, static_cast<long>(fs::file_size(part)));
      mustShell("cmp -i \"$(($3 * 512))\":0 -n \"$(($4 * 512))\" \"$1\" \"$2\"",
                {image, part, std::to_string(p.start), std::to_string(p.size)});
    }
  }
}

// The layout every unit root of the run command and the tests starts with: what the
// re-read of its device would make is what it holds.
TEST(SimPartitionReread, TheUnitLayoutIsItsOwnReread) {
  qntest::UnitRoot root;
  ASSERT_TRUE(qntest::layOutUnit(root));
  EXPECT_EQ((std::set<int>{1, 2, 3, 5, 6}), partitionFiles(root));
  EXPECT_EQ(64u << 20, fs::file_size(root.real("/dev/sda")));
  EXPECT_EQ(
      "/dev/sda1 /flash/boot ext3 ro 0 0\n/dev/sda2 /flash/conf ext3 rw 0 0\n"
      "/dev/sda5 /flash/dovuvez ext3 ro 0 0\n",
      root.readFile("/etc/mtab"));
  EXPECT_EQ("1\n", root.readFile("/flash/boot/grub.version"));
  EXPECT_EQ(root.readFile("/flash/boot/grub5.conf"), root.readFile("/flash/boot/grub.conf"));
  EXPECT_EQ(0u,
            root.readFile("/flash/dovuvez/version.txt").find("SoftwareUpdateArchive V1\nOrvane\n"));
  const std::string before =
      mustShell("cd \"$1\" && sha256sum sda1 sda2 sda3 sda5 sda6", {root.real("/dev")});
  ASSERT_EQ(platform::PartitionReread::done, platform::blockDevices().rereadPartitions("/dev/sda"));
  EXPECT_EQ(before,
            mustShell("cd \"$1\" && sha256sum sda1 sda2 sda3 sda5 sda6", {root.real("/dev")}));
}

}  // namespace
