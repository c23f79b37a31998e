// The software page's side that the server holds: the check of an update archive against
// this hardware (the builds that cannot drive the unit's front panel, AES/EBU option or
// processor module), the start of programming an uploaded archive, and what the page
// keeps while the other bank is programmed. Not the archive reader (QNTvknSwUpdate) and
// not the page itself (softwarePage, Pages.h).
#pragma once

#include <memory>
#include <string>

#include "QNFTlib/update/QNTvknSwVersion.h"

class PageHost;
class QNThttpRhtml;
class QNTvknSwUpdateThread;
class R7postFile;

struct HardwareFlags {
  bool newOled = false;
  bool aesEbu = false;
  bool newCpu = false;
};

// The refusal text of the first row that holds for the archive ("The uploaded software "
// and its version first), empty when the archive suits the unit.
std::string hardwareRefusal(const QNTvknSwVersion& record, const HardwareFlags& unit);

// What the software page keeps between requests: the programming of the other bank while
// it runs and until the page has shown its result. The server owns one; the page reaches
// it through its host.
struct SoftwarePageState {
  SoftwarePageState();
  ~SoftwarePageState();
  std::unique_ptr<QNTvknSwUpdateThread> programmer;
};

// An update archive posted to "/update": checked, then a full image handed to the
// updater or a partition image programmed into the other bank in the background.
QNThttpRhtml* acceptUpdateUpload(PageHost& host, R7postFile& upload);
