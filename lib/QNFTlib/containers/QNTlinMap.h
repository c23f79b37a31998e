// An integer linear map between two ranges that clamps at their ends, for scaling
// between a control's steps and a value range. Not for falling maps in xOf (it
// assumes y0 < y1) nor for ranges whose result leaves 32 bits.
#pragma once

class QNTlinMap {
 public:
  // Both x values first: x0 maps to y0 and x1 to y1.
  QNTlinMap(int x0, int x1, int y0, int y1) : x0_(x0), y0_(y0), x1_(x1), y1_(y1) {}

  int yOf(int x) const;
  int xOf(int y) const;
  bool contains(int x) const { return x0_ <= x && x <= x1_; }

 private:
  static int interpolate(int v, int v0, int v1, int w0, int w1);

  int x0_;
  int y0_;
  int x1_;
  int y1_;
};
