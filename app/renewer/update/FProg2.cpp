/*
 * Turns each programmed percentage into a step-list update, does nothing without a list, and lets
 * a supplied function replace the engine's own pause.
 */
#include "renewer/update/FProg2.h"

#include "renewer/update/QNTvknSwState.h"

FProg2::FProg2(QNTvknSwState* steps, Pause pause) : steps_(steps), pause_(std::move(pause)) {}

void FProg2::progress(int32_t percent) {
  if (steps_ == nullptr) return;
  ++reports_;
  steps_->setPercent(percent);
  steps_->changed();
}

void FProg2::pause(int64_t microseconds) {
  if (pause_) {
    pause_(microseconds);
  } else {
    QNTvknSwUpdate::pause(microseconds);
  }
}
