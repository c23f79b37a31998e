/*
 * Orders scan results and removes repeats in one pass over the sorted list, which works because
 * sorting puts equal SSIDs side by side with their codes ascending.
 */
#include "app/common/WifiScanResult.h"

#include "QNFTlib/containers/QNTquicksort.h"

bool QNTcompareLS<WifiScanResult>::less(const WifiScanResult& a, const WifiScanResult& b) const {
  if (mode_ != kBySsid) return a.level > b.level;
  const int byName = a.ssid.compare(b.ssid, true);
  if (byName != 0) return byName < 0;
  return a.encryption < b.encryption;
}

int sortWifiScanResults(QNTvector<WifiScanResult>& list) {
  if (list.count() >= 2)
    list.sort(QNTquicksort<WifiScanResult>(),
              QNTcompareLS<WifiScanResult>(QNTcompareLS<WifiScanResult>::kBySsid));
  int i = 1;
  while (i < list.count()) {
    const WifiScanResult& before = *list.at(i - 1);
    const WifiScanResult& entry = *list.at(i);
    // With codes 2, 2, 4 and 5 under one SSID, the second 2 and the 4 go, and 2 and 5 stay.
    if (entry.ssid == before.ssid && (entry.encryption == before.encryption ||
                                      entry.encryption == WifiScanResult::kEncryptionAny)) {
      list.remove(i);
    } else {
      ++i;
    }
  }
  return list.count();
}
