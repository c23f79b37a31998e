/*
 * Selects the interface variant from the type and version bytes read at a port base, and manages
 * the link that goes with it. Construction installs fakes, probe replaces the interface, and
 * createFplink then has to be called to get the link of that new interface. Some variants are
 * themselves the link, so ownership is decided each time a link is adopted.
 */
#include "QNFTlib/drivers/CHmainCPLD.h"

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/drivers/Myfplink_fake.h"
#include "QNFTlib/drivers/MymainCPLD_0x01_0x06.h"
#include "QNFTlib/drivers/MymainCPLD_0x01_0x08.h"
#include "QNFTlib/drivers/MymainCPLD_0x01_0x09.h"
#include "QNFTlib/drivers/MymainCPLD_0x02_0x01.h"
#include "QNFTlib/drivers/MymainCPLD_fake.h"
#include "platform/portio/PortIO.h"

CHmainCPLD::CHmainCPLD() : cpld_(std::make_unique<MymainCPLD_fake>()) {
  adoptLink(new Myfplink_fake);
}

CHmainCPLD::~CHmainCPLD() { releaseHardware(); }

void CHmainCPLD::releaseHardware() {
  // A link that is the CPLD object goes with it.
  link_ = nullptr;
  // An own link is deleted before the interface that created it.
  ownLink_.reset();
  cpld_.reset();
}

bool CHmainCPLD::enableIoAccess() { return platform::portIO().enable() == 0; }

void CHmainCPLD::adoptLink(CHfplinkR7* link) {
  // The two pointers may address different bases of one object. The cast to void* gives the start
  // of the complete object, so they compare equal when the link is the CPLD. Owning it here as
  // well would delete it twice.
  const bool isCpld = cpld_ && dynamic_cast<void*>(link) == dynamic_cast<void*>(cpld_.get());
  if (isCpld) {
    ownLink_.reset();
  } else {
    ownLink_.reset(link);
  }
  link_ = link;
}

CHfplinkR7* CHmainCPLD::createFplink() {
  link_ = nullptr;
  ownLink_.reset();
  // After releaseHardware there is no interface, so a fake one creates the link.
  if (!cpld_) cpld_ = std::make_unique<MymainCPLD_fake>();
  adoptLink(cpld_->createFplink());
  return link_;
}

std::unique_ptr<CHCPLDinterface_r7> CHmainCPLD::variantFor(uint8_t type, uint8_t version,
                                                           uint16_t port) {
  if (type == 1 && (version == 9 || version == 10 || version == 16)) {
    return std::make_unique<MymainCPLD_0x01_0x09>(port);
  }
  if (type == 1 && version == 8) return std::make_unique<MymainCPLD_0x01_0x08>(port);
  if (type == 1 && (version == 6 || version == 7))
    return std::make_unique<MymainCPLD_0x01_0x06>(port);
  if (type == 2 && (version == 1 || version == 2))
    return std::make_unique<MymainCPLD_0x02_0x01>(port);
  return nullptr;
}

bool CHmainCPLD::probeAt(uint16_t base) {
  platform::PortIO& io = platform::portIO();
  const uint8_t t = io.in8(base);
  const uint8_t v = io.in8(static_cast<uint16_t>(base + 1));
  // These fields are set even when no variant matches, so after a failed search they describe the
  // secondary base.
  port = base;
  type = t;
  version = v;
  cpld_ = variantFor(t, v, base);
  return cpld_ != nullptr;
}

int CHmainCPLD::probe() {
  if (!enableIoAccess()) return kCpldNoIoAccess;
  // The link must not outlive the CPLD object it may be part of.
  if (!ownLink_) adoptLink(new Myfplink_fake);
  cpld_.reset();
  // The secondary base is read only when the primary one yields no variant.
  if (probeAt(kPrimaryBase) || probeAt(kSecondaryBase)) return 0;
  cpld_ = std::make_unique<MymainCPLD_fake>();
  return 0;
}
