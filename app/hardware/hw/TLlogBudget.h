// The log budget for lines the routing daemon controls (replies that cannot be read):
// the shared budget of a few lines a second, logged to the port's sink, with the count
// of the lines held back told as an unreadable-lines line.
#pragma once

#include "app/common/LogBudget.h"
#include "hardware/hw/HWportSink.h"

class TLlogBudget : public LogBudget {
 public:
  explicit TLlogBudget(HWportSink& sink)
      : LogBudget([&sink](int level, const std::string& text) { sink.logLine(level, text); }, 1,
                  "TL Fatal analyse error: ", " more unreadable lines not logged") {}
};
