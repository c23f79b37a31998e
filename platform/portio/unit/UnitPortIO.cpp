/*
 * Issues real port instructions on x86; elsewhere enable reports -ENOSYS, reads give all ones and
 * writes vanish. On x86 enable has to succeed first, since a port instruction without the
 * privilege faults the process.
 */
#include "platform/portio/unit/UnitPortIO.h"

#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QN_HAVE_PORT_IO 1
#endif

namespace platform {

#ifdef QN_HAVE_PORT_IO
int UnitPortIO::enable() { return iopl(3) == 0 ? 0 : -errno; }
uint8_t UnitPortIO::in8(uint16_t port) { return inb(port); }
// outb takes the value first, then the port.
void UnitPortIO::out8(uint16_t port, uint8_t value) { outb(value, port); }
uint16_t UnitPortIO::in16(uint16_t port) { return inw(port); }
void UnitPortIO::out16(uint16_t port, uint16_t value) { outw(value, port); }
#else
int UnitPortIO::enable() { return -ENOSYS; }
uint8_t UnitPortIO::in8(uint16_t) { return 0xff; }
void UnitPortIO::out8(uint16_t, uint8_t) {}
uint16_t UnitPortIO::in16(uint16_t) { return 0xffff; }
void UnitPortIO::out16(uint16_t, uint16_t) {}
#endif

}  // namespace platform
