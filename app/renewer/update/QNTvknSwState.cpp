/*
 * Keeps the step list and calls changed() after each change, under the lock for steps and outside
 * it for the percentage.
 */
#include "renewer/update/QNTvknSwState.h"

void QNTvknSwState::lock(bool) {}

void QNTvknSwState::changed() {}

void QNTvknSwState::addStep(const QNTastr& name, const QNTastr& status) {
  lock(true);
  steps_.detach();
  steps_.add(SI{name, status});
  // Still under the lock, so a redraw sees the list just as this change left it.
  changed();
  lock(false);
}

void QNTvknSwState::setStatus(const QNTastr& text) {
  lock(true);
  if (steps_.count() > 0) {
    steps_.detach();
    steps_.at(-1)->status = text;
    changed();
  }
  lock(false);
}

void QNTvknSwState::setPercent(int32_t percent) {
  percent_ = percent;
  changed();
}
