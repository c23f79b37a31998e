// Feeds arbitrary command lines and formats through the keyword value parser: the
// input is split at NUL bytes, the first piece is the format and the rest are the
// arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QNFTlib/args/QNTargScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (size_t i = 1; i < pieces.size(); ++i) argv.push_back(pieces[i].c_str());
  argv.insert(argv.begin(), "selftest");
  // Null outputs are passed over, so any format is safe to parse: one slot per
  // character covers every item (each takes at least three characters).
  std::vector<void*> outputs(pieces[0].size() + 2, nullptr);
  QNTargScan scan(static_cast<int>(argv.size()), argv.data(), size % 2 == 0);
  (void)scan.vscan(pieces[0].c_str(), outputs.data());
  (void)scan.vscan(pieces[0].c_str(), outputs.data());
  return 0;
}
