// The directory server a unit registers at until its owner sets another: the host name
// in storage's default record and the one the front panel shows before the core reports
// the setting.
#pragma once

inline constexpr const char* kDefaultDirectoryServer = "directory.orvane.net";
