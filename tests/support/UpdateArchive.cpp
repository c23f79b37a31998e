/*
 * Builds an update archive from a small partitioned disk image with ordinary command line tools.
 * make() creates the image, reads its partition table back, writes a text into the partitions that
 * hold data, takes the checksum and packs the result; updateArchive() does this once and shares
 * it. The first failure returns what was filled in so far, and image is set last: it is empty
 * unless the whole build worked.
 */
#include "support/UpdateArchive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "support/UnitRoot.h"

namespace qntest {

namespace {

namespace fs = std::filesystem;

bool run(const std::vector<std::string>& argv, std::string* out = nullptr) {
  int status = -1;
  const std::string output = commandOutput(argv, &status, {}, true);
  if (status != 0) std::cerr << argv[0] << " failed (" << status << "): " << output;
  if (out != nullptr) *out = output;
  return status == 0;
}

std::string madeFolder() {
  char name[] = "/tmp/qn-update-archive-XXXXXX";
  const char* made = mkdtemp(name);
  return made != nullptr ? made : "";
}

UpdateArchive make() {
  UpdateArchive made;
  // The folder must outlive this function, since the returned paths point into it.
  const std::string dir = madeFolder();
  if (dir.empty()) return made;
  // Removed when the test process ends.
  static const struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{dir};
  const std::string image = dir + "/image";
  if (!run({"truncate", "-s", "64M", image})) return made;
  if (!run({"sh", "-c",
            "printf 'label: dos\\nlabel-id: "
            "0x4f52564f\\n,8MiB,L\\n,8MiB,L\\n,,E\\n,24MiB,L\\n,,L\\n' "
            "| sfdisk --quiet --no-reread --no-tell-kernel \"$1\"",
            "sh", image}))
    return made;
  std::string listing;
  if (!run({"sh", "-c",
            "sfdisk --json \"$1\" | jq -r '.partitiontable.partitions[] | \"\\(.node) \\(.start) "
            "\\(.size)\"'",
            "sh", image},
           &listing))
    return made;
  std::istringstream lines(listing);
  std::string node;
  long long start = 0;
  long long size = 0;
  while (lines >> node >> start >> size) {
    // sfdisk names a partition by the image path plus its number, so ".../image5" leaves "5".
    const int number = std::stoi(node.substr(image.size()));
    // Sectors become bytes: a start of 2048 is offset 1048576.
    made.partitions.push_back({number, start * 512, size * 512});
    if (number == 3) continue;  // the extended partition holds the logical ones' tables
    const std::string text = "partition " + std::to_string(number) + " of the new image\n";
    // conv=notrunc matters: without it dd would cut the image off behind the text.
    if (!run({"sh", "-c",
              "printf '%s' \"$1\" | dd of=\"$2\" bs=512 seek=\"$3\" conv=notrunc status=none", "sh",
              text, image, std::to_string(start)}))
      return made;
  }
  std::string sum;
  if (!run({"sha256sum", image}, &sum)) return made;
  // sha256sum prints 64 hex digits before the file name.
  made.imageSha256 = sum.substr(0, 64);
  made.archive = dir + "/update.tgz";
  if (!packUpdateArchive(made.archive, updateVersionText("Orvane", "fullimage"), image))
    return made;
  made.image = image;
  return made;
}

}  // namespace

std::string updateVersionText(const std::string& product, const std::string& kind) {
  return "SoftwareUpdateArchive V1\n" + product + "\n9.9.9\n2026-12-01 12:30\n" + kind + "\n";
}

bool packUpdateArchive(const std::string& path, const std::string& versionText,
                       const std::string& image) {
  const std::string dir = madeFolder();
  if (dir.empty()) return false;
  // The temporary stream closes at the end of this statement, so the text is written out before
  // tar reads it.
  std::ofstream(dir + "/version.txt") << versionText;
  const bool packed = run({"sh", "-c", "gzip -c \"$1\" > \"$2\"/image.gz", "sh", image, dir}) &&
                      run({"tar", "-czf", path, "-C", dir, "version.txt", "image.gz"});
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return packed;
}

const UpdateArchive& updateArchive() {
  // A failed build is kept as well: later calls get the same incomplete result and do not try
  // again.
  static const UpdateArchive archive = make();
  return archive;
}

}  // namespace qntest
