// The updater's update engine: reports each programmed percentage to the step list,
// which redraws the progress bar. The engine's pause can be replaced (a test's clock).
#pragma once

#include <cstdint>
#include <functional>

#include "QNFTlib/update/QNTvknSwUpdate.h"

class QNTvknSwState;

class FProg2 : public QNTvknSwUpdate {
 public:
  using Pause = std::function<void(int64_t microseconds)>;

  explicit FProg2(QNTvknSwState* steps, Pause pause = {});
  void progress(int32_t percent) override;
  // Display updates the progress reports caused.
  int reports() const { return reports_; }

 protected:
  void pause(int64_t microseconds) override;

 private:
  QNTvknSwState* steps_;
  Pause pause_;
  int reports_ = 0;
};
