// The setup wizard's own choice controls: the WiFi network list of the scan step, the TL
// receive list and the TL transmit entry. They hold the operator's choice for the wizard
// and are bound to no system variable: the wizard writes its answers itself when the
// operator applies them. Not the controls of the WiFi and TL setup pages.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/WifiScanResult.h"
#include "widgets/QNTtlStrmMgrBase.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcTextbox.h"

// The networks of the last scan, each line a signal gauge, the encryption and the name;
// the name of the chosen line is marked with ">" while the list is not being edited.
class SSIDlist2 : public WICcMultiText1 {
 public:
  // The width of the gauge and of the encryption column before the name.
  static constexpr int32_t kNameColumn = 60;

  // Every direction: the text of the item at line becomes the chosen name.
  void selectionChanged(int32_t line, int direction) override;
  void drawItem(GRCdisplay& display, const GRCpoint& linePosition, const GRCpoint& lineSize,
                const Rec& item, int flags) override;

  // Replaces the items with the scan's networks (flags: level << 8 | encryption code),
  // selects line 0 and opens the edit state.
  void fill(const QNTvector<WifiScanResult>& results);
  // The chosen name becomes text; the first line of exactly that text is selected.
  void selectName(const QNTastrc& text);
  // The text of an encryption code ("?" for codes without one).
  static const char* encryptionText(uint32_t code);

  QNTastr chosenName;
};

// The TL streams on the network; each item carries its stream number as its flags.
class TLrcvSelect2 : public WICcMultiText1 {
 public:
  // A committed choice only: the chosen number becomes the flags of the selected item.
  void selectionChanged(int32_t line, int direction) override;
  // Refills the items from a display list unless the operator is editing the list, and
  // selects the last line of the chosen number (line 0 without one).
  void setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list);
  // The text of one stream line: the absolute number, "? " for a missing stream,
  // "To: " for a negative number, then the name.
  static QNTastr itemText(const QNTtlStrmMgrBase::STI& entry);

  int32_t chosenStream = 0;
};

// The number of the stream the unit sends; a plain text box.
class TLxmtSelect2 : public WICcTextbox2 {};
