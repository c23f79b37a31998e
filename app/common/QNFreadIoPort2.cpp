/*
 * Enables port access, then reads two neighbouring ports, clearing the record first so that a
 * refused access leaves no old bytes.
 */
#include "app/common/QNFreadIoPort2.h"

#include "platform/portio/PortIO.h"

int QNFreadIoPort2(QNTioPort2& record, uint16_t port) {
  record = QNTioPort2();
  platform::PortIO& io = platform::portIO();
  const int access = io.enable();
  if (access != 0) return access;
  record.first = io.in8(port);
  record.second = io.in8(static_cast<uint16_t>(port + 1));
  return 0;
}
