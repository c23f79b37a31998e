// The TL streams as the user interface offers them when the user picks the stream to
// receive: a table of the streams present on the audio network (read by a subclass
// from wherever the list is kept), the unit's own streams and its selected ones, and the
// sorted selector list built from them: a "no input" entry, the streams of other units,
// and the selected streams that are missing from the network. Stream numbers come from
// the multicast addresses of 239.192.0.0/15 (QNTtlStreamAddr): positive in 239.192/16,
// negative ("To" streams) in 239.193/16; 0 is never a stream.
// Single-threaded: it lives on the user interface's select loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTtlStrmMgrBase {
 public:
  // One line of the list as read: the address (host order) and the name.
  struct TLS {
    uint32_t address = 0;
    QNTastr name;
  };
  // One stream of the table; own: one of this unit's own streams.
  struct LS {
    int32_t number = 0;
    QNTastr name;
    bool own = false;
  };
  // One entry of the selector list.
  struct STI {
    int32_t number = 0;
    QNTastr name;
    bool available = false;
  };

  static constexpr int32_t kSlots = 16;
  // The longest piece of a line parsed as one line; a longer line is cut into pieces.
  static constexpr size_t kLinePiece = 299;
  // parseFile with an empty path.
  static constexpr int kEmptyPath = -4744;
  // Orders of displayList.
  static constexpr int kByNumber = 0;
  static constexpr int kByName = 1;

  QNTtlStrmMgrBase() = default;
  virtual ~QNTtlStrmMgrBase() = default;
  QNTtlStrmMgrBase(const QNTtlStrmMgrBase&) = delete;
  QNTtlStrmMgrBase& operator=(const QNTtlStrmMgrBase&) = delete;

  // Fills list with the lines of the stream list: 1 read, 0 unchanged since the last
  // read (list untouched), or a negative code.
  virtual int read(QNTvector<TLS>& list) = 0;

  // The texts of the "no input" entry and of missing selected streams; not copied.
  void setTexts(const char* noInput, const char* unavailable);
  // Slots 1..16; entry 1 is the stream chosen for reception. Other indexes are ignored.
  void setSelected(int32_t index, int32_t number);
  // Slots 1..16; entry 1 is the stream this unit transmits.
  void setOwn(int32_t index, int32_t number);
  // 1 when the table or a setting changed, 0 when nothing did, or read's negative code
  // (the table and the flags then stay).
  int refresh();
  // The selector list in order kByNumber or kByName (any other order: unsorted).
  QNTvector<STI> displayList(int order) const;
  // Parses lines held in memory by the list's line rules: 0 or -4734 (the lines before
  // the bad one stay in list).
  static int parseText(const char* text, QNTvector<TLS>& list);
  // One line (without its end): 0 taken or skipped, -4734 malformed.
  static int parseLine(const char* line, QNTvector<TLS>& list);
  // The stream number of an address, 0 for none.
  static int32_t streamNumber(uint32_t address);

  const QNTvector<LS>& table() const { return table_; }
  int32_t selected(int32_t index) const;
  int32_t own(int32_t index) const;
  int32_t count() const { return count_; }
  bool ownChanged() const { return ownChanged_; }
  bool selectionChanged() const { return selectionChanged_; }
  bool othersPresent() const { return othersPresent_; }

 private:
  void rebuildTable(const QNTvector<TLS>& list);
  bool isOwn(int32_t number) const;

  QNTvector<LS> table_;
  int32_t selected_[kSlots] = {};
  int32_t own_[kSlots] = {};
  int32_t count_ = kSlots;
  bool ownChanged_ = false;
  bool selectionChanged_ = false;
  const char* noInputText_ = nullptr;
  const char* unavailableText_ = nullptr;
  bool othersPresent_ = false;
};
