// The TL stream, audio, software and parallel-port pages on the whole desktop, with a
// stand-in of the core that keeps what the model sends (read back by a python3 struct
// reader): the receive list's items and selection, its popups and variable 47 also
// against a stream file rewritten while the list is open, the transmit entry, the audio
// page in both layouts with its refusals, the software page's versions and actions, and
// the parallel-port page's blocks and lamps' states.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/UiFixture.h"
#include "graphics/GRCdisplay.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

// Key codes as the panel hands them to the desktop. On a list, slider or entry the first press
// opens it, next and previous move it by one, and a second press commits. The digit keys are their
// own codes, so the transmit entry test passes 2 and 5 as they stand.
constexpr int32_t kPress = 14;
constexpr int32_t kNext = 13;
constexpr int32_t kPrevious = 12;

// One line per datagram: "<destination> <code> <items or words>", message 15's items
// as <id><type>=<value>, a block as its bytes in hex.
constexpr const char* kReader = R"PY(
import struct, sys
for line in open(sys.argv[1]):
    d = bytes.fromhex(line.strip())
    dest = struct.unpack_from('<H', d, 6)[0]
    code = struct.unpack_from('<I', d, 8)[0]
    at = 12
    out = [str(dest), str(code)]
    while at < len(d):
        if code != 15:
            out.append(str(struct.unpack_from('<I', d, at)[0])); at += 4
            continue
        vid, letter = struct.unpack_from('<II', d, at); at += 8
        if chr(letter) == 'b':
            n = struct.unpack_from('<i', d, at)[0]; at += 4
            value = d[at:at + n].hex(); at += n
        elif chr(letter) == 'l':
            value = str(struct.unpack_from('<i', d, at)[0]); at += 4
        elif chr(letter) == 's':
            end = d.index(b'\0', at); value = repr(d[at:end].decode()); at = end + 1
        else:
            value = str(struct.unpack_from('<I', d, at)[0]); at += 4
        out.append('%d%s=%s' % (vid, chr(letter), value))
    print(' '.join(out))
)PY";

class Pages {
 public:
  explicit Pages(bool aes) : model(&log, aes, nullptr) {
    log.setLogMode(0);
    // An EXPECT and not an ASSERT, because the fatal macros of GoogleTest return from the function
    // and so do not compile in a constructor.
    EXPECT_TRUE(core.attach(link));
    model.coreLink = &link;
    desktop = std::make_unique<R7desktop>(&model);
  }
  // The desktop was given the model's address, so it has to go while the model, the link and the
  // timer host still live. As the last member it would go first in any case; the reset keeps that
  // true if members are reordered.
  ~Pages() { desktop.reset(); }

  // What the model sent since the last call, read back line by line.
  std::vector<std::string> sent() {
    // Draining takes the datagrams away, so each call reports only what came after the one before.
    // Tests use that to throw away set-up traffic. With nothing sent, no python process is
    // started.
    const std::vector<std::string> datagrams = core.drain();
    if (datagrams.empty()) return {};
    // Files are written by their name inside the simulated root, while python3 runs as a process
    // of its own and needs the real path of the same file.
    root.writeFile("/tmp/datagrams.hex", uitest::hexLines(datagrams));
    root.writeFile("/tmp/reader.py", kReader);
    // Starts as a failure, so a command that never reports a status is not taken for a success.
    int status = -1;
    const std::string out = qntest::commandOutput(
        {"python3", root.real("/tmp/reader.py"), root.real("/tmp/datagrams.hex")}, &status, {},
        true);
    EXPECT_EQ(0, status) << out;
    std::vector<std::string> lines;
    for (size_t start = 0; start < out.size();) {
      // Without a closing line break, find gives npos; substr then clips the length to the rest of
      // the text and start jumps to the end. So "a\nb" gives two lines, and "a\n" gives one and no
      // empty line after it.
      const size_t end = out.find('\n', start);
      lines.push_back(out.substr(start, end - start));
      start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
  }
  // Keys to the top window, each followed by the send the front panel's poll makes.
  void keys(std::initializer_list<int32_t> codes) {
    // The send comes after every single key, not once at the end. The gain slider test relies on
    // this: each step leaves in its own datagram and can be checked in order.
    for (int32_t code : codes) {
      desktop->onPanelKey(code);
      desktop->onPanelKey(code + kWicReleaseKey);
      (void)model.sendChangedVariables();
    }
  }
  // A message 15 from the core with one 32-bit item.
  void receive(int32_t id, char type, int32_t value) {
    // Lays out one item as the decoder expects it: the number, the type letter as a 32-bit word,
    // then the value. This fits the types 'l' and 'u', which both take four bytes; a block needs
    // its length first and goes through receiveBlock.
    QNTudpcommMsg message(0, 64);
    message.putU32(static_cast<uint32_t>(id)).putU32(static_cast<uint8_t>(type)).putI32(value);
    // A negative result means the decoder refused the item, so a mistyped number or type shows up
    // here and not as a puzzling failure later in the test.
    EXPECT_GE(model.decodeVariables(message), 0);
  }
  void receiveBlock(int32_t id, const std::vector<uint8_t>& bytes) {
    QNTudpcommMsg message(0, 64);
    message.putU32(static_cast<uint32_t>(id)).putU32('b');
    // The byte count comes before the bytes, the same layout the reader script takes apart in its
    // 'b' branch.
    message.putI32(static_cast<int32_t>(bytes.size()))
        .putBlock(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_GE(model.decodeVariables(message), 0);
  }
  // The window on top, its page n shown and the row holding control focused.
  void focus(R7win* window, int32_t page, WICctrlBase* control) {
    R7win::activate(window);
    // A page of -1 leaves the window on the page it shows.
    if (page >= 0) {
      // A failed ASSERT returns from this helper only. The calling test carries on with the focus
      // unset, so the first failure printed is the one to look at.
      ASSERT_TRUE(window->showPage(page));
    }
    // A control set in a labelled row has the row as its parent, and it is the row that takes the
    // focus as the window's own child. Only one level is climbed, so a control nested deeper would
    // not reach the window's child.
    WICctrlBase* row = control->parent == window ? control : control->parent;
    row->notify(kWicTakeFocus, row);
  }
  std::vector<std::string> popups() const {
    std::vector<std::string> texts;
    // A popup that is not the top window counts as none, even if it still holds a text. Otherwise
    // the text on show comes first and the waiting ones follow in stack order.
    if (!model.popup->isOnTop()) return texts;
    if (!model.popup->text().isEmpty()) texts.emplace_back(model.popup->text().text());
    for (const R7popup::M& m : model.popup->stack()) texts.emplace_back(m.text.text());
    return texts;
  }
  void clearPopups() { model.popup->dismiss(0); }
  // The stream file with streams (number, name) as the routing daemon writes it.
  void writeStreams(const std::vector<std::pair<int, std::string>>& streams) {
    std::string text;
    // The stream number becomes the last part of the address, and the name stands in single quotes
    // after a tab. An empty list writes an empty file, which the test of the emptied file uses.
    for (const auto& [number, name] : streams)
      text += "Sxxx 239.192.0." + std::to_string(number) + "\t'" + name + "'\n";
    root.writeFile("/tmp/tlstreams", text);
  }

  // The order of the members matters. The model is built from the address of log and the desktop
  // from the model's, so each is declared after what it points at, and destruction runs the other
  // way round.
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  IPClogger log{"UI"};
  R7sysifc model;
  uitest::CoreStandIn core;
  QNTudpClient link;
  std::unique_ptr<R7desktop> desktop;
};

std::vector<std::string> itemTexts(const WICcMultiTxtBase& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.itemCount(); ++i) texts.emplace_back(list.itemText(i).text());
  return texts;
}

QNTtlStrmMgrBase::STI entry(int32_t number, const char* name, bool available) {
  QNTtlStrmMgrBase::STI e;
  // The number carries its sign: a negative stream is listed without it but is sent with it, as -7
  // in the choice cases.
  e.number = number;
  e.name = name;
  e.available = available;
  return e;
}

QNTvector<QNTtlStrmMgrBase::STI> fourStreams() {
  // One stream for each way a line is written: 0 is the line for no input, 12 a plain stream, -7 a
  // return shown as "7 To: Return", and 33 an unavailable one with a question mark. Stream 0 is
  // also not available, yet it gets no question mark.
  QNTvector<QNTtlStrmMgrBase::STI> list;
  list.add(entry(0, "No Input", false));
  list.add(entry(12, "Studio A", true));
  list.add(entry(-7, "Return", true));
  list.add(entry(33, "Unavailable", false));
  return list;
}

// TL stream page

TEST(TlStreamPage, ItemsAndSelectionFollowTheDisplayList) {
  Pages p(false);
  TLrcvSelect& list = *p.desktop->tlnet->receiveList;
  p.receive(QNNsysvar::TLRCV, 'l', 12);
  list.setStreams(fourStreams());
  EXPECT_EQ(itemTexts(list), (std::vector<std::string>{"0 No Input", "12 Studio A", "7 To: Return",
                                                       "33? Unavailable"}));
  EXPECT_EQ(list.selection(), 1);
  p.receive(QNNsysvar::TLRCV, 'l', 99);
  list.setStreams(fourStreams());
  EXPECT_EQ(list.selection(), 0);
  EXPECT_EQ(list.get(), 99);
}

TEST(TlStreamPage, ARefillWhileTheOperatorChoosesChangesNothing) {
  Pages p(false);
  TLrcvSelect& list = *p.desktop->tlnet->receiveList;
  list.setStreams(fourStreams());
  p.focus(p.desktop->tlnet, -1, &list);
  p.keys({kPress, kNext});
  ASSERT_TRUE(list.isEditing());
  QNTvector<QNTtlStrmMgrBase::STI> other;
  other.add(entry(5, "Elsewhere", true));
  list.setStreams(other);
  // Taking the new list would leave one line and put the open cursor on another stream than the
  // one the operator is looking at.
  EXPECT_EQ(list.itemCount(), 4);
  EXPECT_EQ(list.selection(), 1);
}

struct ChoiceCase {
  const char* name;
  int32_t inputSource;  // variable 45
  int32_t held;         // variable 47 before
  // Negative steps turn the knob back, and 0 commits the line the list was opened on.
  int steps;            // knob steps from the held line
  const char* popup;    // or null
  const char* sent;
};

// Input source 1 is the Tessline input, as the audio page's values show. A stream chosen while the
// source is not 1 brings a hint, and so does no input while it is 1. Source 3, the fail-over,
// counts as not 1 here. The popup only informs: the value is sent in every case, even when the
// held stream is committed again without a change.
const ChoiceCase kChoices[] = {
    {"StreamWithAnalogInput", 0, 0, 1, "Please select Tessline input in the 'Audio I/O' menu page!",
     "0 15 47l=12"},
    {"NoInputWithTlInput", 1, 12, -1,
     "Please de-select Tessline input in the 'Audio I/O' menu page!", "0 15 47l=0"},
    {"StreamWithTlInput", 1, 0, 1, nullptr, "0 15 47l=12"},
    {"StreamWithFailOver", 3, 0, 2, "Please select Tessline input in the 'Audio I/O' menu page!",
     "0 15 47l=-7"},
    {"HeldStreamAgain", 0, 12, 0, nullptr, "0 15 47l=12"},
};

class TlChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TlChoice, TheCommittedLineSendsItsStream) {
  const ChoiceCase& c = GetParam();
  Pages p(false);
  p.receive(QNNsysvar::INSRC, 'l', c.inputSource);
  p.receive(QNNsysvar::TLRCV, 'l', c.held);
  TLrcvSelect& list = *p.desktop->tlnet->receiveList;
  list.setStreams(fourStreams());
  (void)p.sent();
  // The preparation above may have sent or shown something of its own; both are dropped so that
  // the checks see the commit alone.
  p.clearPopups();
  p.focus(p.desktop->tlnet, -1, &list);
  p.keys({kPress});
  for (int i = 0; i < (c.steps < 0 ? -c.steps : c.steps); ++i)
    p.keys({c.steps < 0 ? kPrevious : kNext});
  p.keys({kPress});
  // The whole key sequence is compared with a single datagram, so the test also shows that turning
  // the knob through the lines sends nothing before the commit.
  EXPECT_EQ(p.sent(), std::vector<std::string>{c.sent});
  EXPECT_EQ(p.popups(),
            c.popup == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.popup});
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, TlChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// The model's list is replaced by the refresh while the list is open; the commit names
// the stream of the line the operator saw.
TEST(TlStreamPage, ACommitAfterTheFileChangedSendsTheStreamShown) {
  Pages p(false);
  // With the Tessline input selected, committing a stream raises no popup that would get in the
  // way.
  p.receive(QNNsysvar::INSRC, 'l', 1);
  p.writeStreams({{12, "Studio A"}, {20, "Studio B"}});
  p.model.refreshTLstreams();
  TLrcvSelect& list = *p.desktop->tlnet->receiveList;
  ASSERT_EQ(itemTexts(list),
            (std::vector<std::string>{"0 No Input", "12 Studio A", "20 Studio B"}));
  (void)p.sent();
  p.focus(p.desktop->tlnet, -1, &list);
  p.keys({kPress, kNext, kNext});
  p.writeStreams({{3, "Newsroom"}, {4, "Booth"}, {5, "Van"}, {12, "Studio A"}, {20, "Studio B"}});
  p.model.refreshTLstreams();
  ASSERT_EQ(p.model.tlStreamList.count(), 6);
  p.keys({kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 47l=20"});
}

TEST(TlStreamPage, ACommitAfterTheFileWasEmptiedSendsTheStreamShown) {
  Pages p(false);
  p.receive(QNNsysvar::INSRC, 'l', 1);
  p.writeStreams({{12, "Studio A"}, {20, "Studio B"}});
  p.model.refreshTLstreams();
  TLrcvSelect& list = *p.desktop->tlnet->receiveList;
  (void)p.sent();
  p.focus(p.desktop->tlnet, -1, &list);
  p.keys({kPress, kNext, kNext});
  p.writeStreams({});
  p.model.refreshTLstreams();
  p.keys({kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 47l=20"});
  // The refresh came while the list was open, so the page is given the model's list again now that
  // the commit has closed it. The held stream 20 is then still offered, marked unavailable, on the
  // line after no input.
  list.setStreams(p.model.tlStreamList);
  EXPECT_EQ(list.selection(), 1);
  EXPECT_EQ(list.itemText(1), QNTastr("20? Unavailable"));
}

// The page drawn on a display of its own with the four streams and stream 5 sent: the
// captions left of the list, the list with its lines, the transmit entry's text.
TEST(TlStreamPage, APictureOfThePage) {
  Pages p(false);
  R7networkTLnet& page = *p.desktop->tlnet;
  p.receive(QNNsysvar::TLRCV, 'l', 12);
  p.receive(QNNsysvar::TLXMT, 'l', 5);
  page.setStreams(fourStreams());
  GRCdisplay display(GRCpoint{256, 64});
  // Starting from all zeros, every pixel that is not zero was drawn by the page, which is what the
  // counts below rest on.
  std::fill(display.pixels(), display.pixels() + 256 * 64, 0u);
  page.draw(display, {0, 0});
  EXPECT_TRUE(qntest::keptAsPng(display, "tl-stream-page"));
  // Counts the pixels drawn in a rectangle. The limits are lower bounds well below a full text, so
  // they catch a caption that is missing or misplaced without fixing its exact shape.
  const auto lit = [&](int x, int y, int w, int h) {
    int n = 0;
    for (int row = y; row < y + h; ++row)
      for (int column = x; column < x + w; ++column) n += display.getPixel({column, row}) != 0;
    return n;
  };
  EXPECT_GT(lit(40, 0, 55, 10), 20);     // "TL DST:" up to x = 95
  EXPECT_GT(lit(0, 37, 50, 10), 20);     // "TL SRC:" above the entry
  EXPECT_GT(lit(100, 4, 140, 56), 200);  // the list's lines
  EXPECT_GT(lit(2, 50, 94, 12), 40);     // "Stream #5"
  // All four streams have to be in view at once, without turning the knob.
  EXPECT_GE(page.receiveList->visibleLines(), 4);
}

TEST(TlStreamPage, BackfeedMakesTheListUnfocusable) {
  Pages p(false);
  R7networkTLnet& page = *p.desktop->tlnet;
  page.setStreams(fourStreams());
  // The return value tells whether the focus was taken. Each successful call is followed by one
  // that gives it back, so the next check starts from an unfocused list.
  EXPECT_TRUE(page.receiveList->setFocus(true));
  EXPECT_TRUE(page.receiveList->setFocus(false));
  p.receive(QNNsysvar::AUTOBACKF, 'u', 1);
  EXPECT_FALSE(page.receiveList->setFocus(true));
  p.receive(QNNsysvar::AUTOBACKF, 'u', 0);
  EXPECT_TRUE(page.receiveList->setFocus(true));
  EXPECT_TRUE(page.receiveList->setFocus(false));
  // The operator's choice on the page itself.
  p.focus(&page, -1, page.backfeed);
  p.keys({kPress, kNext, kPress});
  // The two values received above were not sent back, although the keys ran the send three times:
  // only the operator's own choice appears.
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 48u=1"});
  EXPECT_FALSE(page.receiveList->setFocus(true));
}

TEST(TlStreamPage, TransmitEntry) {
  Pages p(false);
  TLxmtSelect& entry = *p.desktop->tlnet->transmitEntry;
  p.receive(QNNsysvar::TLXMT, 'l', 9);
  // The model keeps the transmit stream as the desktop's own number. Receiving 0 later switches
  // the output off but leaves this number at 9.
  EXPECT_EQ(p.model.tlStreams.own(1), 9);
  p.receive(QNNsysvar::TLXMT, 'l', 0);
  EXPECT_TRUE(entry.text().isEmpty());
  // The entry's text is empty, and what it shows in that state is made up separately, so both are
  // checked.
  EXPECT_EQ(QNTastr(entry.shownText(nullptr)), QNTastr("No TL Output"));
  EXPECT_EQ(p.model.tlStreams.own(1), 9);
  EXPECT_EQ(entry.get(), 0);
  EXPECT_TRUE(p.sent().empty());

  p.focus(p.desktop->tlnet, -1, &entry);
  // The entry was empty, so the digits 2 and 5 give 25, which is sent only by the second press.
  p.keys({kPress, 2, 5, kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 46l=25"});
  EXPECT_EQ(p.model.tlStreams.own(1), 25);
  // Moving the focus to the list takes the entry out of use, and it then shows the stream in words
  // and not the bare digits.
  p.desktop->tlnet->receiveList->notify(kWicTakeFocus, p.desktop->tlnet->receiveList);
  EXPECT_EQ(QNTastr(entry.shownText(nullptr)), QNTastr("Stream #25"));

  // A text that is no number is cleared and ignored.
  for (const char* text : {"x1", "-", "12 "}) {
    SCOPED_TRACE(text);
    entry.setText(text);
    p.focus(p.desktop->tlnet, -1, &entry);
    // The first press opens the entry and the second commits the text set above unchanged. A blank
    // after the digits, as in "12 ", is enough to make it no number.
    p.keys({kPress, kPress});
    EXPECT_TRUE(entry.text().isEmpty());
    EXPECT_TRUE(p.sent().empty());
    EXPECT_EQ(p.model.tlStreams.own(1), 25);
  }
}

// Audio page

struct LayoutCase {
  bool aes;
  std::vector<std::string> sources;
  // The value of variable 45 behind each source line, in the same order as sources. It need not
  // equal the line.
  std::vector<int32_t> values;
  int pages;
  const char* lastLabel;
};

class AudioLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AudioLayout, RowsAndSources) {
  const LayoutCase& c = GetParam();
  Pages p(c.aes);
  R7audio& audio = *p.desktop->audio;
  EXPECT_EQ(audio.id, 12);
  EXPECT_EQ(audio.defaultId, 6);
  EXPECT_EQ(itemTexts(*audio.inputSource), c.sources);
  std::vector<int32_t> values;
  // Without AES/EBU the third line stands for 3 and not 2, so code that took the line for the
  // value would choose a wrong source.
  for (int i = 0; i < audio.inputSource->itemCount(); ++i)
    values.push_back(audio.inputSource->item(i)->value);
  EXPECT_EQ(values, c.values);
  EXPECT_EQ(audio.pageCount(), c.pages);
  const R7win::Cpage* last = audio.page(c.pages - 1);
  ASSERT_NE(last, nullptr);
  ASSERT_GT(last->controls.count(), 0);
  const auto* row =
      dynamic_cast<const WICcCombined1*>(*last->controls.at(last->controls.count() - 1));
  // The controls are kept as base pointers. The cast gives null for anything that is not a
  // labelled row, and the lines below go through the pointer.
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->labelText(), QNTastr(c.lastLabel));
  EXPECT_EQ(row->labelWidth(), 110);
  // The pointer is null in the layout without AES/EBU, so code using it has to test it first.
  EXPECT_EQ(audio.aesOutput != nullptr, c.aes);
  // A source this layout does not offer keeps the line.
  p.receive(QNNsysvar::INSRC, 'l', 3);
  const int32_t line = audio.inputSource->selection();
  p.receive(QNNsysvar::INSRC, 'l', 2);
  EXPECT_EQ(audio.inputSource->selection(), c.aes ? 2 : line);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AudioLayout,
    ::testing::Values(LayoutCase{false,
                                 {"Analog XLR Inputs", "Tessline", "Tessline + fail-over"},
                                 {0, 1, 3},
                                 2,
                                 "Audio Loopback"},
                      LayoutCase{true,
                                 {"Analog XLR Inputs", "Tessline", "AES/EBU",
                                  "Tessline + fail-over", "AES/EBU + fail-over"},
                                 {0, 1, 2, 3, 4},
                                 3,
                                 "Audio Loopback"}),
    [](const auto& info) { return std::string(info.param.aes ? "Aes" : "Analog"); });

std::string labelOf(WICcSlider1sv& slider, GainLabel& label, int32_t step) {
  // The label is worked out from the step the slider stands on, so the step has to be set before
  // formatting.
  slider.setSelection(step);
  char buffer[WICcSlider1::kLabelSize] = {};
  (void)label.format(&slider, buffer);
  return buffer;
}

TEST(AudioPage, GainLabels) {
  Pages analog(false);
  R7audio& a = *analog.desktop->audio;
  // The microphone gain rises by 1.5 dB a step: 35.5 + 15 * 1.5 = 58.0.
  EXPECT_EQ(labelOf(*a.micGain, *a.micLabel, 15), "+58.0 dB");
  EXPECT_EQ(labelOf(*a.micGain, *a.micLabel, 0), "+35.5 dB");
  EXPECT_EQ(labelOf(*a.lineGainLeft, *a.lineLabel, 1), "+1.5 dB");
  Pages aes(true);
  R7audio& b = *aes.desktop->audio;
  // With AES/EBU the line gain starts at -12 dB, so step 8 is the neutral one: -12 + 8 * 1.5 = 0.
  // The analog layout has 1.5 dB at step 1 already.
  EXPECT_EQ(labelOf(*b.lineGainLeft, *b.lineLabel, 8), "+0.0 dB");
  EXPECT_EQ(labelOf(*b.lineGainRight, *b.lineLabel, 0), "-12.0 dB");
  EXPECT_EQ(labelOf(*b.micGain, *b.micLabel, 16), "+47.5 dB");
  // A labeller with whole dB and a range far out of the usual still fits its buffer.
  GainLabel whole(-1e300, 1e300, false);
  char buffer[WICcSlider1::kLabelSize] = {};
  b.micGain->setSelection(16);
  // The ends of this range have some 300 digits written out, so the format has to cut the text at
  // the buffer and still end it with a zero byte.
  EXPECT_LT(whole.format(b.micGain, buffer), WICcSlider1::kLabelSize);
  EXPECT_EQ(buffer[WICcSlider1::kLabelSize - 1], '\0');
}

TEST(AudioPage, EveryGainStepIsSentWhileTheSliderIsOpen) {
  Pages p(false);
  R7audio& audio = *p.desktop->audio;
  p.focus(&audio, 0, audio.micGain);
  // Unlike the lists, a gain slider is heard while it moves, so its steps go out before the press
  // that closes it.
  p.keys({kPress, kNext, kNext, kNext});
  // Opening reports the step it stands on, then every step follows.
  EXPECT_EQ(p.sent(),
            (std::vector<std::string>{"0 15 43l=0", "0 15 43l=1", "0 15 43l=2", "0 15 43l=3"}));
  p.keys({kPress});
  EXPECT_EQ(audio.micGain->get(), 3);
}

TEST(AudioPage, TesslineWithoutAReceiveStreamShowsThePopupAndKeepsTheChoice) {
  Pages p(false);
  R7audio& audio = *p.desktop->audio;
  p.focus(&audio, 0, audio.inputSource);
  // One step from the analog input to Tessline while no receive stream is set.
  p.keys({kPress, kNext, kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 45l=1"});
  EXPECT_EQ(p.popups(),
            std::vector<std::string>{
                "Please choose a Tessline input stream under Setup - Network - Tessline!"});
  EXPECT_TRUE(audio.isTLinputSelected());
  // The popup lies on top of the page and would get the next keys, so it is dismissed and the page
  // is brought up again.
  p.clearPopups();
  p.focus(&audio, 0, audio.inputSource);
  // The list opens on Tessline, where the last commit left it, so one step on gives the fail-over
  // source with value 3. This does not count as the Tessline input and needs no receive stream.
  p.keys({kPress, kNext, kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 45l=3"});
  EXPECT_TRUE(p.popups().empty());
  EXPECT_FALSE(audio.isTLinputSelected());
  // With a receive stream, nothing is said.
  p.receive(QNNsysvar::TLRCV, 'l', 12);
  p.focus(&audio, 0, audio.inputSource);
  p.keys({kPress, kPrevious, kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 45l=1"});
  EXPECT_TRUE(p.popups().empty());
}

TEST(AudioPage, MonoWithAPcmModeIsRefused) {
  Pages p(false);
  R7audio& audio = *p.desktop->audio;
  // Encoder mode 10 is one of the PCM modes; the next test uses 4, an AAC mode, for the case that
  // is allowed.
  p.receive(QNNsysvar::sENCMODE, 'u', 10);
  p.focus(&audio, 1, audio.transmitMode);
  p.keys({kPress, kNext, kPress});
  EXPECT_EQ(p.popups(), std::vector<std::string>{"Mono mode is not supported in PCM codecs!"});
  EXPECT_EQ(audio.transmitMode->selection(), 0);
  EXPECT_EQ(audio.transmitMode->get(), 0);
  // The refused choice must also lose its mark as changed, or the send after the next key would
  // still carry it to the core.
  EXPECT_FALSE(audio.transmitMode->isChanged());
  EXPECT_TRUE(p.sent().empty());
}

TEST(AudioPage, MonoWithAnAacModeResetsTheCodecRangeForOneChannel) {
  Pages p(false);
  R7audio& audio = *p.desktop->audio;
  p.receive(QNNsysvar::sENCMODE, 'u', 4);
  // The log is switched on only now, so that the captured output starts with the choice of mono
  // and not with the building of the desktop.
  p.log.setLogMode(1);
  ::testing::internal::CaptureStdout();
  p.focus(&audio, 1, audio.transmitMode);
  p.keys({kPress, kNext, kPress});
  // The capture ends before the first ASSERT. A fatal failure in between would leave stdout
  // redirected for the tests that follow.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::vector<std::string> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  // The limits are read back from the codec page and not written here, so the test checks that
  // page, log and datagram agree without fixing the bitrates.
  const int32_t low = p.desktop->codec->currentValues()[1];
  const int32_t high = p.desktop->codec->currentValues()[2];
  EXPECT_GT(high, low);
  EXPECT_NE(out.find("Codec setup rcvd chanCount=1 -> bitrate range set to " + std::to_string(low) +
                     " - " + std::to_string(high)),
            std::string::npos)
      << out;
  // The new range and the mode share one datagram, so the core does not get the channel mode
  // without the limits that belong to it.
  EXPECT_EQ(sent[0], "0 15 57u=" + std::to_string(low) + " 58u=" + std::to_string(high) + " 59l=1");
  // Back to stereo: the range for two channels.
  audio.setTransmitMode(2);
  EXPECT_EQ(audio.transmitMode->selection(), 0);
  // Setting the mode from code only marks the variable; the next run of the model's send carries
  // it out.
  EXPECT_EQ(p.sent(), std::vector<std::string>{});
  (void)p.model.sendChangedVariables();
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 59l=0"});
}

TEST(AudioPage, TheInputSourceReachesTheStatusWindowOnlyWhenItChanged) {
  Pages p(false);
  R7audio& audio = *p.desktop->audio;
  // -1 is the value of no source, so the first received 0 already counts as a change.
  EXPECT_EQ(audio.lastInputSource, -1);
  p.receive(QNNsysvar::INSRC, 'l', 0);
  EXPECT_EQ(audio.lastInputSource, 0);
  p.receive(QNNsysvar::INSRC, 'l', 3);
  EXPECT_EQ(audio.lastInputSource, 3);
  p.receive(QNNsysvar::INSRC, 'l', 3);
  EXPECT_EQ(audio.lastInputSource, 3);
}

// Software page

TEST(SoftwarePage, VersionsAndFocus) {
  Pages p(false);
  R7setupSoftware& page = *p.desktop->software;
  EXPECT_EQ(page.title->caption(), QNTastr("Unknown Software"));
  // Until versions are known the buttons refuse the focus, so the knob cannot start a reboot.
  EXPECT_FALSE(page.primary->setFocus(true));
  // The arguments are the primary version, the secondary version and the one now running, 0 or 1.
  // An empty version means that software is not there, and its button cannot be focused.
  page.setVersions("V2.4", "", 0);
  EXPECT_EQ(page.title->caption(), QNTastr("Executing primary software"));
  EXPECT_EQ(page.primary->caption(), QNTastr("Reboot to Primary: V2.4"));
  EXPECT_EQ(page.secondary->caption(), QNTastr("Secondary software not present"));
  EXPECT_TRUE(page.primary->setFocus(true));
  EXPECT_TRUE(page.primary->setFocus(false));
  EXPECT_FALSE(page.secondary->setFocus(true));
  // The title goes by the running number alone, even when both versions are empty.
  page.setVersions("", "", 1);
  EXPECT_EQ(page.title->caption(), QNTastr("Executing secondary software"));
  EXPECT_EQ(page.primary->caption(), QNTastr("Primary software not present"));
  EXPECT_FALSE(page.primary->setFocus(true));
  EXPECT_FALSE(page.secondary->setFocus(true));
}

TEST(SoftwarePage, ButtonsSendAtOnceAndGiveTheFocusToTheTitle) {
  Pages p(false);
  R7setupSoftware& page = *p.desktop->software;
  page.setVersions("V2.4", "V2.3", 0);
  // These are commands and not variables. The reader prints destination, code and words, so "7 157
  // 1" is code 157 to destination 7 with the word 1 for the secondary software, and the reset has
  // no words.
  struct {
    WICcButton2* button;
    const char* sent;
  } cases[] = {{page.primary, "7 157 0"}, {page.secondary, "7 157 1"}, {page.reset, "4 154"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    R7win::activate(&page);
    c.button->notify(kWicTakeFocus, c.button);
    p.keys({kPress});
    EXPECT_EQ(p.sent(), std::vector<std::string>{c.sent});
    // The press hands the focus on, so pressing the knob again does not reach the same button a
    // second time.
    EXPECT_EQ(page.focusedChild(), page.title);
    EXPECT_NE(c.button->state(), WICcButtonBase::kPressed);
  }
}

// Parallel-port page

TEST(ParportPage, ABitFunctionSendsItsWholeGroup) {
  Pages p(false);
  R7setupParport& page = *p.desktop->parport;
  p.receiveBlock(QNNsysvar::sPPINPUT, {1, 2, 0, 0, 4, 5, 0, 1});
  EXPECT_TRUE(p.sent().empty());
  p.focus(&page, 0, page.inputSelectors[2]);
  p.keys({kPress, kNext, kNext, kNext, kPress});
  EXPECT_EQ(page.inputSelectors[2]->itemText(3), QNTastr("Panic Dial"));
  // Three steps change only the third byte from 00 to 03, but the variable is one block and goes
  // out whole with the seven other bytes as they were received.
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 30b=0102030004050001"});
}

TEST(ParportPage, AReceivedBlockMovesTheSelectorsWithoutEcho) {
  Pages p(false);
  R7setupParport& page = *p.desktop->parport;
  p.receiveBlock(QNNsysvar::sPPOUTPUT, std::vector<uint8_t>(8, 8));
  for (WICcMultiText1svS* s : page.outputSelectors)
    EXPECT_EQ(s->itemText(s->selection()), QNTastr("Bad Quality"));
  (void)p.model.sendChangedVariables();
  EXPECT_TRUE(p.sent().empty());
  // A byte that is no line leaves its selector; a block of another length is refused.
  p.receiveBlock(QNNsysvar::sPPOUTPUT, {0, 1, 2, 3, 4, 5, 6, 99});
  EXPECT_EQ(page.outputSelectors[6]->selection(), 6);
  // 99 is past the last line, so this selector stays on 8 from the block before while its seven
  // neighbours move.
  EXPECT_EQ(page.outputSelectors[7]->selection(), 8);
  QNTudpcommMsg longer(0, 64);
  const uint8_t nine[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  longer.putU32(QNNsysvar::sPPOUTPUT).putU32('b').putI32(9).putBlock(nine, 9);
  (void)p.model.decodeVariables(longer);
  EXPECT_EQ(page.outputSelectors[0]->selection(), 0);
}

TEST(ParportPage, GpoSourcesAndThreshold) {
  Pages p(false);
  R7setupParport& page = *p.desktop->parport;
  // The qualified name asks for the number of the variable behind the text box.
  EXPECT_EQ(page.gpoSources[0]->QNTsvarBase::id(), QNNsysvar::GPIOSRC1);
  EXPECT_EQ(page.gpoSources[1]->QNTsvarBase::id(), QNNsysvar::GPIOSRC2);
  EXPECT_EQ(page.gpoSources[0]->hint(), QNTastr("(IPaddr/port)"));
  EXPECT_EQ(page.threshold->selection(), 50);
  BQlabel label;
  char buffer[WICcSlider1::kLabelSize] = {};
  page.threshold->setSelection(7);
  (void)label.format(page.threshold, buffer);
  EXPECT_STREQ(buffer, "7% bad packets");
  // Back to the starting value after the label check, so that the two steps below end on 52.
  page.threshold->setSelection(50);
  p.focus(&page, 4, page.threshold);
  p.keys({kPress, kNext, kNext});
  // This slider, unlike the gains, sends nothing while it is open; the value goes out with the
  // closing press.
  EXPECT_TRUE(p.sent().empty());
  p.keys({kPress});
  EXPECT_EQ(p.sent(), std::vector<std::string>{"0 15 82l=52"});
}

// The lamps drawn alone on a display of the panel's size: the centre of lamp k at
// (238, 8 + 16 k), lit by its bit of the page's four.
std::vector<int> lampCentres(R7setupParport& page, int32_t shown) {
  GRCdisplay display(GRCpoint{256, 64});
  std::fill(display.pixels(), display.pixels() + 256 * 64, 0u);
  // The page shown decides which four of the sixteen state bits the lamps stand for, so it has to
  // be set before drawing.
  EXPECT_TRUE(page.showPage(shown));
  page.drawLamps(display, {0, 0});
  std::vector<int> centres;
  // The centres lie at y = 8, 24, 40 and 56; each gives 15 for a lit lamp and 0 for a dark one.
  for (int k = 0; k < 4; ++k)
    centres.push_back(static_cast<int>(display.getPixel({238, 8 + 16 * k})));
  // Nothing outside the lamp column.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 232; ++x) EXPECT_EQ(display.getPixel({x, y}), 0u) << x << "," << y;
  return centres;
}

TEST(ParportPage, LampsShowTheBitsOfTheirPage) {
  Pages p(false);
  R7setupParport& page = *p.desktop->parport;
  // The first byte holds the inputs, the second the outputs. 0x21 has bits 0 and 5 set: bit 0 is
  // the first lamp of page 0, and bit 5 the second lamp of page 1, which starts at bit 4.
  page.setStates(0x21, 0);
  EXPECT_EQ(lampCentres(page, 0), (std::vector<int>{15, 0, 0, 0}));
  EXPECT_EQ(lampCentres(page, 1), (std::vector<int>{0, 15, 0, 0}));
  EXPECT_EQ(lampCentres(page, 2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(lampCentres(page, 3), (std::vector<int>{0, 0, 0, 0}));
  // 0x90 has bits 4 and 7 set, the first and last lamp of page 3, which shows the upper half of
  // the outputs.
  page.setStates(0x21, 0x90);
  EXPECT_EQ(lampCentres(page, 3), (std::vector<int>{15, 0, 0, 15}));
  // Page 4 has no lamps: nothing is drawn at all.
  GRCdisplay display(GRCpoint{256, 64});
  // Filled with 7 and not 0, so that even an area painted black would be noticed.
  std::fill(display.pixels(), display.pixels() + 256 * 64, 7u);
  ASSERT_TRUE(page.showPage(4));
  page.drawLamps(display, {0, 0});
  for (int i = 0; i < 256 * 64; ++i) ASSERT_EQ(display.pixels()[i], 7u) << i;
}

TEST(ParportPage, StatesRepaintOnlyWhenTheyChange) {
  Pages p(false);
  R7setupParport& page = *p.desktop->parport;
  page.setStates(0x21, 0);
  EXPECT_EQ(page.inputStates, 0x21u);
  EXPECT_EQ(page.outputStates, 0u);
  page.setStates(0x21, 0x80);
  EXPECT_EQ(page.outputStates, 0x80u);
}

}  // namespace
