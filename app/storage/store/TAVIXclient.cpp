#include "TAVIXclient.h"

#include "MyStore.h"
#include "app/common/MessageCodes.h"

bool TAVIXclient::onReceive(int64_t) {
  if (QNTudpcommMsg* message = receive()) handle(*message);
  return !serverClosed();
}

void TAVIXclient::handle(QNTudpcommMsg& message) {
  if (store_ == nullptr) return;
  uint32_t code = static_cast<uint32_t>(-1);
  message.getU32(code);
  switch (code) {
    case ipd_core_clientPresence: {
      uint32_t mask = 0;
      if (message.getU32(mask)) store_->clientPresence(mask);
      break;
    }
    case ipd_tel_registered: store_->setDefaultNtp(); break;
    case ipd_core_sysvarUpdate: store_->applyVariables(message); break;
    case ipd_tel_serverAvailable:
    case ipd_stor_registerRequest: store_->registerDevice(); break;
    case ipd_html_swVersions: store_->softwareVersions(message); break;
    case ipd_core_buddyList: store_->receiveBuddyList(message); break;
    case ipd_stor_factoryDefaults: {
      uint32_t options = 0;
      message.getU32(options);  // 0 when the message ends first
      store_->factoryDefaults(options);
      break;
    }
    case ipd_stor_setTime: {
      uint64_t time = 0;
      if (message.getU64(time)) store_->setUserTime(time);
      break;
    }
    case ipd_stor_settingsDump: {
      QNTastr file;
      if (message.getAstr(file))
        // The store logs a dump it could not write.
        (void)store_->settingsDump(std::string(file.text(), static_cast<size_t>(file.length())));
      break;
    }
    case ipd_stor_configTransfer: store_->configTransfer(message); break;
    default: break;
  }
}
