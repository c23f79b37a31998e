// Millisecond timers of the user interface, one-shot or restarted from their callbacks,
// all served by one host that keeps the started timers in a list sorted by deadline and
// needs a single wake-up. The first host made is the process-wide one; every start goes
// to it. WICtimerHost1 takes its wake-up from the select loop as one select-loop timer.
// Single-threaded: everything runs on the select loop's thread.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"

class WICtimer;
class WICtimerHostBase;

class WICtimerAgent {
 public:
  virtual void onTimer(WICtimer* timer) = 0;

 protected:
  ~WICtimerAgent() = default;
};

class WICtimer {
 public:
  WICtimer() = default;
  WICtimer(const WICtimer&) = delete;
  WICtimer& operator=(const WICtimer&) = delete;
  // Tells the agent, when one is set.
  virtual void onTimer(uint64_t now);
  // Unlinks a scheduled timer; one destroyed inside its own callback is left alone after.
  virtual ~WICtimer();

  // Schedules on the process-wide host (nothing without one); 0 or less stops.
  void start(int32_t periodMs);
  void stop() { start(0); }
  bool isScheduled() const { return host_ != nullptr; }
  uint64_t deadline() const { return deadline_; }

  WICtimerAgent* agent = nullptr;

 private:
  friend class WICtimerHostBase;
  WICtimer* next_ = nullptr;
  WICtimer* previous_ = nullptr;
  uint64_t deadline_ = 0;
  WICtimerHostBase* host_ = nullptr;
  // The host running this timer's callback, if any.
  WICtimerHostBase* firingHost_ = nullptr;
};

class WICtimerHostBase {
 public:
  // Becomes the process-wide host when there is none yet.
  WICtimerHostBase();
  WICtimerHostBase(const WICtimerHostBase&) = delete;
  WICtimerHostBase& operator=(const WICtimerHostBase&) = delete;
  // The current time in milliseconds.
  virtual uint64_t now() = 0;
  // Have fire called at deadline (milliseconds).
  virtual void armAt(uint64_t deadline) = 0;
  // Takes every timer out, clearing its links, deadline and host; the process-wide host
  // ends with it, so that later starts do nothing.
  virtual ~WICtimerHostBase();

  // From the timer's own callback a period above 0 is kept as its re-arm period; else
  // the timer is moved (or taken out for 0 or less) and the host armed at the earliest.
  void schedule(WICtimer* timer, int32_t periodMs);
  // Runs every timer due at now, earliest first, then arms at the next deadline.
  void fire(uint64_t now);
  // Links in before the first timer whose deadline is not earlier.
  void insert(WICtimer* timer, uint64_t deadline);
  // Takes it out of the list; the deadline stays.
  void unlink(WICtimer* timer);

  WICtimer* first() const { return head_; }
  WICtimer* firing() const { return firing_; }

  // The process-wide host, or null.
  static WICtimerHostBase* processHost();
  // For tests that need a fresh host in a process that made one already: replaces the
  // process-wide host (null: the next host made takes the place).
  static void replaceProcessHostForTest(WICtimerHostBase* host);

 private:
  friend class WICtimer;
  bool holds(const WICtimer* timer) const;

  WICtimer* head_ = nullptr;
  int32_t rearmPeriod_ = 0;
  WICtimer* firing_ = nullptr;
};

class WICtimerHost1 : public WICtimerHostBase, public QNTselTim {
 public:
  WICtimerHost1() = default;
  // Leaves the select loop first.
  ~WICtimerHost1() override;

  // QNFtickUs in milliseconds.
  uint64_t now() override;
  // The select-loop timer's deadline, in microseconds.
  void armAt(uint64_t deadline) override;
  // Fires the due timers; answers 0 (fire arms the next wake-up itself).
  int64_t onTimer(int64_t nowUs) override;
};
