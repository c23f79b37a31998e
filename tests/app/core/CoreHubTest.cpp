// The built core on a fresh unit, spoken to by real core-link clients.
#include <string>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::drainGreeting;
using qntest::messageWithCode;
using qntest::nextMessage;
using qntest::quiet;
using qntest::RemoteShell;
using qntest::send;
using qntest::setStreamingInterface;
using qntest::u32;

using qntest::kHardware;
using qntest::kHTML;
using qntest::kShell;
using qntest::kStorage;
using qntest::kTelephony;
using qntest::kUI;

// A client type belongs to the first client that takes it and stays taken after that client
// disconnects, so a restarted UI cannot come back to the same hub. Shells are the exception: three
// of them hold their type side by side. Types 11, 12 and 200 are refused although nobody holds
// them.
TEST(CoreHub, AdmitsOneClientPerTypeForTheHubsLifeAndAnyNumberOfShells) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto ui = unit.attach(kUI);
  QNTudpClient secondUi;
  EXPECT_EQ(QNNcorelinkError::kRefused, unit.tryAttach(secondUi, kUI));
  // The second refusal has to come after this disconnect: it shows that leaving does not free the
  // type, while the first refusal only shows that a held type is not shared.
  ui->disconnect();
  QNTudpClient laterUi;
  EXPECT_EQ(QNNcorelinkError::kRefused, unit.tryAttach(laterUi, kUI));
  for (int type : {11, 12, 200}) {
    QNTudpClient other;
    EXPECT_EQ(QNNcorelinkError::kRefused, unit.tryAttach(other, type)) << type;
  }
  auto shell1 = unit.attach(kShell);
  auto shell2 = unit.attach(kShell);
  auto shell3 = unit.attach(kShell);
  EXPECT_TRUE(shell3->isConnected());
  EXPECT_TRUE(unit.log().waitFor("Type 5, Shell connected from 127.0.0.1:"));
  EXPECT_TRUE(unit.log().waitFor("'No client' rejected"));
  EXPECT_TRUE(unit.log().waitFor("UI disconnected"));
}

// Message 12 carries a bit mask in which bit n stands for client type n. A newcomer gets the whole
// mask, while clients already attached get just the newcomer's bit.
TEST(CoreHub, GreetsANewClientWithPresenceStatusAndPhonebook) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto hardware = unit.attach(kHardware);
  EXPECT_EQ(u32(12) + u32(0x3), messageWithCode(*hardware, 12));
  // Without emptying the queue here, the next message read from hardware could be a leftover of
  // its own greeting instead of the news about the UI.
  drainGreeting(*hardware);
  auto ui = unit.attach(kUI);
  EXPECT_EQ(u32(12) + u32(1u << kUI), nextMessage(*hardware));
  // The mask is 0xB: bit 0, which is set with no client of these tests behind it, hardware's bit 1
  // (0x2) and the UI's own bit 3 (0x8).
  EXPECT_EQ(u32(12) + u32(0x1 | 0x2 | 0x8), nextMessage(*ui));
  // On a fresh unit the phonebook has no entries, so message 25 is its bare code.
  EXPECT_EQ(u32(25), nextMessage(*ui));
  const std::string status = nextMessage(*ui);
  EXPECT_EQ(u32(39) + u32(12) + u32(0) + u32(12) + std::string(1, '\0'), status);
  EXPECT_TRUE(unit.log().waitFor("Buddy list sent to newly attached client ID 3"));
}

// The destination picks the route: a positive number is a client type, a negative one a connection
// serial, and 0 the hub itself. Serials follow the order of attaching, here shell 1, telephony 2
// and html 3, so reordering the attach calls breaks the numbers below.
TEST(CoreHub, RelaysToATypeAndToAConnectionWithoutLookingAtTheCode) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto shell = unit.attach(kShell);
  auto telephony = unit.attach(kTelephony);
  auto html = unit.attach(kHTML);
  drainGreeting(*shell);
  drainGreeting(*telephony);
  drainGreeting(*html);

  // Code 999 would be dropped as unknown if it were sent to destination 0. Addressed to a type it
  // arrives byte for byte, with the sender's serial in the header.
  ASSERT_EQ(0, send(*shell, kTelephony, u32(999) + "abc"));
  EXPECT_EQ(u32(999) + "abc", nextMessage(*telephony));
  const QNTudpcommHeader relayed = QNTudpClient::headerOf(telephony->rxMsg());
  EXPECT_EQ(1, relayed.source);  // the shell's connection serial
  EXPECT_TRUE(quiet(*html));

  // To one connection: the html client has serial 3.
  ASSERT_EQ(0, send(*telephony, -3, u32(7) + "x"));
  EXPECT_EQ(u32(7) + "x", nextMessage(*html));
  EXPECT_EQ(2, QNTudpClient::headerOf(html->rxMsg()).source);

  // No client of the type: the message vanishes.
  ASSERT_EQ(0, send(*shell, kUI, u32(8)));
  EXPECT_TRUE(quiet(*telephony));
  EXPECT_TRUE(quiet(*html));
}

// Two ways of spreading a message sent to destination 0: codes 8, 24 and 178 go unchanged to the
// other clients but not back to the sender, whereas notice 40 also returns to the client that sent
// it.
TEST(CoreHub, ForwardsToOthersAndSendsNoticesToEveryone) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto telephony = unit.attach(kTelephony);
  auto ui = unit.attach(kUI);
  auto shell = unit.attach(kShell);
  drainGreeting(*telephony);
  drainGreeting(*ui);
  drainGreeting(*shell);

  for (uint32_t code : {8u, 24u, 178u}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(0, send(*telephony, 0, u32(code) + u32(42)));
    EXPECT_EQ(u32(code) + u32(42), nextMessage(*ui));
    EXPECT_EQ(u32(code) + u32(42), nextMessage(*shell));
    EXPECT_TRUE(quiet(*telephony));
  }

  // The explicit length 6 keeps the NUL in the payload; built from the bare literal, the string
  // would end after "Hello".
  ASSERT_EQ(0, send(*shell, 0, u32(40) + std::string("Hello\0", 6)));
  for (QNTudpClient* client : {telephony.get(), ui.get(), shell.get()}) {
    const std::string notice = nextMessage(*client);
    // The hub lengthens the notice: 4 bytes of code, 6 of text, then 4 and 8 more, 22 in all. The
    // comparison covers the first 14 bytes, and the last 8 are checked by the size alone.
    ASSERT_EQ(4u + 6 + 4 + 8, notice.size());
    EXPECT_EQ(u32(40) + std::string("Hello\0", 6) + u32(0), notice.substr(0, 14));
  }
}

// Sent to destination 0 by an attached shell, these codes produce a log line and reach nobody. 179
// lies just above 178, which the hub does forward.
TEST(CoreHub, UnknownCodesAreLoggedAndDropped) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto shell = unit.attach(kShell);
  auto ui = unit.attach(kUI);
  drainGreeting(*shell);
  drainGreeting(*ui);
  for (uint32_t code : {2u, 3u, 179u, 100000u}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(0, send(*shell, 0, u32(code)));
    EXPECT_TRUE(unit.log().waitFor("Core-3: Unknown message, ID " + std::to_string(code) +
                                   " from cleient type 5"));
    // The log line has already shown that the hub took up the message, so a short wait for silence
    // is enough.
    EXPECT_TRUE(quiet(*ui, 100));
  }
}

// Sends the password as storage does: message 15 followed by the encoded variable 0. The value
// must be set before encodeAll writes it into the message. A failed ASSERT leaves this helper
// alone, and the calling test carries on.
void setPassword(CoreUnit& unit, QNTudpClient& storage, const char* password) {
  QNTsvarManager manager;
  QNTsvarString passwd(0, "PASSWD");
  manager.add(&passwd, 0, "PASSWD");
  passwd.set(password);
  QNTudpClient::TxMsg& msg = storage.newMsg();
  msg.putU32(15);
  manager.encodeAll(msg);
  ASSERT_EQ(0, msg.send(0));
  (void)unit;
}

// Connecting needs no password, but until the login the hub answers a remote shell's requests with
// 3 and passes nothing on to it. Message 2 with the password is the login, answered with 0 for
// success and 1 for refusal.
TEST(CoreHub, RemoteShellMustLogInWithTheUnitPassword) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto storage = unit.attach(kStorage);
  setPassword(unit, *storage, "s3cret");
  auto local = unit.attach(kShell);  // answers once the set is stored
  drainGreeting(*local);
  ASSERT_EQ(0, send(*local, 0, u32(17)));
  ASSERT_EQ(15u, qntest::readU32(messageWithCode(*local, 15)));

  RemoteShell remote;
  ASSERT_TRUE(remote.connect());
  // Before its login the remote shell gets no greeting and none of the others' messages.
  ASSERT_EQ(0, send(*local, 0, u32(8) + u32(1)));
  ASSERT_EQ(0, send(*local, -3, u32(9) + u32(1)));  // the remote shell's connection
  EXPECT_TRUE(remote.silent(300));
  EXPECT_EQ(u32(3), remote.ask(u32(17)));
  EXPECT_EQ(u32(1), remote.ask(u32(2) + std::string("wrong\0", 6)));
  // A correct beginning is not enough: "s3cre" is the password without its last character.
  EXPECT_EQ(u32(1), remote.ask(u32(2) + std::string("s3cre\0", 6)));
  EXPECT_EQ(u32(0), remote.ask(u32(2) + std::string("s3cret\0", 7)));
  EXPECT_FALSE(remote.silent(1000));  // the greeting follows the login
  const std::string all = remote.ask(u32(17));
  // A find result of 0 means the reply starts with this text, so variable 0, the password, comes
  // first in the answer to message 17.
  EXPECT_EQ(0u, all.find(u32(15) + u32(0) + u32('s') + std::string("s3cret\0", 7)));
}

// Builds message 37: event, interface number and three texts. The 16 bytes are the texts with
// their NULs, 6 + 5 + 4, and the literal's own terminating NUL.
std::string interfaceEvent(uint32_t event, uint32_t interface) {
  return u32(37) + u32(event) + u32(interface) + std::string("Stick\0Vend\0Dev\0", 16);
}

// Event 2 on the streaming interface brings the UI the relayed event and two notices, the first of
// them empty. Event 0 brings the relay, one notice and message 45 with value 1. Event 7 is out of
// range and is logged.
TEST(CoreHub, NetworkStickEventsOfTheStreamingInterface) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto storage = unit.attach(kStorage);
  auto netkeeper = unit.attach(9);
  auto ui = unit.attach(kUI);
  // The update has to be sent before the queues are drained, or its traffic would be taken for an
  // answer to the first event.
  setStreamingInterface(*storage, 3);
  drainGreeting(*storage);
  drainGreeting(*netkeeper);
  drainGreeting(*ui);

  ASSERT_EQ(0, send(*netkeeper, 0, interfaceEvent(2, 3)));
  EXPECT_EQ(interfaceEvent(2, 3), nextMessage(*ui));
  const std::string empty = nextMessage(*ui);
  // The first 9 bytes are the code (4), an empty text (its NUL) and the value 203 (4).
  EXPECT_EQ(u32(40) + std::string(1, '\0') + u32(203), empty.substr(0, 9));
  const std::string kept = nextMessage(*ui);
  EXPECT_EQ(
      0u, kept.find(u32(40) + "UMTS device\nStick\ninstalled & usable\nNetwork link successfully"));
  EXPECT_TRUE(quiet(*ui));  // no {45}
  EXPECT_TRUE(unit.log().waitFor("Eth info: UMTS: installed & usable, streamIfc=UMTS"));

  ASSERT_EQ(0, send(*netkeeper, 0, interfaceEvent(0, 3)));
  EXPECT_EQ(interfaceEvent(0, 3), nextMessage(*ui));
  EXPECT_EQ(0u, nextMessage(*ui).find(u32(40) + "UMTS device\nStick\nremoved\nThis may be caused"));
  EXPECT_EQ(u32(45) + u32(1), nextMessage(*ui));
  // Storage's queue was not read during the earlier steps, so messageWithCode skips what piled up
  // there, up to its limit of ten messages.
  EXPECT_EQ(u32(45) + u32(1), messageWithCode(*storage, 45));

  ASSERT_EQ(0, send(*netkeeper, 0, interfaceEvent(7, 3)));
  EXPECT_TRUE(unit.log().waitFor("Eth info: ifc=3 or event=7 is OOR!"));
}

// Before storage's first set the streaming interface has its initial value 0 (Eth0).
TEST(CoreHub, InterfaceEventsBeforeStoragesFirstSet) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  // No storage is attached in this test, so nothing can replace the initial value.
  auto netkeeper = unit.attach(9);
  auto ui = unit.attach(kUI);
  drainGreeting(*netkeeper);
  drainGreeting(*ui);
  struct Case {
    uint32_t event;
    uint32_t interface;
    const char* logLine;
    bool unregistered;
  };
  // Message 45 needs both a removal and a match with the streaming interface: event 0 on interface
  // 0 qualifies, event 1 on interface 1 fails on both counts, and event 2 on interface 0 is no
  // removal. Unlike the UMTS events, none of these brings a notice.
  const Case cases[] = {
      {0, 0, "Eth info: Eth0: removed, streamIfc=Eth0", true},
      {1, 1, "Eth info: Usb0: inserted, streamIfc=Eth0", false},
      {2, 0, "Eth info: Eth0: installed & usable, streamIfc=Eth0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    ASSERT_EQ(0, send(*netkeeper, 0, interfaceEvent(c.event, c.interface)));
    EXPECT_EQ(interfaceEvent(c.event, c.interface), nextMessage(*ui));
    if (c.unregistered) {
      EXPECT_EQ(u32(45) + u32(1), nextMessage(*ui));
    }
    EXPECT_TRUE(quiet(*ui));
    EXPECT_TRUE(unit.log().waitFor(c.logLine));
  }
  EXPECT_FALSE(unit.log().contains("is OOR!"));
}

// Message 160 with a name becomes an update of variable 2 for the UI, followed by a notice for the
// user. The test fixes that order.
TEST(CoreHub, ANameAssignedByTheDirectoryServerBecomesAnUpdate) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto telephony = unit.attach(kTelephony);
  auto ui = unit.attach(kUI);
  drainGreeting(*telephony);
  drainGreeting(*ui);
  ASSERT_EQ(0, send(*telephony, 0, u32(160) + std::string("studio-2\0", 9)));
  EXPECT_EQ(u32(15) + u32(2) + u32('s') + std::string("studio-2\0", 9), nextMessage(*ui));
  EXPECT_EQ(
      0u, nextMessage(*ui).find(
              u32(40) + "Device name already taken!\nTAVIX server assigned a new name:\nstudio-2"));
  EXPECT_TRUE(unit.log().waitFor("TAVIX assigns new name: studio-2"));
}

// After five wrong guesses even the right password is refused. The reply is 1 in both cases, so
// only the log line shows that the lock was the reason.
TEST(CoreHub, RemoteLoginIsLockedAfterRepeatedFailures) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto storage = unit.attach(kStorage);
  setPassword(unit, *storage, "s3cret");
  RemoteShell remote;
  ASSERT_TRUE(remote.connect());
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(u32(1), remote.ask(u32(2) + std::string("guess\0", 6))) << i;
  EXPECT_EQ(u32(1), remote.ask(u32(2) + std::string("s3cret\0", 7)));
  EXPECT_TRUE(unit.log().waitFor("refused: address locked after failed logins"));
}

// A remote client's claimed type does not count before its login, so strangers cannot keep the
// unit's own storage out. Their number is limited to eight waiting connections.
TEST(CoreHub, RemoteClientsHoldNoTypeUntilTheyLogInAndFewMayWait) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto shell = unit.attach(kShell);  // the hub listens
  // Strangers connecting as storage, up to the limit of those waiting for their login.
  std::vector<std::unique_ptr<RemoteShell>> strangers;
  for (int i = 0; i < 8; ++i) {
    strangers.push_back(std::make_unique<RemoteShell>(0x7F000002, kStorage));
    EXPECT_TRUE(strangers.back()->connect()) << i;
  }
  // It asks for the shell type, which any number of clients may hold, so the refusal can only come
  // from the limit on waiting clients.
  RemoteShell oneTooMany(0x7F000002, kShell);
  EXPECT_FALSE(oneTooMany.connect());
  // The unit's own storage still gets its type, and what is sent to storage reaches it.
  auto storage = unit.attach(kStorage);
  // A password must be set here; otherwise the stranger's login below would be refused for the
  // empty password and not for the held type.
  setPassword(unit, *storage, "s3cret");
  drainGreeting(*storage);
  ASSERT_EQ(0, send(*shell, kStorage, u32(8) + u32(7)));
  EXPECT_EQ(u32(8) + u32(7), nextMessage(*storage));
  // A stranger's correct login cannot take a type that is held.
  EXPECT_EQ(u32(1), strangers[0]->ask(u32(2) + std::string("s3cret\0", 7)));
  EXPECT_TRUE(unit.log().waitFor(
      "Login of client type 4 from 127.0.0.2 refused: a client of the type is attached"));
}

// With an empty password nothing matches: neither an empty text nor a login without any text gets
// in, and message 17 is still answered with 3 as before a login.
TEST(CoreHub, RemoteLoginIsRefusedWhileThePasswordIsEmpty) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto storage = unit.attach(kStorage);
  setPassword(unit, *storage, "");
  RemoteShell remote;
  ASSERT_TRUE(remote.connect());
  EXPECT_EQ(u32(1), remote.ask(u32(2) + std::string("\0", 1)));
  EXPECT_EQ(u32(1), remote.ask(u32(2)));
  EXPECT_EQ(u32(3), remote.ask(u32(17)));
  EXPECT_TRUE(unit.log().waitFor("refused: no unit password set"));
}

// Two clients fall silent with different results: losing hardware is fatal and announces a reboot
// to the UI, while losing a shell is just logged.
TEST(CoreHub, ClientsThatStopAnsweringAreKilled) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto ui = unit.attach(kUI);
  RemoteShell hardware(0x7F000001, kHardware);
  ASSERT_TRUE(hardware.connect());
  RemoteShell shell(0x7F000001, kShell);
  ASSERT_TRUE(shell.connect());
  // The hub's pass runs every 5 s and gives up on a client 10 s after an unanswered
  // keep-alive; the ui answers its own while it waits.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  bool noticed = false;
  while (!noticed && std::chrono::steady_clock::now() < limit) {
    const std::string msg = nextMessage(*ui, 500);
    noticed = qntest::readU32(msg) == 40 &&
              msg.find("Internal error detected:\nHardware malfunction\nReboot in 30 seconds!!") !=
                  std::string::npos;
  }
  EXPECT_TRUE(noticed);
  EXPECT_TRUE(unit.log().waitFor("Core-1: Fatal: Client Hardware died!"));
  // The shell may be given up in a later pass than hardware, hence the longer wait.
  EXPECT_TRUE(unit.log().waitFor("Core-1: Client Shell died!", std::chrono::seconds(15)));
  EXPECT_TRUE(ui->isConnected());
}

TEST(CoreHub, ASecondCoreCannotListen) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  // A successful attach proves that the first core already listens; without it the second one
  // might get the port first.
  auto shell = unit.attach(kShell);
  const std::string out = unit.root().real("/var/log/second.out");
  qntest::Program second(qntest::programPath("core"), {"-log", "conso"}, out);
  const int status = second.wait(std::chrono::seconds(10));
  EXPECT_NE(0, status);
  EXPECT_NE(-1, status);
  const std::string text = qntest::commandOutput({"cat", out});
  EXPECT_NE(std::string::npos,
            text.find(" Core-4: Cannot listen at port 7999 - 'core' already running?\n"))
      << text;
  EXPECT_TRUE(unit.program().running());
}

// Broken datagrams and broken messages must neither stop the hub nor disturb the attached shell.
// The raw socket is needed because QNTudpClient writes its own headers.
TEST(CoreHub, MalformedDatagramsLeaveTheHubServing) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto shell = unit.attach(kShell);
  drainGreeting(*shell);
  QNTudpSocket raw;
  raw.openTo(QNTsockAddr::loopbackIPv4(7999));
  const std::string datagrams[] = {
      std::string("\x01", 1),
      std::string("\x00\x00\x00\x00\x00\x00\x00", 7),
      std::string("\x00\x00\x00\x00\x05\x00\xff\xff", 8),           // connect without type
      std::string("\x00\x00\x00\x00\x05\x00\xff\xff\x05\x00", 10),  // connect, 2-byte type
      std::string("\x00\x04\x01\x00\x05\x00\x00\x00\x11\x00\x00\x00",
                  12),  // data for another's slot
      std::string("\x07\x04\x01\x00\x05\x00\x00\x00\x11\x00\x00\x00", 12),  // data for a free slot
      std::string("\xff\x09\x00\x00\x05\x00\x00\x00", 8),                   // unknown packet type
      std::string(65000, '\x04'),
  };
  for (const std::string& d : datagrams) raw.sendDatagram(d.data(), static_cast<int>(d.size()));
  // Messages of the shell's own that lie about their contents.
  ASSERT_EQ(0, send(*shell, 0, "\x0f\x00"));                              // shorter than a code
  ASSERT_EQ(0, send(*shell, 0, u32(15) + u32(0) + u32('s') + "no end"));  // text without NUL
  // A valid request after the broken ones: the statistics must be the very next message, so
  // nothing sent before it drew a reply.
  ASSERT_EQ(0, send(*shell, 0, u32(4)));
  const std::string stats = nextMessage(*shell);
  EXPECT_NE(std::string::npos, stats.find("Shell      ")) << stats;
  EXPECT_NE(std::string::npos, stats.find(" messages\n")) << stats;
  auto ui = unit.attach(kUI);
  EXPECT_TRUE(ui->isConnected());
}

// The hub tells its clients first and exits afterwards: the shell sees kServerClosed while still
// attached, and the process ends with status 0 after the shell has disconnected.
TEST(CoreHub, ShutdownRequestEndsTheHubOnceItsClientsHaveGone) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto shell = unit.attach(kShell);
  drainGreeting(*shell);
  ASSERT_EQ(0, send(*shell, 0, u32(1)));
  int result = 0;
  // Results of 0 or more are passed over, and the first negative one ends the loop. Ten rounds
  // bound the wait if the hub never closes.
  for (int i = 0; i < 10 && result >= 0; ++i) result = shell->waitMsg(2'000'000);
  EXPECT_EQ(QNNcorelinkError::kServerClosed, result);
  shell->disconnect();
  EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
  EXPECT_TRUE(unit.log().waitFor("Server received shutdown request from client type 5"));
  EXPECT_TRUE(unit.log().waitFor("Server terminated."));
  EXPECT_TRUE(unit.log().waitFor("Exiting."));
}

}  // namespace

namespace {

// Each bad command line has its own exit status and message, and the program ends by itself
// without a unit around it.
TEST(CoreProgram, CommandLineFailuresEndBeforeTheHubStarts) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {{"-help"}, 255, "Parameters:\n"},
      {{"-log", "udp"}, 254, "Unknown logging mode 'udp'\n"},
      {{"-x"}, 253, "Unknown parameter '-x'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string out = root.real("/var/log/core.out");
    qntest::Program core(qntest::programPath("core"), c.args, out);
    EXPECT_EQ(c.status, core.wait(std::chrono::seconds(10)));
    // Searching backwards from position 0 can match at the start only, so the output must begin
    // with the expected text.
    EXPECT_EQ(0u, root.readFile("/var/log/core.out").rfind(c.output, 0));
  }
}

}  // namespace
