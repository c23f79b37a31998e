// The TL stream page (window 20): the receive stream that feeds the encoder, chosen from
// the streams the network offers (or the automatic backfeed), and the stream number the
// unit sends under. Both controls are their system variables (47 and 46) and keep the
// model's TL stream manager informed; the list follows the manager's display list except
// while the operator is choosing in it.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"
#include "app/ui/framework/R7win.h"
#include "widgets/QNTtlStrmMgrBase.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcTextbox.h"

class WICcMultiText1svU;

// The receive list, variable 47: a committed line sends its stream as variable 47.
class TLrcvSelect : public QNTsvarfSlong, public WICcMultiText1 {
 public:
  using WICctrlBase::id;

  explicit TLrcvSelect(R7sysifc* sysifc);
  ~TLrcvSelect() override = default;

  // A value from the core: held, and handed to the stream manager; 0.
  int set(int32_t value) override;
  int32_t get() const override { return held_; }

  // Rebuilds the items from a display list, unless the operator is choosing.
  void setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list);
  // The text of one display-list entry as the list shows it ("12 Studio A", "33? Gone").
  static QNTastr streamText(const QNTtlStrmMgrBase::STI& entry);
  // The streams the items stand for, line by line.
  const QNTvector<QNTtlStrmMgrBase::STI>& shownStreams() const { return shown_; }

 protected:
  void selectionChanged(int32_t line, int direction) override;

 private:
  R7sysifc* sysifc_;
  int32_t held_ = 0;
  // The display list the items were built from: a commit is resolved against it, not
  // against the model's list, which the refresh replaces while the operator chooses.
  QNTvector<QNTtlStrmMgrBase::STI> shown_;
};

// The transmit entry, variable 46: the text read as a stream number, empty for none.
class TLxmtSelect : public QNTsvarfSlong, public WICcTextbox2 {
 public:
  using WICcTextbox2::setText;
  using WICctrlBase::id;

  explicit TLxmtSelect(R7sysifc* sysifc);
  ~TLxmtSelect() override = default;

  // A value from the core: its decimal text (the manager told), or the empty text for 0
  // (the manager keeps its number); 0.
  int set(int32_t value) override;
  // 0 for an empty text or one that is no decimal number.
  int32_t get() const override;

 protected:
  // The operator's commit: a number is sent and handed to the manager; anything else
  // is cleared and ignored. Texts the program sets are not commits.
  void valueEntered(const QNTastrc& text, int setByProgram) override;

 private:
  R7sysifc* sysifc_;
};

class R7networkTLnet : public R7win, public QNTsvarfUlong::Agent {
 public:
  static constexpr int32_t kId = 20;
  // ESC goes back to the network page.
  static constexpr int32_t kNetworkId = 7;
  static constexpr int32_t kBackfeedHelp = 68;

  explicit R7networkTLnet(R7sysifc* sysifc);
  ~R7networkTLnet() override = default;

  // The controls, then the captions "TL DST:" and "TL SRC:".
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // The backfeed selector's value about to be stored: the list is focusable only for
  // manual choice (0).
  void onSvarSet(QNTsvarfUlong* variable, uint32_t* value) override;

  // The model's new display list.
  void setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list) { receiveList->setStreams(list); }

  WICcScollIndic2 receiveIndicator;
  TLrcvSelect* receiveList = nullptr;
  TLxmtSelect* transmitEntry = nullptr;
  WICcMultiText1svU* backfeed = nullptr;

 private:
  GRCfont captionFont_;
};
