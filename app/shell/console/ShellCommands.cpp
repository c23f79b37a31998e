/*
 * Ties the words typed at the console to the functions that carry them out. Building a record with
 * shellCommands as its first argument enters it in that list, and the functions are reached
 * through the records instead of being called by name here. Handlers share one shape: they get the
 * shell to print on and the split command line, and return a number. Below, 0 means done, 2 that
 * the parameters do not fit, and -1 ends the console. Static objects of other files may be built
 * earlier, so their constructors must not count on a filled list.
 */
#include "app/shell/console/ShellCommands.h"

#include "QNFTlib/command/QNTcmd.h"
#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "app/shell/console/ShellDeviceCommands.h"
#include "app/shell/console/ShellQueryCommands.h"
#include "app/shell/console/ShellSendCommands.h"
#include "app/shell/console/ShellSettingsCommands.h"
#include "app/shell/console/ShellState.h"

// The list is built before the records that append themselves to it.
QNTlist2<QNTcmd*> shellCommands;

namespace {
// Third value of each record, with all 32 bits set; after it come a 0, the word to type and its
// help texts. To add a command, put its record where lookup should meet it and raise
// ShellCommands::kCount by one, as the static_assert under the table stops the build when the two
// differ. Records may share a handler: "exit", "quit" and "end" lead to ShellCommands::exit,
// "help" and "?" to ShellCommands::help. Word and function name may also differ: "register" leads
// to registerName, because register is a C++ keyword and cannot name a function.
constexpr uint32_t kAll = 0xFFFFFFFF;  // every group

// The records in the order in which lookup finds them.
// clang-format off
QNTcmd records[] = {
    {shellCommands, ShellCommands::test, kAll, 0, "test", "x", "Misc test.", nullptr},
    {shellCommands, ShellDevice::bindport, kAll, 0, "bindport", nullptr, "Try to bind to usual ports and print results.", nullptr},
    {shellCommands, ShellDevice::eeprom, kAll, 0, "eeprom", nullptr, "Dump the contents of the USB-eth-chip EEPROM.", nullptr},
    {shellCommands, ShellQuery::logbuf, kAll, 0, "logbuf", nullptr, "Dump first bytes of packet log buffer.", nullptr},
    {shellCommands, ShellSend::led, kAll, 0, "led", "<8-bit-value>", "Specify the LED blinking pattern, 0=all off, 0xFF=all on.", nullptr},
    {shellCommands, ShellSend::reboot, kAll, 0, "reboot", "['prim'|'sec']", "With no parameter specified reboot. With 'prim' or 'sec' specified change the bank but do NOT reboot.", nullptr},
    {shellCommands, ShellDevice::wanmac, kAll, 0, "wanmac", "[mac address]", "Set the WAN interface MAC address. It should start out with 00:50:C2.", nullptr},
    {shellCommands, ShellSend::sipenable, kAll, 0, "sipenable", "[all|none|[+|-]mode] [...]", "Instruct SIP to enable/disable all codecs or a specific codec. The will reinitialize the SIP registration. For existing modes see sip (eg G771a, G722, etc)", nullptr},
    {shellCommands, ShellSend::fileplay, kAll, 0, "fileplay", "[filename]", "Tell the 'codec' to play out the specified file in a forever loop. Specify no filename to stop playout.", nullptr},
    {shellCommands, ShellSettings::bufminmax, kAll, 0, "bufminmax", "<min-buffer> <max-buffer>", "Specify the decoder buffer limits in msec.", nullptr},
    {shellCommands, ShellSettings::droprate, kAll, 0, "droprate", "<int>", "Specify the decoder drop rate.", nullptr},
    {shellCommands, ShellSend::rs232, kAll, 0, "rs232", "dly <msec> | loc <string> | rem <string> | loop <0|1> | flood <0|1> | log <mask>", "Set the delay for RS232 buffering; send a string out on the local RS232 port; send a string to the remote RS232 port; turn loop mode off/on; send messages of various lengths every second.", nullptr},
    {shellCommands, ShellSend::sipreg, kAll, 0, "sipreg", "[bitmask]", "Re-register the SIP stack, optionally with a bitmask of allowed modes.", nullptr},
    {shellCommands, ShellSend::makedefs, kAll, 0, "makedefs", nullptr, "Revert to defaults but do not reboot and do not touch IP settings.", nullptr},
    {shellCommands, ShellSettings::tl, kAll, 0, "tl", "<name> <srcID> <dstID>", "Configure Tessline", nullptr},
    {shellCommands, ShellSend::simusb, kAll, 0, "simusb", "<0..3>", "Simulate USB device event.", nullptr},
    {shellCommands, ShellSend::aec, kAll, 0, "aec", "<echo attenuation 0..-60> <noise attenuation 0..-15>", "Specify AEC echo cancellation parameters.", nullptr},
    {shellCommands, ShellQuery::drd, kAll, 0, "drd", "[<DSP-address>]", "Read contents of mixer-DSP memory.", nullptr},
    {shellCommands, ShellSettings::sipsrv, kAll, 0, "sipsrv", "<<server user passwd>|'-'>", "Set a new SIP server hostname or IP address and user specs. A dash will clear all settings.", nullptr},
    {shellCommands, ShellSend::buddyadd, kAll, 0, "buddyadd", "<buddy-name> [screen-name]", "Add a RVCP/RTP/SIP buddy.", nullptr},
    {shellCommands, ShellSettings::renewer, kAll, 0, "renewer", "<reboot|noreboot|config|noconfig|program|noprogram|none>", "Specify operation modes for system software update. Default is: reboot, program, and config (which restores the config files).", nullptr},
    {shellCommands, ShellSend::popup, kAll, 0, "popup", "<message>", "Display message in frontpanel popup-window. '$' is replaced by line breaks.", nullptr},
    {shellCommands, ShellSend::play, kAll, 0, "play", "<melody-string>", "Let 'hardware' play a melody thru the motherboard speaker.", nullptr},
    {shellCommands, ShellSend::logmsg, kAll, 0, "logmsg", "<message>", "Send a mesage to the system log.", nullptr},
    {shellCommands, ShellSettings::autoans, kAll, 0, "autoans", "<on|off>", "Turn on/off shell's autoanswer feature.", nullptr},
    {shellCommands, ShellQuery::ver, kAll, 0, "ver", nullptr, "Display version info.", nullptr},
    {shellCommands, ShellQuery::makeupd, kAll, 0, "makeupd", "<filename>", "Create application software update package with the specified filename. The must include a suitable path! The extension '.tgz' will be appended to the filename.", nullptr},
    {shellCommands, ShellSettings::eth, kAll, 0, "eth", "[<0|1> <IPaddr> <netmask> <gateway> <DNS server>] -or- [<0|1> <'dhcp'|'nodhcp'>] -or- [<0|1> <'restart'>]", "Display ethernet port configurations or configure eth0 or eth1 with IP-address, netmask, gateway and DNS or configure port to use or not use DHCP.", nullptr},
    {shellCommands, ShellSettings::ntp, kAll, 0, "ntp", "[<hostname>]", "Query or set a NTP hostname for time retrieval.", nullptr},
    {shellCommands, ShellSettings::routing, kAll, 0, "routing", "0/1", "Setup router mode", nullptr},
    {shellCommands, ShellQuery::login, kAll, 0, "login", "<password>", "Log into BriselIP core. Required only when connecting from another machine.", nullptr},
    {shellCommands, ShellSettings::passwd, kAll, 0, "passwd", "<password>", "Change remote login password.", nullptr},
    {shellCommands, ShellSettings::cloop, kAll, 0, "cloop", "<on|off>", "Loop audio through codec input -> output.", nullptr},
    {shellCommands, ShellSend::clip, kAll, 0, "clip", nullptr, "Send an input clipping indication to UI.", nullptr},
    {shellCommands, ShellSend::cclog, kAll, 0, "cclog", "filename", "Write log to file", nullptr},
    {shellCommands, ShellSend::drop, kAll, 0, "drop", "percent <max-frames-to-drop>", "drop frames; supply drop-rate in percent and optional the maximum number of frames to drop.", nullptr},
    {shellCommands, ShellSend::boost, kAll, 0, "boost", "type <0: no boost, 1 mtu size packets, 2 two packets per frame>", "Increase bitrate in bad connection", nullptr},
    {shellCommands, ShellSend::delname, kAll, 0, "delname", "delname <name> <groupname>", "delete a client on the server; for debug purpose only.", nullptr},
    {shellCommands, ShellSend::decset, kAll, 0, "decset", "<codec-type> <payload-type> <channels>", "Preset the decoder with codec type, payload type, channels", nullptr},
    {shellCommands, ShellSend::connect, kAll, 0, "connect", "<hostname|IP> <port>", "Connect to remote side per ipd_tel_connDirect.", nullptr},
    {shellCommands, ShellSend::pldt, kAll, 0, "pldt", "<payload-type>", "Set the payload type in the rtp header.", nullptr},
    {shellCommands, ShellSettings::port, kAll, 0, "port", "<port>", "Set the port for local connections.", nullptr},
    {shellCommands, ShellSend::call, kAll, 0, "call", "<name> <grp>", "Call remote side by name using ipd_tel_connName message.", nullptr},
    {shellCommands, ShellSend::c, kAll, 0, "c", "<rvcp/rvcpd/rtp/sip-name>", "Call remote side by name thru Core.", nullptr},
    {shellCommands, ShellSend::d, kAll, 0, "d", nullptr, "Disconnect all calls thru Core.", nullptr},
    {shellCommands, ShellSend::disc, kAll, 0, "disc", nullptr, "Tell 'codec' to stop sending encoded RTP packets.", nullptr},
    {shellCommands, ShellSend::sympush, kAll, 0, "sympush", nullptr, "Setup symmetric push: add 0=recv on pushPort, 1=reply if recvd on pushPort+1 with G722, 2=reply on pP+2 with default codec, 3 reply on pP+3 with user codec.", nullptr},
    {shellCommands, ShellSend::at, kAll, 0, "at", nullptr, "Accept request from outside send to 'telephony'", nullptr},
    {shellCommands, ShellSend::getcli, kAll, 0, "getcli", nullptr, "Get all connected clients from 'telephony': getcli <name>", nullptr},
    {shellCommands, ShellSend::registerName, kAll, 0, "register", nullptr, "Registering to server via 'telephony': register name [group grouppasswd] status public-status (0=hidden, 1=public, 2=private;groups only)", nullptr},
    {shellCommands, ShellSend::registerSteal, kAll, 0, "register2", nullptr, "Registering to server via 'telephony' steal name if it exists: register2 name [group grouppasswd] status public-status(0=hidden, 1=public, 2=private;groups only)", nullptr},
    {shellCommands, ShellSend::getreg, kAll, 0, "getreg", nullptr, "Get register information from 'telephony'", nullptr},
    {shellCommands, ShellSend::regdef, kAll, 0, "regdef", nullptr, "Registering to and setting up server: register name [group grouppasswd] status public-status(0=hidden, 1=public, 2=private;groups only)", nullptr},
    {shellCommands, ShellSend::buddy, kAll, 0, "buddy", nullptr, "Setup a buddy listfor 'telephony': buddy name name name ...(Supply as many device names as you like)", nullptr},
    {shellCommands, ShellSend::bgrp, kAll, 0, "bgrp", nullptr, "Borwse the devices of a group: brwsgrp wildcard name pwd. Take *-wildcard to get all devices", nullptr},
    {shellCommands, ShellSend::codec, kAll, 0, "codec", nullptr, "Select a codec type': (0=HELDAAC, 1=HEAAC-V2, 2=HE-AAC, 3=LD-AAC, 4=AAC, 5=OLD-AAC, 6=G722, 7=G711U, 8=G711U, 9=PCM16, 10=PCM20, 11=PCM24, 12=Layer2, 13=SILK/FLAC) channels samplerate bitrate (pldt decoder-type decoder-pldt decoder-port decoder-chan)", nullptr},
    {shellCommands, ShellSend::server, kAll, 0, "server", nullptr, "Set a new Server: <name> <port>", nullptr},
    {shellCommands, ShellSend::audio, kAll, 0, "audio", nullptr, "Use another audio device: <device-name (e.g. plughw:1,0)> <channels> <samplerate> <id (id=0 encoder; 1 decoder; 2 both)>", nullptr},
    {shellCommands, ShellSend::chplay, kAll, 0, "chplay", nullptr, "Change to another playout audio device: <device-name (e.g. plug:multtl)> <channels> <samplerate> <number of devices>", nullptr},
    {shellCommands, ShellSettings::aessr, kAll, 0, "aessr", nullptr, "Change AES samplerate 0: 48kHz, 1: 44.1kHz, 2: 32kHz, 3: linked mode", nullptr},
    {shellCommands, ShellSettings::streamifc, kAll, 0, "streamifc", nullptr, "Change streaming interface to: 0: eth0, 1: eth1, 2: wlan0, 3: ppp0", nullptr},
    {shellCommands, ShellSend::setstat, kAll, 0, "setstat", nullptr, "Set status at server via 'telephony': setstat status (=1,2,3,4)", nullptr},
    {shellCommands, ShellSend::grplst, kAll, 0, "grplst", nullptr, "Get the group list via 'telephony'", nullptr},
    {shellCommands, ShellSend::reggrp, kAll, 0, "reggrp", nullptr, "Register a new group 'telephony': supply name of the group, a passwd, and an administrator passwd", nullptr},
    {shellCommands, ShellSend::grppwd, kAll, 0, "grppwd", nullptr, "Change a group passwd: supply name of the group, a new passwd, an new administrator passwd, the old admin passwd, ", nullptr},
    {shellCommands, ShellSend::grpnm, kAll, 0, "grpnm", nullptr, "Change a group name: supply name of the group, a new name, an administrator passwd", nullptr},
    {shellCommands, ShellSend::br, kAll, 0, "br", "<maxbitrate> <minbitrate>", "Change the encoder bitrate.", nullptr},
    {shellCommands, ShellSend::kill, kAll, 0, "kill", "[dds]", "Shut down all app processes.", nullptr},
    {shellCommands, ShellQuery::ps, kAll, 0, "ps", nullptr, "Display list of connected clients.", nullptr},
    {shellCommands, ShellCommands::exit, kAll, 0, "exit", nullptr, "End the console.", nullptr},
    {shellCommands, ShellCommands::exit, kAll, 0, "quit", nullptr, "End the console.", nullptr},
    {shellCommands, ShellCommands::exit, kAll, 0, "end", nullptr, "End the console.", nullptr},
    {shellCommands, ShellCommands::help, kAll, 0, "help", nullptr, "Print list of available commands.", nullptr},
    {shellCommands, ShellCommands::help, kAll, 0, "?", nullptr, "Print list of available commands.", nullptr},
    {shellCommands, ShellQuery::r, kAll, 0, "r", nullptr, "Display hardware registers.", nullptr},
    {shellCommands, ShellSend::pic, kAll, 0, "pic", "<path/filename>", "Store the current contents of the LCD display as a PNG file. The filename must have the .png extension.", nullptr},
    {shellCommands, ShellQuery::aes, kAll, 0, "aes", "['reset' | <'rx'|'tx'> <reg0..31> <val0..255>]", nullptr, "AES/EBU chips: Dumps registers if no parameter specified. Resets both chips with 'reset'. Writes a byte value to a register of the transmitter (tx) or receiver (rx)."},
    {shellCommands, ShellQuery::mr, kAll, 0, "mr", "[<addr>]", "Rea a sequence of bytes from the ISA bus memory or continue reading. The address is treated as an offset to the ISA bus base address (which is usually 0xD0000).", nullptr},
    {shellCommands, ShellSend::mw, kAll, 0, "mw", "<addr> <value>", "Write a byte-value to ISA bus memory. The address is treated as an offset to the ISA bus base address (which is usually 0xD0000).", nullptr},
    {shellCommands, ShellSend::ancsend, kAll, 0, "ancsend", nullptr, "Send ancillary data to the far end thru the codec.", nullptr},
    {shellCommands, ShellSend::ppsend, kAll, 0, "ppsend", nullptr, "Send a fake value to the far end thru the codec.", nullptr},
    {shellCommands, ShellQuery::ppcheck, kAll, 0, "ppcheck", nullptr, "Check parallel port, requires loopback-connector.", nullptr},
    {shellCommands, ShellSend::ppin, kAll, 0, "ppin", "[0..255]", "Set parallel port input to specified value or revert to normal operation.", nullptr},
    {shellCommands, ShellCommands::verbose, kAll, 0, "verbose", "<on/off>", "Let shell report on various messages", nullptr},
};
// clang-format on
static_assert(sizeof records / sizeof records[0] == ShellCommands::kCount);
}  // namespace

namespace ShellCommands {
// Reports success without looking at its parameters, so "test" gives 0 with or without a word
// after it. Both parameters must stay in the signature, since the record takes a function of this
// shape; their names are commented out because the body does not use them.
int test(QNTcommand& /*shell*/, QNTcmdArgs& /*args*/) { return 0; }

// Reached by three words of the table and blind to parameters: "exit now" ends the console just as
// "exit" does.
int exit(QNTcommand& shell, QNTcmdArgs& /*args*/) {
  // Printed here, before the return, because the console ends on the handler's result and this is
  // the handler's last chance to write.
  shell.printLine("Bye!");
  // The result alone sets this apart from a finished command, which returns 0; the function itself
  // closes nothing.
  return -1;
}

// Leaves the listing to the shell: the whole command line goes on together with kKeyHelp, and the
// shell's result comes back unchanged. It serves both "help" and "?", so it must not depend on
// which of the two was typed.
int help(QNTcommand& shell, QNTcmdArgs& args) { return shell.help(args, QNTcommand::kKeyHelp); }

// Sets shellVerbose from one on/off word. Both checks come before the assignment, so a refused
// line leaves the flag as it was and prints nothing here. The flag is not defined in this file; it
// outlives the call and holds until the next accepted "verbose".
int verbose(QNTcommand& shell, QNTcmdArgs& args) {
  // The command's own word is argument 0, so "verbose on" has a count of 2 with the parameter at
  // index 1. The test keeps argCStr(1) from being asked for a word that was not typed. Plain
  // "verbose" has a count of 1 and returns 2, so the state cannot be shown without setting it.
  if (args.count() != 2) return 2;
  // Gives the word's place in the list, not an on/off value; a negative result means that the word
  // is not in it.
  const int value = onOffWords().find(args.argCStr(1), false);
  // Must stay ahead of the remainder test: in C++ -1 % 2 is -1, which is not 0, so an unknown word
  // would otherwise switch the flag on.
  if (value < 0) return 2;
  // Off words stand at even places of the list and on words at odd ones: place 0 gives 0 % 2 = 0
  // and clears the flag, place 3 gives 3 % 2 = 1 and sets it. A change to the word list must keep
  // this alternation, or on and off change places here.
  shellVerbose = value % 2 != 0;
  // Echoes the state now in force as a digit, whichever on or off word was typed: after "verbose
  // off" the line reads "verbose: 0".
  shell << "verbose: " << (shellVerbose ? "1" : "0") << QNmNl;
  return 0;
}
}  // namespace ShellCommands
