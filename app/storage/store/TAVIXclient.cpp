#include "TAVIXclient.h"

#include "MyStore.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"

namespace {

// Codes of the hub's messages that the store handles.
enum : uint32_t {
  kClientPresence = 12,
  kTelRegistered = 14,
  kSysvarUpdate = 15,
  kServerAvailable = 24,
  kBuddyList = 25,
  kSwVersions = 115,
  kSetTime = 153,
  kFactoryDefaults = 154,
  kRegisterRequest = 171,
  kConfigTransfer = 172,
  kSettingsDump = 177,
};

}  // namespace

bool TAVIXclient::onReceive(int64_t) {
  const int n = waitMsg(-1);
  if (n == QNNcorelinkError::kServerClosed) {
    terminated_ = true;
    return false;
  }
  if (n > 0) handle(rxMsg());
  return true;
}

void TAVIXclient::handle(QNTudpcommMsg& message) {
  if (store_ == nullptr) return;
  uint32_t code = static_cast<uint32_t>(-1);
  message.getU32(code);
  switch (code) {
    case kClientPresence: {
      uint32_t mask = 0;
      if (message.getU32(mask)) store_->clientPresence(mask);
      break;
    }
    case kTelRegistered: store_->setDefaultNtp(); break;
    case kSysvarUpdate: store_->applyVariables(message); break;
    case kServerAvailable:
    case kRegisterRequest: store_->registerDevice(); break;
    case kSwVersions: store_->softwareVersions(message); break;
    case kBuddyList: store_->receiveBuddyList(message); break;
    case kFactoryDefaults: {
      uint32_t options = 0;
      message.getU32(options);  // 0 when the message ends first
      store_->factoryDefaults(options);
      break;
    }
    case kSetTime: {
      uint64_t time = 0;
      if (message.getU64(time)) store_->setUserTime(time);
      break;
    }
    case kSettingsDump: {
      QNTastr file;
      if (message.getAstr(file))
        store_->settingsDump(std::string(file.text(), static_cast<size_t>(file.length())));
      break;
    }
    case kConfigTransfer: store_->configTransfer(message); break;
    default: break;
  }
}
