#include "app/common/QNTvarTLinput.h"

QNTvarTLinput::QNTvarTLinput(int32_t id, const char* name, QNTsvarSlong* transmit)
    : QNTsvarSlong(id, name), streams_(std::make_unique<QNTtlStreamList>()), transmit_(transmit) {
  streams_->setPath(QNTtlStreamList::kDefaultPath);
}

QNTvarTLinput::~QNTvarTLinput() = default;
