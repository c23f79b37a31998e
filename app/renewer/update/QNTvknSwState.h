// The updater's step list: one entry (name, status) per step of the update, the
// percentage while the image is written and the status page's reload interval. The
// main thread changes it; the status web server reads it from its own thread between
// lock(true) and lock(false). Derived lists lock (QNTvknSwStatePT) and redraw
// (ORVANErenewerUI); this one does neither.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTvknSwState {
 public:
  struct SI {
    QNTastr name;
    QNTastr status;
  };

  QNTvknSwState() = default;
  QNTvknSwState(const QNTvknSwState&) = delete;
  QNTvknSwState& operator=(const QNTvknSwState&) = delete;
  virtual ~QNTvknSwState() = default;

  // Taken around every change and every read from another thread; nothing here.
  virtual void lock(bool on);
  // After every change; nothing here.
  virtual void changed();

  void addStep(const QNTastr& name, const QNTastr& status);
  // The last step's status; nothing with no steps.
  void setStatus(const QNTastr& text);
  // -1 ends the progress display; no lock, only the main thread writes it.
  void setPercent(int32_t percent);
  void setRefresh(int32_t seconds) { refresh_ = seconds; }

  // Readers: take lock(true) first when on another thread.
  int count() const { return steps_.count(); }
  const SI* step(int i) const { return steps_.at(i); }
  const SI* lastStep() const { return steps_.at(-1); }
  int32_t percent() const { return percent_; }
  int32_t refresh() const { return refresh_; }

 private:
  QNTvector<SI> steps_;
  // Read by the web thread without the lock as well: whole words.
  std::atomic<int32_t> refresh_{0};
  std::atomic<int32_t> percent_{-1};
};
