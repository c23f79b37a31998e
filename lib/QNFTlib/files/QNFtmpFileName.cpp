/*
 * Tests the text alone, without touching the disk; an embedded NUL fails too, since a C path would
 * end there.
 */
#include "QNFTlib/files/QNFtmpFileName.h"

namespace {
constexpr std::string_view kFolder = "/tmp/";
}

bool QNFisTmpFileName(std::string_view name) {
  if (name.substr(0, kFolder.size()) != kFolder) return false;
  const std::string_view file = name.substr(kFolder.size());
  return !file.empty() && file != "." && file != ".." && file.find('/') == std::string_view::npos &&
         file.find('\0') == std::string_view::npos;
}
