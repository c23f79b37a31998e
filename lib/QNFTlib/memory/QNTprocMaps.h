// The memory map of a process (/proc/<pid>/maps) summed per mapped file: how many
// bytes of address space each file, each anonymous kind ("[heap]", "[stack]", ...)
// and all anonymous mappings together take. The libraries of /lib/ and of /usr/lib/
// are summed as one entry each ("/lib/...", "/usr/lib/..."). For diagnostics of
// memory use; it counts address space, not resident memory.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTprocMaps {
 public:
  struct Entry {
    QNTastr name;  // empty for anonymous mappings
    uint64_t bytes = 0;
  };

  // The longest name kept; a longer one is cut there.
  static constexpr int kMaxName = 255;

  // Reads the map of process pid (negative: this process): 0, or -1 when it cannot
  // be opened. Lines that are not map lines are skipped.
  int read(int pid);

  const QNTvector<Entry>& entries() const { return entries_; }
  // The bytes of every mapping read.
  uint64_t sum() const { return sum_; }
  // The bytes of the entry of that name, 0 when there is none.
  uint64_t bytesOf(const char* name) const;

 private:
  void add(const char* name, int length, uint64_t bytes);

  QNTvector<Entry> entries_;
  uint64_t sum_ = 0;
};
