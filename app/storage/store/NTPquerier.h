// The clock keeper of the configuration store: the NTP server and the unit's time
// zone. This form keeps both values and reports a changed time zone; querying the
// server and setting the clock come with the time handling of the store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class NTPquerier {
 public:
  void setServer(std::string_view host) { server_ = host; }
  const std::string& server() const { return server_; }
  // Minutes east of UTC, as the record's i16 holds it: true when the value changed.
  bool setTimezone(int32_t minutes);
  int16_t timezone() const { return timezone_; }
  // Whether a query result is due for evaluation at now.
  bool isDue(int64_t now) const;
  // 0 nothing to report; 1 after a good query, -1 after a failed one.
  int evaluate(int64_t now);

 private:
  std::string server_;
  int16_t timezone_ = -300;
};
