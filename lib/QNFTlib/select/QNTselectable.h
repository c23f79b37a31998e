// A participant of the older processes' select loop (QNTselectableSet): it names the one
// descriptor to read from and handles its readability. Concrete participants derive
// from it and from the class that owns the descriptor (the core-link client, a console,
// a socket). Not for timers or write readiness: the older loop has neither.
#pragma once

class QNTselectable {
 public:
  virtual ~QNTselectable() = default;
  // The descriptor to watch this pass, or a negative value for none.
  virtual int descriptor() = 0;
  // Its descriptor is readable; the result is not used.
  virtual int onReadable() = 0;
};
