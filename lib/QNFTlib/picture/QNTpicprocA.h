// A processor that may replace a picture by one of another size (scaling, cropping):
// it gets the packed buffer and may hand back a new one. Not for in-place changes
// (QNTpicprocC).
#pragma once

#include <cstdint>

class QNTpicprocA {
 public:
  // In and out: a processor that allocates a new buffer (new[]) reports it here.
  struct Record {
    uint32_t* buffer;
    int width;
    int height;
  };

  QNTpicprocA() = default;
  QNTpicprocA(const QNTpicprocA&) = delete;
  QNTpicprocA& operator=(const QNTpicprocA&) = delete;
  virtual ~QNTpicprocA() = default;

  // 0 for success.
  virtual int process(Record& picture) = 0;
};
