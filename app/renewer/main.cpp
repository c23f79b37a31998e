// The software updater: started by the hub with an update archive, the unit name and
// the mode, it installs the full flash image and restarts the unit. It opens no hub
// link; its steps go to standard output, the front panel and its status server.
#include "QNFTlib/print/QNTconsolePrint.h"
#include "renewer/update/RenewerCommandLine.h"

int main(int argc, char** argv) { return renewerMain(argc, argv, QNTstdPrint); }
