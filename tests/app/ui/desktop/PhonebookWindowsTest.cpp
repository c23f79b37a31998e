// The phonebook's windows on the desktop of this process, with the model's link on a
// stand-in of the core: the codec page's coupling on the real codec and profile tables,
// the contacts page and the buddy editor's save checks, manual dialling and the call
// history. What the model sends and the history file are read back by a python3 struct
// reader.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "app/common/Buddy.h"
#include "app/common/BuddyProtocol.h"
#include "app/common/CodecMode.h"
#include "app/common/CodingProfiles.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "app/ui/calls/R7connect.h"
#include "app/ui/calls/R7editBuddy.h"
#include "app/ui/calls/R7manualDial.h"
#include "app/ui/calls/R7setupContacts.h"
#include "app/ui/desktop/DesktopFixture.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/process/UIfrontpanel.h"
#include "app/ui/setup/R7audio.h"
#include "app/ui/setup/R7setupCodec.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

// "datagrams": each hex line a datagram, one line out each: "<code> <fields...>" for
// messages 15 (id=value items), 25 (one name/group/password/nick:words a buddy) and 39.
// "history": the records of history.conf, newest first, "<dir> <name>@<group>/<protocol>"
// after a line "version <n>".
constexpr const char* kReader = R"PY(
import struct, sys
def text(d, at):
    end = d.index(b'\0', at)
    return d[at:end].decode('latin-1'), end + 1
if sys.argv[1] == 'history':
    d = open(sys.argv[2], 'rb').read()
    print('version %d' % struct.unpack_from('<I', d, 0)[0])
    at = 4
    while at < len(d):
        name, at = text(d, at)
        group, at = text(d, at)
        protocol, direction = struct.unpack_from('<IB', d, at)
        at += 5
        print('%s %s@%s/%d' % ('>' if direction else '<', name, group, protocol))
    sys.exit(0)
for line in open(sys.argv[2]):
    d = bytes.fromhex(line.strip())
    code, = struct.unpack_from('<I', d, 8)
    at = 12
    out = [str(code)]
    if code == 15:
        while at < len(d):
            vid, letter, value = struct.unpack_from('<IIi', d, at)
            at += 12
            out.append('%d=%d' % (vid, value))
    elif code == 25:
        while at < len(d):
            fields = []
            for _ in range(4):
                t, at = text(d, at)
                fields.append(t)
            words = struct.unpack_from('<8i', d, at)
            at += 32
            out.append('/'.join(fields) + ':' + ','.join(map(str, words)))
    elif code == 39:
        command, = struct.unpack_from('<I', d, at)
        at += 4
        out.append(str(command))
        if at < len(d):
            t, at = text(d, at)
            out.append(t)
    if at != len(d):
        out.append('LEFT %d' % (len(d) - at))
    print(' '.join(out))
)PY";

// A final line end adds no empty element: "a\nb" and "a\nb\n" both give two lines. Empty output
// gives an empty list, which is how the tests see that nothing was sent.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> all;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    // Without a further line end the count is far too large, and substr cuts it to the rest of the
    // text.
    all.push_back(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return all;
}

// Selector keys: press opens and commits, the knob steps.
constexpr int kPress = 14;
constexpr int kNext = 13;
constexpr int kPrevious = 12;

// Hands the key straight to the control, not through the desktop, so a caller such as choose()
// sets the focus itself.
void key(WICctrlBase* control, int code) {
  WICkeyMsg message(code);
  control->onKey(message, false);
}

// Chooses line n of a selector as the user does: open, step, commit.
void choose(WICcMultiText1* selector, int32_t n) {
  (void)selector->setFocus(true);
  // The loops below compare with selection() after each step, so n must be a line of the list; for
  // one that cannot be reached they do not end.
  key(selector, kPress);
  while (selector->selection() < n) key(selector, kNext);
  while (selector->selection() > n) key(selector, kPrevious);
  // The second press commits the line. The rules by which one selector changes another are tested
  // through this path, while arrive() sets a value without them.
  key(selector, kPress);
  (void)selector->setFocus(false);
}

int32_t lineOf(const WICcMultiTxtBase* list, int32_t value) {
  for (int32_t i = 0; i < list->itemCount(); ++i)
    if (list->item(i)->value == value) return i;
  return -1;
}

// Calls the window's button handler directly, so the button needs neither the focus nor a key.
void press(R7win* window, WICcButtonBase* button) { window->onButton(button, 0); }

// The nickname may be empty, which the tests use to see the name made up from the address. A
// refused address fails the expectation, but the buddy is still returned.
Buddy buddyOf(uint32_t protocol, const char* name, const char* group, const char* nick) {
  Buddy b;
  b.clear();
  EXPECT_EQ(0, b.set(name, group, protocol));
  b.nickname = nick;
  return b;
}

class PhonebookWindows : public uitest::DesktopFixture {
 protected:
  // What the model sent since the last call, one line a message.
  std::vector<std::string> sent() {
    root_.writeFile("/tmp/datagrams.hex", uitest::hexLines(core_.drain()));
    return read({"datagrams", root_.real("/tmp/datagrams.hex")});
  }
  std::vector<std::string> historyFile() {
    return read({"history", root_.real("/flash/conf/history.conf")});
  }
  // Runs the python reader and returns its output by lines. Data it cannot unpack ends it with an
  // error status, which fails the test here. For datagrams it prints bytes left over as "LEFT n",
  // so comparing a whole line also proves that the message holds nothing more.
  std::vector<std::string> read(const std::vector<std::string>& args) {
    root_.writeFile("/tmp/reader.py", kReader);
    std::vector<std::string> argv{"python3", root_.real("/tmp/reader.py")};
    argv.insert(argv.end(), args.begin(), args.end());
    int status = -1;
    const std::string out = qntest::commandOutput(argv, &status, {}, true);
    EXPECT_EQ(0, status) << out;
    return lines(out);
  }
  // Tells whether the history file was replaced: a new file moved into its place has another
  // inode, while an untouched one keeps its own. This would not notice a save that writes into the
  // existing file. A missing file gives 0.
  ino_t historyInode() {
    struct stat s {};
    return ::stat(root_.real("/flash/conf/history.conf").c_str(), &s) == 0 ? s.st_ino : 0;
  }
  std::string popupText() const { return d_->popup->text().text(); }
  std::vector<std::string> listTexts(const WICcMultiTxtBase* list) const {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->itemCount(); ++i) texts.emplace_back(list->itemText(i).text());
    return texts;
  }
  // A phonebook entry added through the model, the messages it sent dropped.
  int32_t addEntry(Buddy b) {
    // Works on its own copy, from which the id is read once the model has taken the entry. The
    // message caused by the addition is dropped, so the next sent() starts with the test's own
    // action.
    EXPECT_EQ(0, model_->addBuddy(b));
    (void)core_.drain();
    d_->onBuddyList();
    return b.id;
  }
};

// Codec page

class CodecPage : public PhonebookWindows {
 protected:
  // The base builds the desktop, so its SetUp must run before the codec page can be taken from it.
  void SetUp() override {
    PhonebookWindows::SetUp();
    c_ = d_->codec;
  }
  // Values as the core sends them.
  static void arrive(WICcMultiText1svU* selector, int32_t value) {
    // A value set this way does not count as the user's choice: in the bit rate test the mode
    // arrives too, yet only the two bit rates are reported as changed. The ASSERT leaves only this
    // helper, so the test goes on after a failure.
    ASSERT_EQ(0, selector->setValue(static_cast<uint32_t>(value)));
  }
  // Takes the expected limits from the codec tables themselves, so most tests here need no change
  // when a range does. The bit rate test states 48 and 64 because its cases are built on them.
  static std::array<int32_t, 2> rangeOf(int32_t mode, int32_t channels) {
    CodecMode range;
    range.check(mode, channels);
    return {range.minBitrate(), range.maxBitrate()};
  }
  R7setupCodec* c_ = nullptr;
};

TEST_F(CodecPage, ItemTablesAndRows) {
  EXPECT_EQ(c_->id, 16);
  EXPECT_EQ(c_->defaultId, 3);
  EXPECT_EQ(c_->pageCount(), 2);
  EXPECT_EQ(listTexts(c_->mode),
            (std::vector<std::string>{"AAC-ELD", "AAC-HE", "AAC", "AAC-LD", "MP2-AAC (Tidelink)",
                                      "Layer-2", "G.722 mono", "G.711-U mono", "aptX Enhanced",
                                      "16bit-PCM", "20bit-PCM", "24bit-PCM"}));
  const int32_t modes[] = {0, 2, 4, 3, 5, 12, 6, 7, 13, 9, 10, 11};
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(c_->mode->item(i)->value, modes[i]);
  ASSERT_EQ(c_->minBitrate->itemCount(), 33);
  EXPECT_EQ(c_->minBitrate->itemText(0).text(), std::string("8 kbps"));
  EXPECT_EQ(c_->minBitrate->itemText(25).text(), std::string(" 384 kbps"));
  EXPECT_EQ(c_->maxBitrate->itemText(32).text(), std::string("2304 kbps"));
  ASSERT_EQ(c_->minBuffering->itemCount(), 15);
  ASSERT_EQ(c_->maxBuffering->itemCount(), 15);
  // The maximum list is the minimum list without its first line: line i here has the value of line
  // i + 1 there. The last maximum, "5 min", has no counterpart and is checked by its text.
  for (int32_t i = 0; i + 1 < 15; ++i)
    EXPECT_EQ(c_->maxBuffering->item(i)->value, c_->minBuffering->item(i + 1)->value);
  EXPECT_EQ(c_->maxBuffering->itemText(14).text(), std::string("5 min"));
  EXPECT_EQ(listTexts(c_->payloadType), (std::vector<std::string>{"96 - default", "14 - MPA"}));
  std::vector<std::string> profiles{"User Setting"};
  for (int i = 0; i < model_->profiles.count(); ++i)
    profiles.emplace_back(model_->profiles.at(i)->name);
  EXPECT_EQ(listTexts(c_->profile), profiles);
  EXPECT_EQ(c_->profile->id, 69);
  EXPECT_EQ(c_->payloadType->id, 99);
}

// The bit rates are values in kbps, not lines. min and max are what the page holds before the
// choice, and chosen goes to the minimum or the maximum selector.
struct BitrateCase {
  const char* name;
  int32_t min;
  int32_t max;
  bool chooseMinimum;
  int32_t chosen;
  int32_t wantMin;
  int32_t wantMax;
};

TEST_F(CodecPage, BitratesStayInTheRangeOfTheMode) {
  ASSERT_EQ(rangeOf(0, 2), (std::array<int32_t, 2>{48, 64}));
  // The range is 48 to 64. A choice is first brought into it, then the other limit follows if the
  // two would cross. With 48/56 and a minimum of 80, the minimum becomes 64 and pulls the maximum
  // of 56 up to 64. With 56/64 and a maximum of 32, the maximum becomes 48 and pulls the minimum
  // down to 48.
  const BitrateCase cases[] = {
      {"minimum below the range", 48, 64, true, 32, 48, 64},
      {"minimum above the range lifts the maximum", 48, 56, true, 80, 64, 64},
      {"minimum inside", 48, 64, true, 56, 56, 64},
      {"maximum above the range", 48, 56, false, 80, 48, 64},
      {"maximum below the range lowers the minimum", 56, 64, false, 32, 48, 48},
      {"maximum below the minimum", 56, 64, false, 48, 48, 48},
  };
  arrive(c_->mode, 0);
  for (const BitrateCase& t : cases) {
    SCOPED_TRACE(t.name);
    arrive(c_->minBitrate, t.min);
    arrive(c_->maxBitrate, t.max);
    WICcMultiText1svU* selector = t.chooseMinimum ? c_->minBitrate : c_->maxBitrate;
    choose(selector, lineOf(selector, t.chosen));
    EXPECT_EQ(c_->minBitrate->get(), static_cast<uint32_t>(t.wantMin));
    EXPECT_EQ(c_->maxBitrate->get(), static_cast<uint32_t>(t.wantMax));
    // get() is the stored variable and selectedValue() the line on show. Both are checked, since a
    // correction could reach one and miss the other.
    EXPECT_EQ(c_->minBitrate->selectedValue(), t.wantMin);
    EXPECT_EQ(c_->maxBitrate->selectedValue(), t.wantMax);
  }
  // What goes to the core is what the page shows.
  EXPECT_EQ(model_->sendChangedVariables(), 2);
  const std::vector<std::string> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "15 57=48 58=48");
}

TEST_F(CodecPage, ModeAndPayloadChangesSetTheFullRange) {
  arrive(c_->mode, 0);
  arrive(c_->minBitrate, 56);
  arrive(c_->maxBitrate, 56);
  // Both rates stand at 56 beforehand, so the new mode has to move them: it takes its full range
  // and does not keep the old choice.
  choose(c_->mode, lineOf(c_->mode, 4));
  const std::array<int32_t, 2> aac = rangeOf(4, 2);
  EXPECT_EQ(c_->minBitrate->get(), static_cast<uint32_t>(aac[0]));
  EXPECT_EQ(c_->maxBitrate->get(), static_cast<uint32_t>(aac[1]));
  EXPECT_EQ(c_->mode->get(), 4u);

  arrive(c_->minBitrate, 64);
  arrive(c_->maxBitrate, 96);
  choose(c_->payloadType, 1);
  EXPECT_EQ(c_->payloadType->get(), 14);
  EXPECT_EQ(c_->minBitrate->get(), static_cast<uint32_t>(aac[0]));
  EXPECT_EQ(c_->maxBitrate->get(), static_cast<uint32_t>(aac[1]));
}

TEST_F(CodecPage, APcmModeChosenAtMonoSwitchesTheAudioPageToStereo) {
  R7audio* audio = d_->audio;
  arrive(c_->mode, 4);
  choose(audio->transmitMode, 1);
  ASSERT_EQ(c_->channels(), 1);
  (void)model_->sendChangedVariables();
  (void)core_.drain();
  choose(c_->mode, lineOf(c_->mode, 11));
  EXPECT_EQ(c_->mode->get(), 11u);
  EXPECT_EQ(audio->transmitMode->selection(), 0);
  EXPECT_EQ(audio->transmitMode->get(), 0);
  // The range of this step is still the one at one channel.
  const std::array<int32_t, 2> mono = rangeOf(11, 1);
  EXPECT_EQ(c_->minBitrate->get(), static_cast<uint32_t>(mono[0]));
  EXPECT_EQ(c_->maxBitrate->get(), static_cast<uint32_t>(mono[1]));
  (void)model_->sendChangedVariables();
  const std::vector<std::string> out = sent();
  ASSERT_EQ(out.size(), 1u);
  // The leading space keeps the search from matching the end of a longer id, such as 159=0.
  EXPECT_NE(out[0].find(" 59=0"), std::string::npos) << out[0];
  EXPECT_NE(out[0].find(" 56=11"), std::string::npos) << out[0];
}

// A PCM mode chosen at two channels leaves the audio page alone.
TEST_F(CodecPage, APcmModeChosenAtStereoLeavesTheAudioPage) {
  arrive(c_->mode, 4);
  ASSERT_EQ(c_->channels(), 2);
  (void)model_->sendChangedVariables();
  (void)core_.drain();
  choose(c_->mode, lineOf(c_->mode, 9));
  EXPECT_EQ(d_->audio->transmitMode->selection(), 0);
  // The same line on show is not enough: a variable marked as changed would still be sent to the
  // core.
  EXPECT_FALSE(d_->audio->transmitMode->isChanged());
  const std::array<int32_t, 2> stereo = rangeOf(9, 2);
  EXPECT_EQ(c_->minBitrate->get(), static_cast<uint32_t>(stereo[0]));
  EXPECT_EQ(c_->maxBitrate->get(), static_cast<uint32_t>(stereo[1]));
}

TEST_F(CodecPage, UserSettingSnapsBackAndKeepsTheVariable) {
  arrive(c_->profile, 2);
  ASSERT_EQ(c_->profile->selection(), 2);
  (void)model_->sendChangedVariables();
  (void)core_.drain();
  choose(c_->profile, 0);
  EXPECT_EQ(c_->profile->selection(), 2);
  EXPECT_EQ(c_->profile->get(), 2u);
  EXPECT_TRUE(sent().empty());
}

TEST_F(CodecPage, AProfileIsSentAsOneMessageAndShownWithoutStoring) {
  (void)model_->sendChangedVariables();
  (void)core_.drain();
  const CodingProfile* second = model_->profiles.at(1);
  ASSERT_NE(second, nullptr);
  choose(c_->profile, 2);
  const std::vector<std::string> out = sent();
  ASSERT_EQ(out.size(), 1u);
  // The profile's own message: its bit rates, mode, buffering and number.
  const int32_t* w = second->word;
  for (const std::string& item : {"57=" + std::to_string(w[2]), "58=" + std::to_string(w[3]),
                                  "56=" + std::to_string(w[1]), "68=" + std::to_string(w[10])})
    EXPECT_NE(out[0].find(" " + item + " "), std::string::npos) << item << " in " << out[0];
  // Finding the text at position 0 makes this a check of how the message starts. The line below
  // does the same for the end, where the profile's number is the last item.
  EXPECT_EQ(out[0].rfind("15 57=", 0), 0u) << out[0];
  EXPECT_EQ(out[0].substr(out[0].size() - 5), " 76=2");
  EXPECT_EQ(out[0].find("LEFT"), std::string::npos);
  EXPECT_EQ(c_->currentValues(),
            (std::array<int32_t, 5>{second->word[1], second->word[2], second->word[3],
                                    second->word[8], second->word[10]}));
  // Only the profile selector itself stored its choice.
  EXPECT_EQ(model_->variables.changedCount(), 1);
  EXPECT_EQ(c_->profile->get(), 2u);
}

TEST_F(CodecPage, TheMatchingProfileIsShown) {
  const CodingProfile* first = model_->profiles.at(0);
  const int32_t* w = first->word;
  arrive(c_->mode, w[1]);
  arrive(c_->minBitrate, w[2]);
  arrive(c_->maxBitrate, w[3]);
  arrive(c_->minBuffering, w[8]);
  arrive(c_->maxBuffering, w[10]);
  EXPECT_EQ(c_->profile->selection(), 1);
  // The same values at mono match no profile.
  c_->setChannels(1);
  // The switch to one channel sets the bit rates to the range at mono, so the profile's values
  // have to arrive again. The channel count is then what differs from the match above.
  arrive(c_->mode, w[1]);
  arrive(c_->minBitrate, w[2]);
  arrive(c_->maxBitrate, w[3]);
  arrive(c_->maxBuffering, w[10]);
  EXPECT_EQ(c_->profile->selection(), 0);
  EXPECT_EQ(c_->profile->itemText(0).text(), std::string("User Setting"));
}

TEST_F(CodecPage, BufferingAndTheFrameRule) {
  arrive(c_->mode, 0);
  arrive(c_->minBuffering, 0);
  arrive(c_->maxBuffering, 1000);
  ASSERT_EQ(c_->maxBuffering->selection(), 6);
  choose(c_->minBuffering, 9);  // "3 sec"
  EXPECT_EQ(c_->maxBuffering->selection(), 8);
  EXPECT_EQ(c_->maxBuffering->get(), 3000u);
  // A maximum below the minimum takes the minimum down.
  choose(c_->maxBuffering, 2);  // "100 ms"
  EXPECT_EQ(c_->minBuffering->selection(), 3);
  EXPECT_EQ(c_->minBuffering->get(), 100u);
  // AAC-HE's frame is longer than 20 ms.
  arrive(c_->maxBuffering, 20);
  // 20 ms would not hold one frame in this mode, so choosing the mode raises the maximum to 50 ms.
  choose(c_->mode, lineOf(c_->mode, 2));
  EXPECT_EQ(c_->maxBuffering->itemText(c_->maxBuffering->selection()).text(), std::string("50 ms"));
  EXPECT_EQ(c_->maxBuffering->get(), 50u);
}

TEST_F(CodecPage, AValueInNoListLeavesTheSelector) {
  arrive(c_->minBitrate, 64);
  const int32_t line = c_->minBitrate->selection();
  // The value itself is accepted, as arrive() checks for 0. Only the line on show stays, because
  // 65 has none.
  arrive(c_->minBitrate, 65);
  EXPECT_EQ(c_->minBitrate->selection(), line);
  arrive(c_->maxBuffering, 1000);
  arrive(c_->maxBuffering, 1234);
  EXPECT_EQ(c_->maxBuffering->selectedValue(), 1000);
}

TEST_F(CodecPage, SetChannelsSetsTheRangeAndLogs) {
  arrive(c_->mode, 0);
  // Logging is switched on just for this test, after the mode has arrived, so the captured output
  // comes from setChannels().
  log_.setLogMode(1);
  ::testing::internal::CaptureStdout();
  c_->setChannels(1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::array<int32_t, 2> mono = rangeOf(0, 1);
  EXPECT_NE(out.find("Codec setup rcvd chanCount=1 -> bitrate range set to " +
                     std::to_string(mono[0]) + " - " + std::to_string(mono[1])),
            std::string::npos)
      << out;
  EXPECT_EQ(c_->minBitrate->get(), static_cast<uint32_t>(mono[0]));
  EXPECT_EQ(c_->maxBitrate->get(), static_cast<uint32_t>(mono[1]));
  EXPECT_EQ(c_->channels(), 1);
}

// Contacts page and buddy editor

TEST_F(PhonebookWindows, ContactsShowTheProtocolAndSortWithoutCase) {
  addEntry(buddyOf(BuddyProtocol::kSIP, "1234", "", "Studio"));
  addEntry(buddyOf(BuddyProtocol::kRVCP, "beta-dev", "public", "Beta"));
  addEntry(buddyOf(BuddyProtocol::kRVCP, "alpha-dev", "public", "alpha"));
  addEntry(buddyOf(BuddyProtocol::kRTP, "10.0.0.9", "", "Push"));
  addEntry(buddyOf(BuddyProtocol::kRVCPD, "10.0.0.7", "", "direct"));
  // "Beta" comes after "alpha" although a capital B is the smaller byte. The two rvcp kinds are
  // shown without a prefix, the others with theirs.
  EXPECT_EQ(listTexts(d_->contacts->list),
            (std::vector<std::string>{"alpha", "Beta", "direct", "rtp: Push", "sip: Studio"}));
  Buddy none;
  none.nickname = "x";
  none.protocol = 0;
  // A protocol of 0 is shown with the "rtp: " prefix too.
  EXPECT_EQ(std::string(R7setupContacts::displayText(none).text()), "rtp: x");
  // Each item carries its buddy's id.
  const WICcMultiTxtBase::Rec* first = d_->contacts->list->item(0);
  EXPECT_EQ(model_->buddies.findById(first->flags)->nickname.text(), std::string("alpha"));
}

TEST_F(PhonebookWindows, JumpKeysFindTheFirstLetter) {
  for (const char* nick : {"Anna", "Bert", "Dora", "Mike", "Tom", "Zoe"})
    addEntry(buddyOf(BuddyProtocol::kRVCP, nick, "public", nick));
  WICcMultiText1* list = d_->contacts->list;
  (void)list->setFocus(true);
  key(list, kPress);
  key(list, 6);  // "MNO"
  EXPECT_EQ(list->itemText(list->selection()).text(), std::string("Mike"));
  // The cursor stands on Mike, so this jump has to go back up the list to reach Dora.
  key(list, 3);  // "DEF"
  EXPECT_EQ(list->itemText(list->selection()).text(), std::string("Dora"));
  key(list, 9);  // "WXYZ"
  EXPECT_EQ(list->itemText(list->selection()).text(), std::string("Zoe"));
}

TEST_F(PhonebookWindows, RemoveSendsTheListWithoutTheEntry) {
  addEntry(buddyOf(BuddyProtocol::kRVCP, "a", "public", "A"));
  addEntry(buddyOf(BuddyProtocol::kRVCP, "b", "public", "B"));
  R7setupContacts* contacts = d_->contacts;
  contacts->list->setSelection(0);
  press(contacts, contacts->remove);
  EXPECT_EQ(listTexts(contacts->list), std::vector<std::string>{"B"});
  const std::vector<std::string> out = sent();
  ASSERT_EQ(out.size(), 1u);
  // The core is sent the whole remaining phonebook, not the removal. B has an empty password
  // between the two slashes, followed by its eight numbers.
  EXPECT_EQ(out[0], "25 b/public//B:1,0,-1,-1,0,0,0,0");
  EXPECT_EQ(model_->buddies.count(), 1);
  // On an empty list nothing happens.
  press(contacts, contacts->remove);
  // The first press removes B and leaves the list empty; this one and those after the drain have
  // no entry to act on.
  press(contacts, contacts->remove);
  EXPECT_TRUE(listTexts(contacts->list).empty());
  (void)core_.drain();
  press(contacts, contacts->remove);
  press(contacts, contacts->edit);
  EXPECT_TRUE(sent().empty());
  EXPECT_NE(d_->topWindow(), static_cast<WICctrlBase*>(d_->editBuddy));
}

TEST_F(PhonebookWindows, ManualAddPresetsANewBuddy) {
  R7editBuddy* editor = d_->editBuddy;
  // The fields, the page and the panic bit are put out of place first, so the checks below see
  // that the button resets them. The redial mode is not reset to a fixed line: it follows the one
  // on the system page.
  editor->screenName->setText("old");
  editor->panicBit->setSelection(3);
  (void)editor->showPage(1);
  d_->system->redialMode->setSelection(2);  // "10 times"
  press(d_->contacts, d_->contacts->manualAdd);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(editor));
  EXPECT_EQ(editor->currentPage, 0);
  EXPECT_EQ(editor->editingId, -1);
  EXPECT_EQ(editor->redialMode->itemText(editor->redialMode->selection()).text(),
            std::string("10 times"));
  EXPECT_EQ(editor->panicBit->itemText(editor->panicBit->selection()).text(),
            std::string("Disabled"));
  EXPECT_TRUE(editor->screenName->text().isEmpty());
  EXPECT_EQ(editor->groupPassword->text().text(), std::string("lumbra"));
  EXPECT_TRUE(editor->groupPassword->masked());
  EXPECT_EQ(editor->groupName->text().text(), std::string("public"));
}

struct LoadCase {
  const char* name;
  uint32_t protocol;
  const char* address;
  const char* group;
  const char* nick;
  int32_t panic;
  int32_t redial;
  int32_t wantCallType;
  const char* wantScreenName;
  int32_t wantPanic;   // -1: where it was
  int32_t wantRedial;  // -1: where it was
};

TEST_F(PhonebookWindows, LoadFillsTheFields) {
  const LoadCase cases[] = {
      {"rvcp", BuddyProtocol::kRVCP, "dev", "grp", "Dev", 2, 1, 0, "Dev", 2, 2},
      {"rvcpd", BuddyProtocol::kRVCPD, "10.1.1.1", "", "", 0, -1, 0, "10.1.1.1", 0, 0},
      {"sip without nickname", BuddyProtocol::kSIP, "1234", "", "", 8, 3, 1, "S_1234", 8, 4},
      {"rtp without nickname", BuddyProtocol::kRTP, "10.2.2.2", "", "", 0, 0, 2, "R_10.2.2.2", 0,
       1},
      {"values outside the selectors", BuddyProtocol::kRVCP, "x", "g", "X", 9, 7, 0, "X", -1, -1},
  };
  R7editBuddy* editor = d_->editBuddy;
  for (const LoadCase& t : cases) {
    SCOPED_TRACE(t.name);
    // Lines that none of the expected results use, so a selector left alone can be told from one
    // that was set.
    editor->panicBit->setSelection(5);
    editor->redialMode->setSelection(3);
    Buddy b = buddyOf(t.protocol, t.address, t.group, t.nick);
    b.panic = t.panic;
    b.redial = t.redial;
    b.id = 77;
    b.groupPassword = "secret";
    editor->load(b);
    EXPECT_EQ(editor->editingId, 77);
    EXPECT_EQ(editor->deviceName->text().text(), std::string(t.address));
    EXPECT_EQ(editor->groupName->text().text(), std::string(t.group));
    EXPECT_EQ(editor->callType->selection(), t.wantCallType);
    EXPECT_EQ(editor->screenName->text().text(), std::string(t.wantScreenName));
    EXPECT_EQ(editor->panicBit->selection(), t.wantPanic < 0 ? 5 : t.wantPanic);
    EXPECT_EQ(editor->redialMode->selection(), t.wantRedial < 0 ? 3 : t.wantRedial);
    EXPECT_EQ(editor->groupPassword->text().text(), std::string("secret"));
  }
}

struct RefusalCase {
  const char* name;
  int32_t callType;
  const char* device;
  const char* group;
  const char* screen;
  int32_t panic;
  const char* want;
};

TEST_F(PhonebookWindows, RefusedSavesLeaveThePhonebook) {
  const int32_t holder = addEntry(buddyOf(BuddyProtocol::kRVCP, "first", "public", "First"));
  Buddy withPanic = buddyOf(BuddyProtocol::kSIP, "555", "", "Panic");
  withPanic.panic = 3;
  addEntry(withPanic);
  ASSERT_GE(holder, 0);
  // The phonebook holds First, an rvcp entry first@public, and Panic with panic bit 3. A row
  // breaks one rule against them: the third takes bit 3, the fourth has the address of First under
  // another name, and the fifth has its name under another address.
  const RefusalCase cases[] = {
      {"setter error", 1, "", "", "Name", 0, "Cannot create buddy, error -199"},
      {"blank screen name", 0, "dev", "public", " \t ", 0, "A screen name must be specified!"},
      {"panic bit of another", 0, "dev", "public", "New", 3,
       "Panic dial bit already used by Panic"},
      {"same peer", 0, "first", "public", "Other", 0,
       "Device name already in list, screen name 'First'"},
      {"same nickname", 0, "second", "public", "First", 0, "Screen name already in list!"},
  };
  R7editBuddy* editor = d_->editBuddy;
  for (const RefusalCase& t : cases) {
    SCOPED_TRACE(t.name);
    // A refused save leaves the editor open with its texts, so the fields are reset before each
    // row.
    editor->startNew();
    editor->callType->setSelection(t.callType);
    editor->deviceName->setText(t.device);
    editor->groupName->setText(t.group);
    editor->screenName->setText(t.screen);
    editor->panicBit->setSelection(t.panic);
    press(editor, editor->save);
    EXPECT_EQ(popupText(), t.want);
    EXPECT_EQ(model_->buddies.count(), 2);
    EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->popup));
    EXPECT_TRUE(sent().empty());
  }
}

TEST_F(PhonebookWindows, AnotherErrorOfTheUpdateIsShownWithItsCode) {
  R7editBuddy* editor = d_->editBuddy;
  Buddy gone = buddyOf(BuddyProtocol::kRVCP, "gone", "public", "Gone");
  // No entry has this id, so the editor accepts the buddy but the update on saving finds nothing
  // to replace.
  gone.id = 4242;
  editor->edit(gone);
  press(editor, editor->save);
  EXPECT_EQ(popupText(), "Cannot add/update buddy, error -186");
  EXPECT_TRUE(sent().empty());
}

TEST_F(PhonebookWindows, SaveAddsOrUpdatesWithOrWithoutCodec) {
  R7editBuddy* editor = d_->editBuddy;
  R7setupCodec* codec = d_->codec;
  // These five values, 0, 48, 64, 100 and 2000, are what SAVE with Codec copies into an entry;
  // they return as the last five numbers of its line below.
  ASSERT_EQ(0, codec->mode->setValue(0));
  ASSERT_EQ(0, codec->minBitrate->setValue(48));
  ASSERT_EQ(0, codec->maxBitrate->setValue(64));
  ASSERT_EQ(0, codec->minBuffering->setValue(100));
  ASSERT_EQ(0, codec->maxBuffering->setValue(2000));
  (void)core_.drain();

  // A new buddy with SAVE: no codec settings of its own.
  editor->startNew();
  editor->callType->setSelection(0);
  editor->deviceName->setText("studio");
  editor->groupName->setText("public");
  editor->screenName->setText("  Studio ");
  editor->groupPassword->setText("");
  editor->redialMode->setSelection(0);
  press(editor, editor->save);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->contacts));
  std::vector<std::string> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "25 studio/public/lumbra/Studio:1,0,-1,-1,0,0,0,0");
  EXPECT_EQ(listTexts(d_->contacts->list), std::vector<std::string>{"Studio"});

  // A second new one with SAVE with Codec.
  editor->startNew();
  editor->callType->setSelection(1);
  editor->deviceName->setText("sip:4711");
  editor->screenName->setText("Phone");
  editor->panicBit->setSelection(2);
  editor->redialMode->setSelection(4);
  press(editor, editor->saveWithCodec);
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0],
            "25 studio/public/lumbra/Studio:1,0,-1,-1,0,0,0,0"
            " 4711///Phone:2,2,3,0,48,64,100,2000");

  // Editing the first: SAVE with Codec copies the codec page, SAVE drops it again.
  const Buddy* studio = model_->buddies.at(0);
  editor->edit(*studio);
  editor->screenName->setText("Studio A");
  press(editor, editor->saveWithCodec);
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0],
            "25 studio/public/lumbra/Studio A:1,0,-1,0,48,64,100,2000"
            " 4711///Phone:2,2,3,0,48,64,100,2000");
  // The entry is fetched again because the save before it has changed the stored one. Codec mode
  // -1 then drops the copied codec values, which go out as zeros.
  editor->edit(*model_->buddies.at(0));
  press(editor, editor->save);
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0],
            "25 studio/public/lumbra/Studio A:1,0,-1,-1,0,0,0,0"
            " 4711///Phone:2,2,3,0,48,64,100,2000");
  EXPECT_EQ(model_->buddies.at(0)->codecMode, -1);
  EXPECT_EQ(model_->buddies.count(), 2);
  EXPECT_EQ(listTexts(d_->contacts->list), (std::vector<std::string>{"sip: Phone", "Studio A"}));
  // The same panic bit on the entry being edited saves.
  editor->edit(*model_->buddies.at(1));
  press(editor, editor->save);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PhonebookWindows, EditSelectedOpensTheEditorOnItsFirstPage) {
  addEntry(buddyOf(BuddyProtocol::kSIP, "99", "", ""));
  addEntry(buddyOf(BuddyProtocol::kRVCP, "dev", "public", "Dev"));
  R7setupContacts* contacts = d_->contacts;
  (void)d_->editBuddy->showPage(1);
  contacts->list->setSelection(0);  // "Dev"
  press(contacts, contacts->edit);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->editBuddy));
  EXPECT_EQ(d_->editBuddy->currentPage, 0);
  EXPECT_EQ(d_->editBuddy->screenName->text().text(), std::string("Dev"));
  // An item whose entry left the phonebook does nothing.
  ASSERT_EQ(1, model_->buddies.removeById(contacts->list->item(0)->flags));
  // The entry was removed from the model alone, so the list still shows its line with an id that
  // finds nothing. This text would be overwritten if the editor were loaded.
  d_->editBuddy->screenName->setText("unchanged");
  press(contacts, contacts->edit);
  EXPECT_EQ(d_->editBuddy->screenName->text().text(), std::string("unchanged"));
}

// Manual dial

struct DialCase {
  const char* name;
  const char* address;
  const char* group;
  int32_t callType;
  const char* wantSent;   // the message 39 line, or empty
  const char* wantPopup;  // or empty
};

TEST_F(PhonebookWindows, ManualDialChecksAndCalls) {
  // Without a group an rvcp address becomes rvcpd. For sip the group is ignored, and a prefix
  // already typed is not doubled. An empty name is caught by its own check, while two blanks pass
  // that check and are refused as an address with -199.
  const DialCase cases[] = {
      {"rvcp with group", "studio", "public", 0, "39 0 rvcp:studio@public", ""},
      {"rvcp without group", "10.0.0.5", "", 0, "39 0 rvcpd:10.0.0.5", ""},
      {"sip", "123", "public", 1, "39 0 sip:123", ""},
      {"sip with its prefix", "sip:123@host", "public", 1, "39 0 sip:123@host", ""},
      {"rtp", "10.0.0.6:5004", "", 2, "39 0 rtp:10.0.0.6:5004", ""},
      {"empty name", "", "public", 0, "", "Please enter a device name!"},
      {"blank name", "  ", "public", 1, "", "Invalid Address (error -199)"},
  };
  R7manualDial* dial = d_->manualDial;
  EXPECT_EQ(dial->group->text().text(), std::string("public"));
  EXPECT_EQ(dial->id, 29);
  for (const DialCase& t : cases) {
    SCOPED_TRACE(t.name);
    d_->manualDial->focusControl(29);
    dial->name->setText(t.address);
    dial->group->setText(t.group);
    dial->callType->setSelection(t.callType);
    press(dial, dial->callButton);
    const std::vector<std::string> out = sent();
    if (*t.wantSent != '\0') {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0], t.wantSent);
      EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->status));
    } else {
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(popupText(), t.wantPopup);
    }
  }
  // The entries keep their texts.
  EXPECT_EQ(dial->name->text().text(), std::string("  "));
}

TEST_F(PhonebookWindows, AddToPhonebookHandsTheAddressToTheEditor) {
  R7manualDial* dial = d_->manualDial;
  R7editBuddy* editor = d_->editBuddy;
  dial->name->setText("sip:777");
  dial->callType->setSelection(1);
  // Adding sends nothing. It opens the editor with the address already parsed, "sip:777" as 777
  // with call type 1, and with the id -1, so saving would create a new entry.
  press(dial, dial->addButton);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(editor));
  EXPECT_EQ(editor->deviceName->text().text(), std::string("777"));
  EXPECT_EQ(editor->callType->selection(), 1);
  EXPECT_EQ(editor->screenName->text().text(), std::string("S_777"));
  EXPECT_EQ(editor->editingId, -1);
  // A call fills it again.
  dial->name->setText("studio");
  dial->group->setText("grp");
  dial->callType->setSelection(0);
  press(dial, dial->callButton);
  EXPECT_EQ(editor->deviceName->text().text(), std::string("studio"));
  EXPECT_EQ(editor->groupName->text().text(), std::string("grp"));
  EXPECT_EQ(editor->callType->selection(), 0);
  // An invalid address leaves the editor alone.
  dial->name->setText("  ");
  press(dial, dial->addButton);
  EXPECT_EQ(editor->deviceName->text().text(), std::string("studio"));
}

TEST_F(PhonebookWindows, WithoutALinkTheStatusWindowStillComesUp) {
  // The message now has nowhere to go, and the change of window must not depend on sending it.
  model_->coreLink = nullptr;
  R7manualDial* dial = d_->manualDial;
  dial->name->setText("123");
  dial->callType->setSelection(1);
  press(dial, dial->callButton);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->status));
}

// Call history

struct HistoryStep {
  const char* name;
  bool outgoing;
  const char* address;
  bool rewritten;
  std::vector<std::string> wantList;
  std::vector<std::string> wantFile;  // after "version 1"
};

TEST_F(PhonebookWindows, HistoryRecordsCallsNewestFirst) {
  addEntry(buddyOf(BuddyProtocol::kRVCP, "studio", "public", "Studio"));
  // An entry is the address together with its direction, so the same address the other way is a
  // new one. Moving an older entry to the top changes the list but not the file, which keeps the
  // old order until the next new entry. The row "other direction" then writes both, with "<
  // studio" ahead of "> 123". An address that does not parse is dropped.
  const HistoryStep steps[] = {
      {"incoming from a buddy",
       false,
       "rvcp:studio@public",
       true,
       {"< Studio"},
       {"< studio@public/1"}},
      {"outgoing to an address",
       true,
       "sip:123",
       true,
       {"> sip:123", "< Studio"},
       {"> 123@/2", "< studio@public/1"}},
      {"repeat of the top entry",
       true,
       "sip:123",
       false,
       {"> sip:123", "< Studio"},
       {"> 123@/2", "< studio@public/1"}},
      {"repeat further down moves up",
       false,
       "rvcp:studio@public",
       false,
       {"< Studio", "> sip:123"},
       {"> 123@/2", "< studio@public/1"}},
      {"other direction",
       true,
       "rvcp:studio@public",
       true,
       {"> Studio", "< Studio", "> sip:123"},
       {"> studio@public/1", "< studio@public/1", "> 123@/2"}},
      {"address that does not parse",
       true,
       "xyz:1",
       false,
       {"> Studio", "< Studio", "> sip:123"},
       {"> studio@public/1", "< studio@public/1", "> 123@/2"}},
  };
  R7connect* history = d_->history;
  for (const HistoryStep& t : steps) {
    SCOPED_TRACE(t.name);
    // Read before the call, so the comparison at the end shows whether this step put a new file in
    // place.
    const ino_t before = historyInode();
    history->addEntry(t.outgoing, t.address);
    EXPECT_EQ(listTexts(history->list), t.wantList);
    std::vector<std::string> file{"version 1"};
    file.insert(file.end(), t.wantFile.begin(), t.wantFile.end());
    EXPECT_EQ(historyFile(), file);
    EXPECT_EQ(historyInode() != before, t.rewritten);
  }
}

TEST_F(PhonebookWindows, HistoryKeepsTwentyEntries) {
  R7connect* history = d_->history;
  for (int i = 0; i < 21; ++i) history->addEntry(true, ("sip:" + std::to_string(100 + i)).c_str());
  ASSERT_EQ(history->list->itemCount(), 20);
  EXPECT_EQ(history->list->itemText(0).text(), std::string("> sip:120"));
  EXPECT_EQ(history->list->itemText(19).text(), std::string("> sip:101"));
  const std::vector<std::string> file = historyFile();
  ASSERT_EQ(file.size(), 21u);
  EXPECT_EQ(file[1], "> 120@/2");
  EXPECT_EQ(file[20], "> 101@/2");
}

TEST_F(PhonebookWindows, HistoryButtonsAndKeys) {
  R7connect* history = d_->history;
  // Nothing happens without entries.
  press(history, history->callButton);
  press(history, history->saveButton);
  EXPECT_TRUE(sent().empty());
  EXPECT_NE(d_->topWindow(), static_cast<WICctrlBase*>(d_->status));

  history->addEntry(false, "sip:4711");
  history->addEntry(true, "rvcp:dev@grp");
  history->list->setSelection(1);
  press(history, history->callButton);
  std::vector<std::string> out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "39 0 sip:4711");
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->status));

  (void)d_->editBuddy->showPage(1);
  press(history, history->saveButton);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->editBuddy));
  EXPECT_EQ(d_->editBuddy->currentPage, 0);
  EXPECT_EQ(d_->editBuddy->screenName->text().text(), std::string("S_4711"));
  EXPECT_EQ(d_->editBuddy->deviceName->text().text(), std::string("4711"));

  // The dial key calls, the phonebook key saves the entry under the cursor.
  history->focusControl(8);
  history->list->setSelection(0);
  // The key goes to the window, not to the list, and handled shows that the window took it.
  WICkeyMsg dialKey(17);
  history->onKey(dialKey, false);
  EXPECT_TRUE(dialKey.handled);
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "39 0 rvcp:dev@grp");
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->status));
  WICkeyMsg phonebookKey(16);
  history->onKey(phonebookKey, false);
  EXPECT_TRUE(phonebookKey.handled);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->editBuddy));
  EXPECT_EQ(d_->editBuddy->screenName->text().text(), std::string("dev"));

  press(history, history->clearButton);
  EXPECT_EQ(history->list->itemCount(), 0);
  EXPECT_EQ(model_->history.count(), 0);
  // Clearing reaches the file as well: the version is still written, with no record after it.
  EXPECT_EQ(historyFile(), std::vector<std::string>{"version 1"});
}

}  // namespace
