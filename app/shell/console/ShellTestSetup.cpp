/*
 * Returns texts fixed when the shell is built, so changing one means building again. ntpServer
 * gives the first server for index 0 and the second for any other index.
 */
#include "app/shell/console/ShellTestSetup.h"

namespace ShellTestSetup {
const char* dnsServer() { return QN_SHELL_TEST_DNS; }
const char* directoryHost() { return QN_SHELL_TEST_DIRECTORY; }
const char* publicDevices() { return QN_SHELL_TEST_PUBLIC_DEVICES; }
const char* groupDevices() { return QN_SHELL_TEST_GROUP_DEVICES; }
const char* groupName() { return QN_SHELL_TEST_GROUP; }
const char* groupPassword() { return QN_SHELL_TEST_GROUP_PASSWORD; }
const char* usbDevice() { return QN_SHELL_TEST_USB_DEVICE; }
const char* ntpServer(int i) { return i == 0 ? QN_SHELL_NTP_SERVER_1 : QN_SHELL_NTP_SERVER_2; }
}  // namespace ShellTestSetup
