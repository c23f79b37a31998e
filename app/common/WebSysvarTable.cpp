/*
 * Creates the web process's variable objects from the shared table and hands them out by id or as
 * a null-terminated list. One function-local static owns the objects by id; the list borrows
 * pointers to them in registration order. A namespace-scope initialiser triggers the build before
 * main, and a later explicit call finds it done.
 */
#include "app/common/WebSysvarTable.h"

#include <array>
#include <memory>

#include "app/common/QNTvarIP.h"
#include "app/common/QNTvarParport.h"
#include "app/common/QNTvarSminmax.h"
#include "app/common/QNTvarStr16.h"
#include "app/common/QNTvarTLinput.h"
#include "app/common/SysvarTable.h"

// Each id whose row has a name stands here once; an unnamed id would put a null into the list and
// end it early for a reader that stops at null.
const int32_t webSysvarOrder[QNNwebSysvar::kCount] = {
    0,  2,  32, 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 60, 16, 19, 20, 29,
    21, 22, 23, 24, 25, 26, 27, 36, 33, 34, 35, 37, 49, 50, 51, 52, 53, 54, 55,
    84, 28, 14, 1,  83, 15, 40, 17, 38, 46, 47, 48, 80, 81, 61, 82, 31, 30, 77,
    78, 45, 41, 42, 43, 44, 59, 56, 57, 58, 66, 68, 76, 85, 86, 87, 88};

namespace {

constexpr int32_t kBadThreshMin = 0;
constexpr int32_t kBadThreshMax = 100;
constexpr int32_t kHttpPortMin = 1;
constexpr int32_t kHttpPortMax = 65535;

struct Objects {
  std::array<std::unique_ptr<QNTsvarBase>, QNNsysvar::kCount> byId;
  // One slot more than there are ids; it stays null and marks the end.
  std::array<QNTsvarBase*, QNNwebSysvar::kCount + 1> list{};
  bool built = false;
};

Objects& objects() {
  static Objects all;
  return all;
}

std::unique_ptr<QNTsvarBase> make(const SysvarInfo& info, QNTsvarSlong* transmit) {
  switch (info.webClass) {
    case SysvarWebClass::kString: return std::make_unique<QNTsvarString>(info.id, info.name);
    case SysvarWebClass::kSlong: return std::make_unique<QNTsvarSlong>(info.id, info.name);
    case SysvarWebClass::kUlong: return std::make_unique<QNTsvarUlong>(info.id, info.name);
    case SysvarWebClass::kIP: return std::make_unique<QNTvarIP>(info.id, info.name);
    case SysvarWebClass::kStr16: return std::make_unique<QNTvarStr16>(info.id, info.name);
    case SysvarWebClass::kSminmax:
      // Two rows have this class, BADTHRESH and HTTPPORT, so whatever is not the first gets the
      // port range; a third such variable needs its own case.
      if (info.id == QNNsysvar::BADTHRESH) {
        return std::make_unique<QNTvarSminmax>(info.id, info.name, kBadThreshMin, kBadThreshMax);
      }
      return std::make_unique<QNTvarSminmax>(info.id, info.name, kHttpPortMin, kHttpPortMax);
    case SysvarWebClass::kTLinput:
      return std::make_unique<QNTvarTLinput>(info.id, info.name, transmit);
    case SysvarWebClass::kParport:
      return std::make_unique<QNTvarParport>(nullptr, info.id, info.name);
    case SysvarWebClass::kNone: break;
  }
  return nullptr;
}

}  // namespace

void initSysvarTable() {
  Objects& all = objects();
  // A second build would replace the owned objects and leave pointers already handed out dangling.
  if (all.built) return;
  // TLXMT comes before TLRCV in the table, so the receive variable finds it built.
  QNTsvarSlong* transmit = nullptr;
  for (const SysvarInfo& info : sysvarTable) {
    all.byId[static_cast<size_t>(info.id)] = make(info, transmit);
    // The downcast holds because TLXMT's row has the class kSlong.
    if (info.id == QNNsysvar::TLXMT)
      transmit = static_cast<QNTsvarSlong*>(all.byId[static_cast<size_t>(info.id)].get());
  }
  for (int i = 0; i < QNNwebSysvar::kCount; ++i) {
    all.list[static_cast<size_t>(i)] = all.byId[static_cast<size_t>(webSysvarOrder[i])].get();
  }
  all.built = true;
}

namespace {

// The objects exist before main in every program that uses this table.
[[maybe_unused]] const bool builtBeforeMain = (initSysvarTable(), true);

}  // namespace

QNTsvarBase* const* webSysvarList() { return objects().list.data(); }

QNTsvarBase* webSysvar(int32_t id) {
  if (id < 0 || id >= QNNsysvar::kCount) return nullptr;
  return objects().byId[static_cast<size_t>(id)].get();
}
