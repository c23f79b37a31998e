// Reduces a picture to a target size: an explicit size (a side of 0 or less keeps the
// aspect ratio), the largest size that fits a box keeping the aspect ratio, or factors of
// at most 1. Whole factors of 2 or more are taken first by averaging blocks, the rest
// bilinearly. Never enlarges: a target above the picture's size is refused.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/picture/QNTpicprocA.h"

class QNTpicprocShrink : public QNTpicprocA {
 public:
  enum Mode : int32_t { kExplicitSize = 0, kFitInside = 1, kFactors = 2 };

  QNTpicprocShrink(int targetWidth, int targetHeight)
      : targetWidth_(targetWidth), targetHeight_(targetHeight) {}
  QNTpicprocShrink(double xFactor, double yFactor)
      : xFactor_(xFactor), yFactor_(yFactor), mode_(kFactors) {}

  void setTarget(int width, int height, int32_t mode) {
    targetWidth_ = width;
    targetHeight_ = height;
    mode_ = mode;
  }
  void setFactors(double x, double y) {
    xFactor_ = x;
    yFactor_ = y;
    mode_ = kFactors;
  }

  // 0, -1 (a size or factor that cannot be used) or -2 (an unknown mode, or a target
  // larger than the picture); on failure the picture stays as it was.
  [[nodiscard]] int process(Record& picture) override;

 private:
  struct Stage {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
  };
  struct Weight {
    int32_t first;
    double weight;
  };

  int targetSize(int w, int h, int& tw, int& th) const;
  int resample(const uint32_t* pixels, int w, int h, int tw, int th);
  int reduceWhole(const uint32_t* pixels, int w, int h, int kx, int ky);
  int blend(const uint32_t* pixels, int sw, int sh, int tw, int th);
  static void buildWeights(std::vector<Weight>& table, int source, int target);

  int targetWidth_ = 0;
  int targetHeight_ = 0;
  double xFactor_ = 0.0;
  double yFactor_ = 0.0;
  int32_t mode_ = kExplicitSize;
  Stage whole_;
  Stage result_;
  std::vector<Weight> xWeights_;
  std::vector<Weight> yWeights_;
};
