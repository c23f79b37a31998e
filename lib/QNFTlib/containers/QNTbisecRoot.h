// Finds a zero of a real function, or of its numerical derivative (an extremum), by
// interval halving within a tolerance and an iteration budget. Not for functions
// without a sign change over the interval: those are refused, not searched.
#pragma once

class QNTbisecRoot {
 public:
  // A function of one real variable.
  class F {
   public:
    virtual double operator()(double x) = 0;

   protected:
    ~F() = default;
  };

  // The central-difference derivative of another function (not owned): the step is
  // |x| / 1000, or defaultStep where that is 0.
  class Fdiff final : public F {
   public:
    Fdiff(F& function, double defaultStep) : function_(&function), defaultStep_(defaultStep) {}
    Fdiff(const Fdiff&) = delete;
    Fdiff& operator=(const Fdiff&) = delete;

    double operator()(double x) override;

   private:
    F* function_;
    double defaultStep_;
  };

  // f is the function of findExtremum, not owned; it may be null for findRoot alone.
  QNTbisecRoot(F* f, int maxIter, double tolerance)
      : f_(f), maxIter_(maxIter), tolerance_(tolerance) {}

  // Both return kBisecBadArguments, kBisecNoSignChange, 0 when the budget ran out, or
  // the number of halvings used; x() and y() hold the result only after a positive one.
  [[nodiscard]] int findRoot(F& g, double a, double b);
  // A zero of f's derivative; y() is then f's own value there.
  [[nodiscard]] int findExtremum(double a, double b);

  double x() const { return x_; }
  double y() const { return y_; }

 private:
  double x_ = 0;
  double y_ = 0;
  F* f_;
  int maxIter_;
  double tolerance_;
};
