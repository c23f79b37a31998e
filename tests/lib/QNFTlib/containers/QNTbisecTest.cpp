/*
 * Checks two searches by halving: one for the first index at which a test turns true, one for a
 * zero or an extremum of a function. Both call back into small helper classes that record how they
 * were used, so the tests can check the number and place of the calls as well as the result. The
 * root finder returns its number of halvings or an error code and keeps the point it found in x()
 * and y().
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTbisecIndex.h"
#include "QNFTlib/containers/QNTbisecRoot.h"
#include "QNFTlib/containers/QNTcontainersErrors.h"

namespace {

// False below the boundary and true from it on, the order that halving relies on. The calls are
// counted to prove that the search does not walk through the indexes.
class Threshold : public QNTbisecIndex {
 public:
  explicit Threshold(int boundary) : boundary_(boundary) {}
  bool test(int index) override {
    ++calls;
    return index >= boundary_;
  }
  int calls = 0;

 private:
  int boundary_;
};

// Wraps a lambda and notes each argument, which lets the Fdiff test see the points at which the
// slope was taken.
class Function : public QNTbisecRoot::F {
 public:
  explicit Function(std::function<double(double)> f) : f_(std::move(f)) {}
  double operator()(double x) override {
    args.push_back(x);
    return f_(x);
  }
  std::vector<double> args;

 private:
  std::function<double(double)> f_;
};

TEST(QNTbisecIndex, FindsTheFirstTrueIndex) {
  for (int n : {1, 2, 3, 10, 1000}) {
    // The boundary n lies behind the last index: no test is true then, and find returns n itself.
    for (int boundary = 0; boundary <= n; ++boundary) {
      Threshold t(boundary);
      ASSERT_EQ(t.find(n), boundary) << "n=" << n;
      // 1000 indexes take about ten halvings, so 12 leaves a little room while a linear search
      // would fail.
      EXPECT_LE(t.calls, 12);
    }
  }
  Threshold never(0);
  EXPECT_EQ(never.find(0), 0);
  EXPECT_EQ(never.find(-5), 0);
  EXPECT_EQ(never.calls, 0);
}

TEST(QNTbisecRoot, FindRootHalvesToTheTolerance) {
  Function identity([](double x) { return x; });
  QNTbisecRoot root(nullptr, 100, 1e-6);
  const int halvings = root.findRoot(identity, -1, 3);
  EXPECT_EQ(halvings, 22);  // 4 / 2^22 < 1e-6 <= 4 / 2^21
  EXPECT_NEAR(root.x(), 0, 1e-6);
  // The finder reports the end of the interval at which this rising function is not above zero,
  // and y() is the function value there.
  EXPECT_LE(root.x(), 0);
  EXPECT_DOUBLE_EQ(root.y(), root.x());
}

TEST(QNTbisecRoot, ArgumentAndSignErrors) {
  Function identity([](double x) { return x; });
  struct Case {
    int maxIter;
    double tolerance;
    double a;
    double b;
    int result;
  };
  const Case cases[] = {
      {100, 1e-6, 1, 3, kBisecNoSignChange},
      {100, 1e-6, -3, -1, kBisecNoSignChange},
      {100, 1e-6, 2, 2, kBisecBadArguments},
      {100, 1e-6, 3, 1, kBisecBadArguments},
      {100, 0, -1, 1, kBisecBadArguments},
      {0, 1e-6, -1, 1, kBisecBadArguments},
      {5, 1e-6, -1, 3, 0},  // the budget runs out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
    // A new finder for each row, so the zeros checked below show that a failed search leaves x()
    // and y() unset. In the budget row five halvings shrink the width from 4 to 0.125, far above
    // the tolerance.
    QNTbisecRoot root(nullptr, c.maxIter, c.tolerance);
    EXPECT_EQ(root.findRoot(identity, c.a, c.b), c.result);
    EXPECT_EQ(root.x(), 0);
    EXPECT_EQ(root.y(), 0);
  }
}

// A zero exactly at an end counts as a sign change, and x() is then that end itself.
TEST(QNTbisecRoot, ZeroAtTheLowerEndIsFound) {
  Function shifted([](double x) { return x - 1; });
  QNTbisecRoot root(nullptr, 50, 1e-3);
  EXPECT_GT(root.findRoot(shifted, 1, 2), 0);
  EXPECT_EQ(root.x(), 1);
  EXPECT_EQ(root.y(), 0);
}

TEST(QNTbisecRoot, FindExtremumOfAParabola) {
  Function parabola([](double t) { return (t - 2) * (t - 2); });
  QNTbisecRoot root(&parabola, 100, 1e-9);
  EXPECT_GT(root.findExtremum(0, 5), 0);
  EXPECT_NEAR(root.x(), 2, 1e-6);
  EXPECT_NEAR(root.y(), 0, 1e-9);

  // findExtremum works on the function given to the constructor, unlike findRoot, which takes its
  // own; without one it is refused.
  QNTbisecRoot noFunction(nullptr, 100, 1e-9);
  EXPECT_EQ(noFunction.findExtremum(0, 5), kBisecBadArguments);
}

TEST(QNTbisecRoot, FdiffTakesARelativeStepOrTheDefault) {
  Function square([](double x) { return x * x; });
  QNTbisecRoot::Fdiff slope(square, 0.5);
  // The step is 1 here, a thousandth of x, and not the 0.5 given: (1001² - 999²) / 2 = 2000. At x
  // = 0 a relative step would be zero, so the 0.5 is used.
  EXPECT_DOUBLE_EQ(slope(1000), 2000);
  ASSERT_EQ(square.args.size(), 2u);
  EXPECT_EQ(square.args[0], 999);  // x - h first
  EXPECT_EQ(square.args[1], 1001);

  square.args.clear();
  EXPECT_DOUBLE_EQ(slope(0), 0);
  EXPECT_EQ(square.args[0], -0.5);
  EXPECT_EQ(square.args[1], 0.5);
}

}  // namespace
