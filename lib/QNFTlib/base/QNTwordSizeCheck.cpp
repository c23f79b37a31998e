#include "QNFTlib/base/QNTwordSizeCheck.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The binary formats (core-link messages, wire items, shared memory, files)
// are written with these widths and in this byte order; a build that breaks
// one of them must not compile.
static_assert(sizeof(int16_t) == 2 && sizeof(short) == 2,
              "Word size mismatch for 'short': Expected 2");
static_assert(sizeof(int32_t) == 4 && sizeof(int) == 4, "Word size mismatch for 'int': Expected 4");
static_assert(sizeof(int64_t) == 8 && sizeof(long long) == 8,
              "Word size mismatch for 'long long': Expected 8");
static_assert(std::endian::native == std::endian::little,
              "the library's formats are little-endian");

namespace {

constexpr QNTwordSizeRow kRows[] = {
    {2, static_cast<int>(sizeof(short)), "short"},
    {4, static_cast<int>(sizeof(int)), "int"},
    {8, static_cast<int>(sizeof(long long)), "long long"},
    {0, 0, nullptr},
};

const QNTwordSizeCheck kStartupCheck;

}  // namespace

QNTwordSizeCheck::QNTwordSizeCheck() {
  if (reportMismatches(table()) > 0) std::abort();
}

int QNTwordSizeCheck::reportMismatches(const QNTwordSizeRow* rows) {
  int mismatches = 0;
  for (const QNTwordSizeRow* row = rows; row->expected != 0; ++row) {
    if (row->actual == row->expected) continue;
    std::fprintf(stderr, "Word size mismatch for '%s': Expected %d, is %d\r\n", row->name,
                 row->expected, row->actual);
    ++mismatches;
  }
  return mismatches;
}

const QNTwordSizeRow* QNTwordSizeCheck::table() { return kRows; }
