// One network found by a WiFi scan (the list of message 51), the order in which the
// scan list is shown and the clean-up of repeated networks. Not the scanner: the
// network configurator scans.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

struct WifiScanResult {
  // The encryption code that repeats of a network are dropped with whatever code the
  // network was listed with first.
  static constexpr uint32_t kEncryptionAny = 4;

  QNTastr ssid;
  uint16_t level = 0;       // signal level
  uint32_t encryption = 0;  // encryption code
};

template <class T>
class QNTcompareLS;

// The scan list's order: in mode 1 by SSID (the library's collation, case-sensitive),
// equal SSIDs by encryption code ascending; in any other mode by signal level, the
// higher level first.
template <>
class QNTcompareLS<WifiScanResult> : public QNTcompare2<WifiScanResult> {
 public:
  static constexpr int kBySsid = 1;

  explicit QNTcompareLS(int mode) : mode_(mode) {}
  bool less(const WifiScanResult& a, const WifiScanResult& b) const override;

 private:
  int mode_;
};

// Sorts the list by SSID and drops every entry with the SSID (exact bytes) of the
// entry before it and either its encryption code or code 4; the number left.
int sortWifiScanResults(QNTvector<WifiScanResult>& list);
