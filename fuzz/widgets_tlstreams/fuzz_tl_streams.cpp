// The stream list of the stream selectors as another program may leave it: any bytes,
// read by the selectors' line rules and turned into both selector lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "widgets/QNTtlStrmMgrBase.h"

namespace {

// A manager whose list is the fuzzer's input.
class TextManager : public QNTtlStrmMgrBase {
 public:
  explicit TextManager(std::string text) : text_(std::move(text)) {}
  int read(QNTvector<TLS>& list) override { return parseText(text_.c_str(), list) < 0 ? -1 : 1; }

 private:
  std::string text_;
};

void check(const QNTvector<QNTtlStrmMgrBase::STI>& list) {
  for (int i = 0; i < list.count(); ++i) {
    const int32_t n = list.at(i)->number;
    if (n < -65535 || n > 65535) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextManager manager(std::string(reinterpret_cast<const char*>(data), size));
  manager.setTexts("No Input", "Unavailable");
  manager.setOwn(1, size > 0 ? data[0] : 0);
  manager.setSelected(1, size > 1 ? data[1] : 0);
  if (manager.refresh() < 0) return 0;
  for (int i = 0; i < manager.table().count(); ++i)
    if (manager.table().at(i)->number == 0) std::abort();
  check(manager.displayList(QNTtlStrmMgrBase::kByNumber));
  check(manager.displayList(QNTtlStrmMgrBase::kByName));
  return 0;
}
