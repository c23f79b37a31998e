// The output-device contract: every byte of text the system produces leaves through an
// object derived from QNTout, which takes single bytes, blocks and NUL-terminated texts,
// flushes and says whether it is full. Not for formatting: that is QNTprint's business.
//
// A device may be destroyed while it is a sink of fan-out devices (QNTmultiout); it then
// silently leaves every one of them, waiting for a print that another thread sends
// through one of them to end. Every device class calls leaveFanOuts() first in its
// destructor: the base destructor alone runs after the derived part is gone, too late
// for such a print.
#pragma once

#include <atomic>

class QNTout {
 public:
  constexpr QNTout() noexcept {}
  // A copy is a new device: it sits in no fan-out list.
  QNTout(const QNTout&) noexcept {}
  QNTout& operator=(const QNTout&) noexcept { return *this; }
  virtual ~QNTout();

  // Hooks around one print statement, for devices shared between threads.
  virtual void lock() {}
  virtual void unlock() {}
  // 1 when the byte was taken, 0 when it was dropped.
  virtual int putc(int c) = 0;
  // putc of each byte (as 0..255); 0, or kOutBadArgument for null data or n < 1.
  [[nodiscard]] virtual int write(const void* data, int n);
  // putc of each character up to the NUL (as signed char); 0, or kOutBadArgument for null.
  [[nodiscard]] virtual int puts(const char* text);
  virtual int flush(bool sync);
  // Informational; callers write regardless.
  virtual bool isFull() = 0;
  // n bytes (n >= 0) at the write position in the device's own buffer, taken at once:
  // the caller writes all n there. Null when the device has no such buffer or cannot
  // take n bytes without cutting, passing on or growing; the caller then writes through
  // the operations above, which do that as they always do. A printer converts numbers
  // straight into it. Inline for the devices that open a window, virtual for the rest.
  char* claim(int n) {
    if (char* p = claimInWindow(n)) return p;
    return claimOutsideWindow(n);
  }
  // claim inside the window alone, without a call: null when there is no window or it
  // lacks room, even where claim would find some.
  char* claimInWindow(int n) {
    if (windowNext_ == nullptr || windowLast_ - windowNext_ < n) return nullptr;
    char* p = windowNext_;
    windowNext_ += n;
    *windowNext_ = 0;
    return p;
  }

 protected:
  // Leaves every fan-out that holds this device; nothing to do for one that holds none.
  void leaveFanOuts();
  // claim for a device without a window, or beyond it; null here.
  virtual char* claimOutsideWindow(int n);

  // The window of a device whose text lies in one buffer that it keeps NUL-terminated:
  // its next free byte (the device's write position) and the buffer's last byte, which
  // only ever takes the NUL. Both null when the device has none.
  char* windowNext_ = nullptr;
  char* windowLast_ = nullptr;

 private:
  friend class QNTmultiout;
  // How many fan-out sink lists hold this device. A device that never joined one (the
  // common case: string printers, temporary buffers) leaves without touching the
  // process-wide registry and its lock.
  std::atomic<int> fanOutCount_{0};
};
