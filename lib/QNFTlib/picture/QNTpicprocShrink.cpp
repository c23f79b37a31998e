/*
 * Scales a picture down in up to two passes. process works out the target size, resample averages
 * whole blocks when a side shrinks at least twofold, and blend interpolates to the exact size. The
 * passes write to whole_ and result_, whose storage is kept between calls. Only after success is
 * the result copied over the front of the caller's buffer, which stays the same allocation.
 */
#include "QNFTlib/picture/QNTpicprocShrink.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kBadSize = -1;
constexpr int kTooLarge = -2;

// Drops the fraction; NaN, negative and too large values become 0, which resample then refuses as
// a bad size.
int truncated(double value) {
  return value >= 0.0 && value < 2147483647.0 ? static_cast<int>(value) : 0;
}

}  // namespace

int QNTpicprocShrink::targetSize(int w, int h, int& tw, int& th) const {
  switch (mode_) {
    case kExplicitSize:
      tw = targetWidth_;
      th = targetHeight_;
      if (tw < 1) {
        if (th < 1) return kBadSize;
        // The missing side follows from the other: 400 x 300 with a height of 150 gives a width of
        // 400 * 150 / 300 = 200. The product is taken in 64 bits so that it cannot overflow.
        tw = static_cast<int>(static_cast<int64_t>(w) * th / h);
      } else if (th < 1) {
        th = static_cast<int>(static_cast<int64_t>(h) * tw / w);
      }
      return 0;
    case kFitInside: {
      const double sx = static_cast<double>(targetWidth_) / w;
      const double sy = static_cast<double>(targetHeight_) / h;
      tw = targetWidth_;
      th = targetHeight_;
      // The smaller factor decides: 400 x 300 into a box of 200 x 200 gives sx 0.5 and sy 0.667,
      // so the width stays 200 and the height becomes 150.
      if (sy > sx)
        th = truncated(sx * h);
      else
        tw = truncated(w * sy);
      return 0;
    }
    case kFactors: {
      // The first test is a negated comparison so that a NaN x factor is refused too.
      if (!(xFactor_ > 0.0) || xFactor_ > 1.0 || yFactor_ > 1.0) return kBadSize;
      tw = truncated(w * xFactor_);
      // Without a positive y factor the x factor serves both directions.
      th = truncated(h * (yFactor_ > 0.0 ? yFactor_ : xFactor_));
      return 0;
    }
    default: return kTooLarge;
  }
}

int QNTpicprocShrink::process(Record& picture) {
  const int w = picture.width;
  const int h = picture.height;
  if (picture.buffer == nullptr || w < 1 || h < 1) return kBadSize;
  int tw = 0;
  int th = 0;
  int result = targetSize(w, h, tw, th);
  if (result == 0) result = resample(picture.buffer, w, h, tw, th);
  if (result != 0) return result;
  // The result fits the old buffer, because blend refuses a target with a side longer than its
  // source.
  std::memcpy(picture.buffer, result_.pixels.data(),
              static_cast<size_t>(tw) * static_cast<size_t>(th) * sizeof(uint32_t));
  picture.width = tw;
  picture.height = th;
  return 0;
}

int QNTpicprocShrink::resample(const uint32_t* pixels, int w, int h, int tw, int th) {
  if (tw < 1 || th < 1) return kBadSize;
  const long double fx = static_cast<long double>(w) / tw;
  const long double fy = static_cast<long double>(h) / th;
  // Whole blocks cannot undershoot the target: 1000 columns to 300 gives fx 3.33, blocks of 3 and
  // 333 columns, which blend takes down to 300. A side with a factor from 1 to below 2 gets a
  // block size of 1 and keeps its length in this pass.
  if (fx >= 2 || fy >= 2) {
    const int result = reduceWhole(pixels, w, h, static_cast<int>(fx), static_cast<int>(fy));
    if (result != 0) return result;
    return blend(whole_.pixels.data(), whole_.width, whole_.height, tw, th);
  }
  return blend(pixels, w, h, tw, th);
}

// Each pixel the mean of a kx x ky block, byte by byte, the remainder dropped; the
// columns and rows past the last whole block are left out.
int QNTpicprocShrink::reduceWhole(const uint32_t* pixels, int w, int h, int kx, int ky) {
  if (pixels == nullptr || w < 1 || h < 1 || kx < 1 || ky < 1) return kBadSize;
  if (kx > w || ky > h) return kTooLarge;
  whole_.width = w / kx;
  whole_.height = h / ky;
  whole_.pixels.resize(static_cast<size_t>(whole_.width) * static_cast<size_t>(whole_.height));
  const uint64_t count = static_cast<uint64_t>(kx) * static_cast<uint64_t>(ky);
  uint32_t* out = whole_.pixels.data();
  for (int y = 0; y < whole_.height; ++y) {
    for (int x = 0; x < whole_.width; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int by = 0; by < ky; ++by) {
        const uint32_t* row = pixels + static_cast<size_t>(y * ky + by) * static_cast<size_t>(w) +
                              static_cast<size_t>(x) * static_cast<size_t>(kx);
        for (int bx = 0; bx < kx; ++bx) {
          for (int b = 0; b < 4; ++b) sum[b] += (row[bx] >> (8 * b)) & 0xFF;
        }
      }
      uint32_t value = 0;
      for (int b = 0; b < 4; ++b) value |= static_cast<uint32_t>(sum[b] / count) << (8 * b);
      *out++ = value;
    }
  }
  return 0;
}

// Maps each target index to a source position, split into the pixel at or before it and that
// pixel's share. From 5 to 4 the step is 1.25, so index 1 lies at 1.25: first is 1 and weight
// 0.75, which leaves 0.25 for pixel 2.
void QNTpicprocShrink::buildWeights(std::vector<Weight>& table, int source, int target) {
  table.resize(static_cast<size_t>(target) + 1);
  const double step = static_cast<double>(source) / target;
  for (int i = 0; i < target; ++i) {
    const double p = i * step;
    const double first = std::floor(p);
    table[static_cast<size_t>(i)] = {static_cast<int32_t>(first), first + 1.0 - p};
  }
  table[static_cast<size_t>(target)] = {source - 1, 0.0};
}

int QNTpicprocShrink::blend(const uint32_t* pixels, int sw, int sh, int tw, int th) {
  if (pixels == nullptr || sw < 1 || sh < 1 || tw < 1 || th < 1) return kBadSize;
  if (tw > sw || th > sh) return kTooLarge;
  result_.width = tw;
  result_.height = th;
  result_.pixels.resize(static_cast<size_t>(tw) * static_cast<size_t>(th));
  if (tw == sw && th == sh) {
    std::memcpy(result_.pixels.data(), pixels,
                static_cast<size_t>(tw) * static_cast<size_t>(th) * sizeof(uint32_t));
    return 0;
  }
  buildWeights(xWeights_, sw, tw);
  buildWeights(yWeights_, sh, th);
  // A neighbour of weight 0 is not read: it may lie past the last column or row.
  const auto at = [&](int x, int y, double weight) {
    return weight > 0.0 && x < sw && y < sh ? pixels + static_cast<size_t>(y) * sw + x : nullptr;
  };
  uint32_t* out = result_.pixels.data();
  for (int j = 0; j < th; ++j) {
    const Weight yw = yWeights_[static_cast<size_t>(j)];
    const double b = yw.weight;
    for (int i = 0; i < tw; ++i) {
      const Weight xw = xWeights_[static_cast<size_t>(i)];
      const double a = xw.weight;
      const uint32_t* p00 = at(xw.first, yw.first, a * b);
      const uint32_t* p10 = at(xw.first + 1, yw.first, (1.0 - a) * b);
      const uint32_t* p01 = at(xw.first, yw.first + 1, a * (1.0 - b));
      const uint32_t* p11 = at(xw.first + 1, yw.first + 1, (1.0 - a) * (1.0 - b));
      uint32_t value = 0;
      // Only the three low bytes are blended, so the top byte becomes 0, unlike in the plain copy
      // for equal sizes.
      for (int shift = 0; shift < 24; shift += 8) {
        const auto channel = [shift](const uint32_t* p) {
          return p != nullptr ? static_cast<double>((*p >> shift) & 0xFF) : 0.0;
        };
        // Blends across first, then down, and drops the fraction at the end: with a = 0.75 and b =
        // 1, neighbours of 100 and 200 give 75 + 50 = 125.
        const double top = channel(p00) * a + channel(p10) * (1.0 - a);
        const double bottom = channel(p01) * a + channel(p11) * (1.0 - a);
        value |= static_cast<uint32_t>(top * b + bottom * (1.0 - b)) << shift;
      }
      *out++ = value;
    }
  }
  return 0;
}
