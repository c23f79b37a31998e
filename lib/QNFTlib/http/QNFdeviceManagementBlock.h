// The block of text that the unit's web pages embed so that a network device-management
// tool reading a page recognises the device: identity, icon, managers, firmware package,
// host name and firmware banks, all inside HTML comments or elements a browser does not
// show. Not escaped: the texts are inserted as given.
#pragma once

#include "QNFTlib/strings/QNTastr.h"

// Empty for a null or empty id or icon. bankTexts ends with a null entry (null: no bank
// part); selectedBank is the index whose radio input is marked.
QNTastr QNFdeviceManagementBlock(const char* id, const char* icon, const char* firmwareManager,
                                 const char* fileNamePattern, const char* updateSourceUrl,
                                 const char* const* bankTexts, const char* configurationManager,
                                 int selectedBank, const char* hostName);
