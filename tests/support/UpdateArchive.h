// Software-update archives for the tests, made as a build machine makes them: a 64 MiB
// flash image laid out by sfdisk as the unit's (partitions 1, 2, 3 extended, 5, 6), each
// partition starting with a text of its own, compressed with gzip into "image.gz" beside
// a "version.txt", both packed by GNU tar with gzip. Made once per test process in a
// folder of its own, then copied where a test wants it.
#pragma once

#include <string>
#include <vector>

namespace qntest {

struct UpdateArchive {
  struct Range {
    int number;
    long long offset;  // bytes
    long long size;
  };
  std::string image;              // the raw image (real path)
  std::string archive;            // the archive of the unit's product, kind fullimage
  std::vector<Range> partitions;  // as sfdisk lists them
  std::string imageSha256;        // of the raw image
};

// The archive (version "9.9.9", date 2026-12-01 12:30), made on first use. An empty
// image path tells that a tool failed (its output is in the test's log).
const UpdateArchive& updateArchive();

// Writes an archive with this version text and the given image (real paths) to path;
// false when tar or gzip failed.
bool packUpdateArchive(const std::string& path, const std::string& versionText,
                       const std::string& image);

// The version file of an archive: the five lines.
std::string updateVersionText(const std::string& product, const std::string& kind);

}  // namespace qntest
