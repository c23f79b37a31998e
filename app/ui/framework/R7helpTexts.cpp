/*
 * Serves the help texts from one constant table of id and text pairs. The first row, id 0, holds
 * the fall-back sentence, and a second row with id 0 and a null text closes the table, so new rows
 * belong between these two. R7helpPool() wraps the table in a string pool, R7helpCount() only
 * measures it, and R7popup::showHelp() looks ids up in the pool. The ids are plain numbers that
 * must match the help ids given to the controls, so renumbering a row here detaches its text from
 * its control. Neighbouring string literals join without a gap, so the space between two pieces
 * has to stand inside the quotes.
 */
#include "app/ui/framework/R7helpTexts.h"

namespace {

// The help table, by control id; 62 has no text and shows the text of id 0.
constexpr QNTstringPool::IdText kHelpTable[] = {
    {0, "Sorry, there is no help available for this item."},
    {32,
     "The call history lists the last 20 calls, newest first, with an arrow for the "
     "direction. Turn the knob to choose a call and press it to dial that peer again."},
    {33,
     "The status pages show the call, the codec, the level meters, the GPIO and the "
     "network interfaces. Turn the knob to step through the pages; ESC returns to the "
     "main menu."},
    {34,
     "The setup menu leads to the settings of the unit: network, audio, codec, "
     "directory server, contacts, software and system. Turn the knob to a button and "
     "press it to open that page."},
    {35,
     "The audio settings: input source, input sensitivity and gains, loopback and "
     "stereo or mono transmission.\nPress the knob on a setting to change it, and again "
     "to accept."},
    {36,
     "Press ESC to exit this help screen. Turn the rotary knob to the right of the "
     "display to scroll through this page.\nPress the '1' key to get context sensitive "
     "help about a menu item.\nMenu navigation: Turn the rotary knob to reach the desired "
     "button or menu item. Press the rotary knob to activate a button. This may take you "
     "to a submenu. Press the knob to edit a menu item. When done press the knob again to "
     "accept the changes or press the ESC button below the rotary knob to discard "
     "changes.\nThe frontpanel display contrast can be changed in the Setup > System "
     "page. Status information like audio level meters, connection and network status "
     "can be found in the Status pages. For network setup (IP numbers etc.) go to Setup > "
     "Network.\nTo dial a remote side directly press the CONN button. To add entries to "
     "the phonebook manually or by browsing the TAVIX-server go to 'Phonebook'."},
    {37,
     "The contacts page manages the phonebook: add a new contact, modify or delete the "
     "selected one, or browse the directory server to take contacts over from there."},
    {38,
     "The network setup covers the LAN and WAN interfaces, the WiFi and UMTS/EVDO "
     "sticks and the SIP registrar. After changing an interface press its button to "
     "restart it with the new settings."},
    {39,
     "The codec setup chooses the coding mode, the minimum and maximum bit rate and the "
     "decoder buffering, or one of the coding profiles that sets them all at once."},
    {40,
     "The directory server settings: the server's address, the unit's group and its "
     "password. From here the unit registers at the server, and a new group can be "
     "created there."},
    {41,
     "The software page shows the versions of the unit's software parts. It can restart "
     "the unit or reset all settings to the factory defaults."},
    {42,
     "The system page holds miscellaneous settings: autoanswer, display contrast and dim "
     "timeout, the frontpanel speaker, redial mode, the remote control password, the time "
     "server and time zone, and the default status page."},
    {43,
     "Browse the directory server: choose a group, then a device of that group, and "
     "press the knob to take it over into the phonebook."},
    {44,
     "Adds a new contact to the phonebook. Enter the address, the call type and the "
     "screen name, then save the entry."},
    {45,
     "Opens the selected contact for editing: change its address, call type, name "
     "or codec settings and save it again."},
    {46,
     "Removes the selected contact from the phonebook. The call history keeps its "
     "calls."},
    {47,
     "The group query button asks the directory server for the groups that match the "
     "search mask. Enter the mask (for example 'st*') and, for a protected group, its "
     "password in the fields before pressing the button."},
    {48,
     "The parallel port on the DB25 connector at the back carries 8 input and 8 output "
     "bits. Inputs can dial contacts or take other actions, outputs signal call and "
     "codec states. Pins 2 to 9 are the outputs, pins 10 to 13, 15 and 18 to 20 the "
     "inputs and pins 21 to 25 ground."},
    {49,
     "In router mode the unit routes between its LAN and WAN interfaces, so that a "
     "device on the LAN side reaches the network through the unit."},
    {50,
     "The WAN interface connects the unit to the outside network. Set DHCP on to take "
     "the address from the network, or enter IP address, netmask, gateway and DNS "
     "server."},
    {51,
     "The LAN interface connects the unit to the studio network. Set DHCP on to take the "
     "address from the network, or enter IP address, netmask, gateway and DNS server."},
    {52,
     "The SIP server (registrar) the unit registers at for SIP calls, with the user "
     "name, the password, the domain and the local SIP port. Press the button to "
     "register again with the new settings."},
    {53,
     "The TL stream numbers: the stream the unit transmits on the TL audio network and "
     "the stream it receives. Choose the receive stream from the streams present on the "
     "network."},
    {54,
     "The UMTS/EVDO stick connects the unit through the mobile network. Enter the "
     "country, the dial number, the PIN and the access name, user and password of the "
     "provider."},
    {55,
     "The WiFi stick connects the unit to a wireless network. Choose the network (ESSID) "
     "from the scan list or enter it, then the protection and the key."},
    {56,
     "The contact list in alphabetical order. Press a key on the keypad to jump to the "
     "names with that letter, turn the knob to choose one."},
    {57,
     "The bad packet threshold in percent: when more received packets than this are "
     "lost or late, the unit reports a bad connection."},
    {58,
     "The listen port for RTP push calls: a remote unit sending RTP to this port is "
     "answered automatically."},
    {59, "An RTP call received on the listen port + 1 is answered in G.722."},
    {60,
     "An RTP call received on the listen port + 2 is answered in the same format in "
     "which it arrives."},
    {61,
     "An RTP call received on the listen port + 3 is answered in the format chosen "
     "in the codec menu."},
    {63,
     "The setup wizard leads through the settings a new unit needs: network interfaces, "
     "directory server and coding. Each step asks one question; press the knob to go "
     "on."},
    {64,
     "Leaving the wizard now stores nothing that was not yet applied. The wizard comes "
     "back the next time Setup is chosen until it was completed once."},
    {65,
     "The TL audio network carries uncompressed audio between the units of a studio as "
     "multicast streams. Each stream has a number and a name."},
    {66,
     "This must be a system-wide unique number in the range 1-32767. 0 disables the "
     "output of a Tessline stream."},
    {67,
     "The second streaming interface carries the second stream of a dual-stream call, "
     "so that the call survives the loss of one network."},
    {68,
     "Automatic backfeed: the unit sends a return stream to the caller without being "
     "asked, for example to feed a program back to a reporter."},
    {69,
     "A coding profile sets coding mode, bit rates and buffering at once: from lowest "
     "delay with lower quality to high quality with a longer delay."},
    {70,
     "The coding modes the unit offers, from the low delay AAC variants over G.722 and "
     "G.711 to uncompressed PCM. The remote side must support the chosen mode."},
    {71,
     "The minimum and maximum bit rate in kbps. The codec adapts its rate between them "
     "to what the connection carries."},
    {72,
     "The minimum and maximum receive buffering in milliseconds. More buffering rides "
     "over network jitter, at the cost of delay."},
    {73,
     "The audio loopback mode sends the received audio back to the remote side, or the "
     "input audio to the local output, for testing."},
    {74,
     "The streaming interface selects which network interface the audio streams use: "
     "LAN, WAN, WiFi or UMTS/EVDO."},
    {75, "The local port on which the unit talks to the directory server."},
    {76,
     "The audio input source: the analog inputs, the microphone input or the "
     "AES/EBU digital input."},
    {77,
     "The sensitivity of the XLR inputs, from microphone to line level, and whether the "
     "microphone gets phantom power."},
    {78, "The gain of the microphone input in dB."},
    {79, "The gain of the line input in dB, set for the left and the right channel."},
    {80,
     "Whether the unit transmits in stereo or mono. Mono needs half the bit rate for "
     "the same quality."},
    {81,
     "Dial from the phonebook: turn the knob to a contact and press the knob to call it. "
     "Press the phonebook key again to close the list."},
    {82,
     "The name of this unit as other units and the directory server see it. Use letters, "
     "digits, '-', '.' and '_'."},
    {83,
     "The address of the contact, written as its call type needs it: the device name for "
     "the directory server, the SIP address or the IP address for RTP."},
    {84, "The group of the directory server to which this unit belongs."},
    {85, "The directory server group of the contact."},
    {86, "The call type of the contact: directory server, direct, SIP or RTP."},
    {87, "The name under which the contact is shown in the phonebook and during calls."},
    {88,
     "The password of the contact's group on the directory server, needed to reach "
     "units in a protected group."},
    {89,
     "Whether this unit is visible to others on the directory server. A hidden unit can "
     "still call out."},
    {90,
     "The parallel input bit that dials this contact at once (panic dial). Each bit can "
     "belong to one contact only."},
    {91,
     "The search mask for groups on the directory server; '*' stands for any text, "
     "so 'st*' finds every group starting with 'st'."},
    {92, "The password of a protected group, needed to browse its devices."},
    {93, "Choose one of the groups found on the directory server to list its devices."},
    {94,
     "The remote unit whose GPI outputs drive the lower 4 bits of the parallel "
     "input."},
    {95,
     "The remote unit whose GPI outputs drive the upper 4 bits of the parallel "
     "input."},
    {96,
     "The function of each parallel input bit: dial a contact, hang up, or pass the bit "
     "on to the remote side."},
    {97,
     "The function of each parallel output bit: call connected, incoming call, codec "
     "lock, or a bit from the remote side."},
    {98,
     "The time-to-live of multicast streams: how many routers a stream may pass. 1 keeps "
     "it in the local network."},
    {99, "The RTP payload type used for Layer-2 streams."},
    {100,
     "Saves the contact without a coding mode of its own: its calls use the codec "
     "settings of the unit."},
    {101,
     "Saves the contact with the current coding mode, bit rates and buffering, used "
     "whenever it is called."},
    {102, "The sample rate of the AES/EBU digital output."},
    {0, nullptr},
};

}  // namespace

// Callers share one pool for the life of the program and get it by const reference, so nobody has
// to free it and holding on to the reference is fine. A caller that wants the fall-back sentence
// for an unknown id passes the pool's defaultSubId to lookup(), as R7popup::showHelp() does; a row
// added to the table needs no further registration.
const QNTstringPool& R7helpPool() {
  // Being a static local, the pool is built on the first call and not at program start, so code
  // that runs during static initialisation in another source file can ask for it too. C++ runs
  // this initialisation once, even when first calls overlap. The table is a constant with static
  // storage, so it outlasts the pool that was filled from it.
  static const QNTstringPool pool(kHelpTable);
  return pool;
}

// The closing null row is subtracted, the fall-back row is not: the table has 72 rows, that is id
// 0, the 70 ids from 32 to 102 without 62, and the closing row, so the result is 71. It is worked
// out from the array size without building the pool. Without the closing row the count would be
// one too low.
int R7helpCount() { return static_cast<int>(sizeof kHelpTable / sizeof kHelpTable[0]) - 1; }
