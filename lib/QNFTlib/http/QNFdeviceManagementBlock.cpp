/*
 * Builds the device-description text by appending parts in a fixed order to one string. Identity
 * and icon are required, while the other parts appear only when their pointers are given. An empty
 * but non-null text therefore still produces its element.
 */
#include "QNFTlib/http/QNFdeviceManagementBlock.h"

#include <string>

namespace {

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

void appendBanks(std::string& block, const char* const* bankTexts, int selectedBank) {
  block += "<!--";
  // The null entry ends the list, so the array must have one. With selectedBank 1, the second
  // entry gets "value=1 CHECKED>Bank 1"; an index outside the list marks none.
  for (int i = 0; bankTexts[i] != nullptr; ++i) {
    const std::string index = std::to_string(i);
    block += "<TD><INPUT type=RADIO name=FIRMWARE_BANK value=" + index;
    if (i == selectedBank) block += " CHECKED";
    block += ">Bank " + index + "</TD>\r\n<TD>" + bankTexts[i] + "</TD>\r\n";
  }
  block += "-->\r\n";
}

}  // namespace

QNTastr QNFdeviceManagementBlock(const char* id, const char* icon, const char* firmwareManager,
                                 const char* fileNamePattern, const char* updateSourceUrl,
                                 const char* const* bankTexts, const char* configurationManager,
                                 int selectedBank, const char* hostName) {
  if (isEmpty(id) || isEmpty(icon)) return QNTastr();
  // Drops one leading slash: "/img/a.gif" becomes "img/a.gif".
  if (*icon == '/') ++icon;
  std::string block = std::string("<!--KTQ>\r\n<quellinDeviceManagementPattern id=\"") + id +
                      "\">\r\n<icon>" + icon + "</icon>\r\n<systemPageURL></systemPageURL>\r\n";
  if (configurationManager != nullptr)
    block += std::string("<ktqConfigurationManager>KTQ1.0:default?") + configurationManager +
             "</ktqConfigurationManager>\r\n";
  if (firmwareManager != nullptr)
    block += std::string("<ktqFirmwareManager>KTQ1.0:default?") + firmwareManager +
             "</ktqFirmwareManager>\r\n";
  // Pattern and source URL go out together or not at all.
  if (fileNamePattern != nullptr && updateSourceUrl != nullptr)
    block += std::string("<firmwareUpdatePackage>\r\n<fileNamePattern>") + fileNamePattern +
             "</fileNamePattern>\r\n<updateSourceURL>" + updateSourceUrl +
             "</updateSourceURL>\r\n</firmwareUpdatePackage>\r\n";
  block += "</quellinDeviceManagementPattern>\r\n<!KTQ-->\r\n";
  if (hostName != nullptr)
    block += std::string("<!--Host name:</TD>..<INPUTvalue='") + hostName + "'-->\r\n";
  // The bank index is used only here, so it has no effect without bank texts.
  if (bankTexts != nullptr) appendBanks(block, bankTexts, selectedBank);
  return QNTastr(block.c_str());
}
