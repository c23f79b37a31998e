// The mixer wrapper's rules through a stand-in card: open errors, joined and individual
// controls, the defaults, the Phantom and inverted MicBoost masks, the dB clamp, the
// truncated mean, and equal volume limits.
#include <gtest/gtest.h>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/alsa/QNTalsaErrors.h"
#include "support/FakeAlsa.h"

namespace {

namespace E = QNNalsaError;

TEST(AlsaMixer, OpenErrors) {
  struct Case {
    int failAt;
    const char* card;
    int expected;
  };
  // failAt picks the opening step that fails, and 0 lets them all succeed. The empty name is
  // therefore refused by the mixer itself, without a failure from the card.
  for (const Case c :
       {Case{0, "", E::kEmptyName}, Case{1, "x", E::kOpenFailed}, Case{2, "x", E::kAttachFailed},
        Case{3, "x", E::kRegisterFailed}, Case{4, "x", E::kLoadFailed}, Case{0, "x", 0}}) {
    SCOPED_TRACE(c.failAt);
    // A new card for each case keeps the call log free of earlier closes.
    FakeAlsa alsa = FakeAlsa::codec();
    alsa.failAt = c.failAt;
    QNTalsaMixer mixer(alsa);
    EXPECT_EQ(c.expected, mixer.open(c.card));
    EXPECT_EQ(c.expected == 0, mixer.handle() != nullptr);
    // From step 2 on a handle exists and has to be closed. The log is read while the mixer is
    // still alive, so open() itself must have closed it, not the destructor.
    if (c.failAt >= 2) {
      EXPECT_EQ(std::vector<std::string>{"close"}, alsa.calls) << "the new handle is closed";
    }
  }
  EXPECT_EQ(E::kEmptyName, QNTalsaMixer::openAlternative(nullptr, "b"));
  EXPECT_EQ(-1, QNTalsaMixer::openAlternative("a", "b"));
}

TEST(AlsaMixer, CardWithoutMicBoostOpensOnlyLineLevel) {
  FakeAlsa alsa = FakeAlsa::codec();
  // The index relies on the order in which FakeAlsa::codec() lists its elements.
  alsa.elems.erase(alsa.elems.begin() + 2);  // MicBoost
  QNTalsaCodecMixer mixer(alsa);
  // A full open needs MicBoost and fails without it, while the line-only open below accepts the
  // same card.
  EXPECT_EQ(E::kNoElement, mixer.open(false, "card"));
  QNTalsaCodecMixer lineOnly(alsa);
  EXPECT_EQ(0, lineOnly.open(true, "card"));
  EXPECT_EQ(24, lineOnly.lineInDefault());
  EXPECT_EQ(0, lineOnly.setPhantom(true, 3));
}

TEST(AlsaMixer, UnboundAndMissingControls) {
  FakeAlsa alsa = FakeAlsa::codec();
  QNTalsaMixerElem unbound;
  EXPECT_EQ(E::kNotBound, unbound.setVolume(true, 1, 3));
  EXPECT_EQ(E::kNotBound, unbound.setSwitch(true, 3));
  std::vector<std::string> items;
  EXPECT_EQ(E::kNotBound, unbound.enumItems(items));
  QNTalsaMixer closed(alsa);
  // Binding to a mixer that was not opened gives the same code as using an unbound element.
  EXPECT_EQ(E::kNotBound, unbound.bind(closed, "Line Out"));
  EXPECT_EQ(E::kNotBound, closed.elementNames(items));
  QNTalsaMixer mixer(alsa);
  ASSERT_EQ(0, mixer.open("card"));
  QNTalsaMixerElem lineIn;
  ASSERT_EQ(0, lineIn.bind(mixer, "Line In"));
  // The first argument selects playback when true and capture when false. Line In has two capture
  // channels, bits 0 and 1, but no playback side.
  EXPECT_EQ(E::kNotAvailable, lineIn.setVolume(true, 5, 3)) << "no playback volume";
  EXPECT_EQ(E::kNotAvailable, lineIn.setSwitch(true, 3));
  EXPECT_EQ(E::kNotEnumerated, lineIn.enumItems(items));
  EXPECT_EQ(0b11u, lineIn.dir(false).channels);
  ASSERT_EQ(0, mixer.elementNames(items));
  EXPECT_EQ(6u, items.size());
  EXPECT_EQ("", mixer.channelName(2));
  EXPECT_EQ("Front Left", mixer.channelName(0));
}

TEST(AlsaMixer, JoinedControlsTakeOnlyTheWholeMask) {
  FakeAlsa alsa = FakeAlsa::codec();
  alsa.get("Line Out").volumeJoined = true;
  alsa.get("Line Out").switchJoined = true;
  QNTalsaMixer mixer(alsa);
  ASSERT_EQ(0, mixer.open("card"));
  QNTalsaMixerElem out;
  ASSERT_EQ(0, out.bind(mixer, "Line Out"));
  // Mask 3 names both channels and is still refused: a joined volume takes kAllChannels only.
  EXPECT_EQ(E::kNotAvailable, out.setVolume(true, 5, 3));
  EXPECT_EQ(0, out.setVolume(true, 5, QNTalsaMixerElem::kAllChannels));
  // For a switch the number holds the new state of each channel, not a selection. 1 would turn one
  // channel on and the other off, which a joined switch cannot do; 0 is the same for both and
  // passes.
  EXPECT_EQ(E::kNotAvailable, out.setSwitch(true, 1));
  // Both channels start on, so the 0 read back below proves that the call changed them.
  alsa.get("Line Out").on[0] = alsa.get("Line Out").on[1] = 1;
  EXPECT_EQ(0, out.setSwitch(true, 0));
  EXPECT_EQ(0u, out.getSwitch(true));
  // The refused calls leave no entry, and each accepted one appears as a single call for all
  // channels.
  EXPECT_EQ((std::vector<std::string>{"Line Out volume all 5", "Line Out switch all 0"}),
            alsa.calls);
}

TEST(AlsaMixer, VolumesDbAndTheMean) {
  FakeAlsa alsa = FakeAlsa::codec();
  QNTalsaMixer mixer(alsa);
  ASSERT_EQ(0, mixer.open("card"));
  QNTalsaMixerElem hp;
  ASSERT_EQ(0, hp.bind(mixer, "Headphone"));
  EXPECT_EQ(0, hp.setVolume(true, 10, 1));
  // Bit 8 names a channel the element does not have and is ignored, so only channel 1 gets 13.
  EXPECT_EQ(0, hp.setVolume(true, 13, 2 | 0x100));
  // The mean of 10 and 13 is 11.5, cut to 11.
  EXPECT_EQ(11, hp.getVolume(true, 3));
  EXPECT_EQ(0, hp.getVolume(true, 0x100)) << "no channel selected";
  // The card takes hundredths of a dB, limited to 100000 either way: -2000 dB would be -200000 and
  // becomes -100000. -3.456 dB is -345.6 and is cut towards zero to -345, where rounding would
  // give -346.
  EXPECT_EQ(0, hp.setVolumeDb(true, -2000.0, 1));
  EXPECT_EQ(0, hp.setVolumeDb(true, 2000.0, QNTalsaMixerElem::kAllChannels));
  EXPECT_EQ(0, hp.setVolumeDb(true, -3.456, 2));
  // Only the dB calls show up here; the two setVolume calls for single channels are not in the
  // log.
  EXPECT_EQ((std::vector<std::string>{"Headphone dB 0 -100000 -1", "Headphone dB all 100000 -1",
                                      "Headphone dB 1 -345 -1"}),
            alsa.calls);
  double db = 0;
  EXPECT_EQ(0, hp.volumeToDb(true, 127, &db));
  EXPECT_DOUBLE_EQ(6.0, db);
}

TEST(AlsaMixer, EqualVolumeLimitsAreRefusedForDb) {
  FakeAlsa alsa = FakeAlsa::codec();
  // With the maximum at 0 the volume range is empty and gives no scale to convert on.
  alsa.get("Headphone").max = 0;
  QNTalsaMixer mixer(alsa);
  ASSERT_EQ(0, mixer.open("card"));
  QNTalsaMixerElem hp;
  ASSERT_EQ(0, hp.bind(mixer, "Headphone"));
  // 42 is a marker: a refused conversion must leave the caller's variable untouched.
  double db = 42;
  EXPECT_EQ(E::kNotAvailable, hp.volumeToDb(true, 0, &db));
  EXPECT_EQ(42, db);
}

TEST(AlsaMixer, DefaultsOutputLevelAndSwitches) {
  FakeAlsa alsa = FakeAlsa::codec();
  QNTalsaCodecMixer mixer(alsa);
  ASSERT_EQ(0, mixer.open(false, "card"));
  ASSERT_EQ(0, mixer.setDefaults());
  EXPECT_EQ(127, alsa.get("Line Out").vol[0]);
  EXPECT_EQ(127, alsa.get("Line Out").vol[1]);
  EXPECT_EQ(1, alsa.get("Line Out").on[1]);
  EXPECT_EQ(0, alsa.get("Phantom").on[0]);
  EXPECT_EQ(1, alsa.get("MicBoost").on[0]) << "boost off: switch set";
  EXPECT_EQ(1, alsa.get("MicBoost").on[1]);
  FakeAlsa joined = FakeAlsa::codec();
  // A joined Line In Level does not stop open(); the refusal comes only from setDefaults().
  joined.get("Line In Level").volumeJoined = true;
  QNTalsaCodecMixer other(joined);
  ASSERT_EQ(0, other.open(false, "card"));
  EXPECT_EQ(E::kNotAvailable, other.setDefaults()) << "the defaults need individual volumes";
}

TEST(AlsaMixer, PhantomAndMicBoostMasks) {
  FakeAlsa alsa = FakeAlsa::codec();
  QNTalsaCodecMixer mixer(alsa);
  ASSERT_EQ(0, mixer.open(false, "card"));
  // The mask selects which channels to change and the others keep their state: 1 and then 2 give
  // 3, and switching 1 off leaves 2.
  mixer.setPhantom(true, 1);
  mixer.setPhantom(true, 2);
  EXPECT_EQ(3u, mixer.phantomMask());
  EXPECT_EQ(3u, mixer.element(QNTalsaCodecMixer::kPhantom).getSwitch(true));
  mixer.setPhantom(false, 1);
  EXPECT_EQ(2u, mixer.element(QNTalsaCodecMixer::kPhantom).getSwitch(true));
  // A set MicBoost bit means no boost, so boosting both channels clears the mask to 0. Taking the
  // boost from channel 1 then sets bit 1, giving 2, while channel 0 stays boosted.
  mixer.setMicBoost(true, 3);
  EXPECT_EQ(0u, mixer.micBoostMask());
  EXPECT_EQ(0u, mixer.element(QNTalsaCodecMixer::kMicBoost).getSwitch(true));
  mixer.setMicBoost(false, 2);
  EXPECT_EQ(2u, mixer.element(QNTalsaCodecMixer::kMicBoost).getSwitch(true));
}

}  // namespace
