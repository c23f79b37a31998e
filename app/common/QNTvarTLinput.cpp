/*
 * Builds the receive-stream choices from the stream list file, adding entries for stream 0 and an
 * unlisted current value, sorting, then copying all but the transmit stream.
 */
#include "app/common/QNTvarTLinput.h"

#include <cstdlib>
#include <string>

QNTvarTLinput::QNTvarTLinput(int32_t id, const char* name, QNTsvarSlong* transmit)
    : QNTsvarSlong(id, name), streams_(std::make_unique<QNTtlStreamList>()), transmit_(transmit) {
  streams_->setPath(QNTtlStreamList::kDefaultPath);
}

QNTvarTLinput::~QNTvarTLinput() = default;

int QNTvarTLinput::makeChoices(std::vector<LI>& choices) {
  // A missing or unreadable file leaves the streams read before; the fixed choices
  // below are offered all the same.
  (void)streams_->load(false);
  (void)streams_->addIfMissing(0, "Disable Tessline input");
  const int32_t current = get();
  if (current != 0) (void)streams_->addIfMissing(current, "Unknown");
  streams_->sort(false);
  choices.clear();
  const int32_t transmit = transmit_ != nullptr ? transmit_->get() : 0;
  int result = -1;
  for (int i = 0; i < streams_->count(); ++i) {
    const QNTtlStreamList::Record& stream = (*streams_)[i];
    // Transmit 0 hides nothing, so the disable entry stays on offer.
    if (transmit != 0 && stream.number == transmit) continue;
    // The value keeps the sign and the label drops it: stream -3 gives "-3" and "3 - name".
    const std::string value = std::to_string(stream.number);
    const std::string label = std::to_string(std::abs(stream.number)) + " - " + stream.name;
    // The index counts choices, not streams, since a skipped stream shifts those after it.
    if (stream.number == current) result = static_cast<int>(choices.size());
    choices.push_back(LI{QNTastr(value.c_str()), QNTastr(label.c_str())});
  }
  return result;
}
