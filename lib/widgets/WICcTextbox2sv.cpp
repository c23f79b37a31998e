/*
 * Takes core values in as text, and marks the variable before the agent hears of a user's commit.
 */
#include "widgets/WICcTextbox2sv.h"

int WICcTextbox2sv::set(const QNTastr& value) {
  setText(value);
  return 0;
}

QNTastr WICcTextbox2sv::get() const { return text(); }

void WICcTextbox2sv::valueEntered(const QNTastrc& text, int setByProgram) {
  if (setByProgram == 0) markChanged();
  WICcTextbox2::valueEntered(text, setByProgram);
}
