/*
 * Decodes one status record, checking the length once before the first read so that a short
 * message changes no field.
 */
#include "app/common/AESinfo.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"

bool AESinfo::read(AESinfo& record, QNTudpcommMsg& message) {
  if (message.remaining() < kWireSize) {
    message.skip(message.remaining());
    return false;
  }
  message.getU8(record.lock);
  message.getU8(record.profile);
  message.getU32(record.sampleRate);
  message.getU32(record.rateIndex);
  message.getU32(record.lockChanges);
  return true;
}
