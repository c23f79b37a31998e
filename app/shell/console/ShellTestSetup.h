// The fixed values of the shell's developer set-ups ("regdef", "simusb") and the two
// time servers that "ntp 1" and "ntp 2" choose: build settings of the shell
// (QN_SHELL_TEST_* and QN_SHELL_NTP_SERVERS in its CMakeLists.txt). Their defaults are
// neutral: a documentation address, hosts under a documentation domain and test
// device names.
#pragma once

namespace ShellTestSetup {
// The DNS server that "regdef" gives Ethernet port 0, a dotted quad.
const char* dnsServer();
// The directory server's host that "regdef" gives the audio engine.
const char* directoryHost();
// The devices of the two buddy groups of "regdef", names separated by commas.
const char* publicDevices();
const char* groupDevices();
// The second group and its password.
const char* groupName();
const char* groupPassword();
// The device that "simusb" reports.
const char* usbDevice();
// The time server of "ntp 1" (i 0) or "ntp 2" (i 1).
const char* ntpServer(int i);
}  // namespace ShellTestSetup
