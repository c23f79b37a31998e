/*
 * Reads and writes the 920-byte settings image field by field, fills it with factory values and
 * lifts older records to the current version. Numbers are put together from single bytes and texts
 * are cut to their field, but no value is checked for its range. The tables of text fields, field
 * starts and version ends must agree with the field constants of the class. A record loaded as raw
 * bytes needs its version's layout and terminated texts before migrate runs, since some migration
 * rows decide by values already in the record.
 */
#include "ConfigRecord.h"

#include <algorithm>
#include <cstring>

#include "app/common/CodingProfiles.h"
#include "app/common/DirectoryServer.h"
#include "app/common/PublicGroup.h"

namespace {

constexpr const char* kDefaultDeviceName = "ORVANE";
constexpr uint32_t kDefaultDns1 = 0xC0A80001;  // 192.168.0.1
constexpr int kFirstMigratedVersion = 17;

using R = ConfigRecord;

// terminateTexts and clearTextEnds walk this list, so a text field left out of it could keep a
// last byte other than NUL after a raw read.
constexpr R::Field kTextFields[] = {R::kPassword,
                                    R::kDeviceName,
                                    R::kNtpServer,
                                    R::kDirectoryGroup,
                                    R::kDirectoryServer,
                                    R::kGroupPassword,
                                    R::kSipServer,
                                    R::kSipUser,
                                    R::kSipPassword,
                                    R::kUmtsDialNumber,
                                    R::kUmtsPin,
                                    R::kUmtsAccountName,
                                    R::kUmtsAccountPassword,
                                    R::kUmtsAccessUrl,
                                    R::kWlanEssid,
                                    R::kWlanKey,
                                    R::kGpioSource1,
                                    R::kGpioSource2,
                                    R::kTlSourceName,
                                    R::kTlDestinationName,
                                    R::kSipDomain};

// The start of every field, in record order; the fields follow each other without a gap
// up to the end of the record.
constexpr uint16_t kFieldStarts[] = {
    0,   4,   35,  37,  68,  99,  130, 134, 185, 189, 193, 224, 228, 279, 280, 282, 290,
    298, 299, 350, 401, 403, 405, 407, 409, 410, 411, 412, 413, 414, 415, 417, 438, 459,
    461, 482, 503, 564, 568, 572, 576, 577, 581, 585, 589, 593, 597, 601, 605, 609, 613,
    617, 621, 625, 629, 633, 637, 641, 643, 645, 646, 681, 746, 777, 808, 812, 816, 818,
    835, 837, 839, 843, 844, 845, 846, 847, 848, 849, 850, 851, 868, 869};

// Where each version's record ends: the fields that the migration row of a version sets
// first appeared in the next one, so a version ends before the first of them that lies
// past its other fields.
struct VersionEnd {
  uint32_t version;
  uint16_t end;
};
// A version without an entry ends where the nearest lower one does: 23 to 26 added no bytes and
// end at 818 like 22. The entries must ascend, because the lookup keeps the last one that fits,
// and the entry of the current version must equal kSize.
constexpr VersionEnd kVersionEnds[] = {{17, 643}, {18, 645}, {19, 746}, {20, 808}, {21, 816},
                                       {22, 818}, {27, 835}, {28, 837}, {29, 839}, {30, 843},
                                       {31, 846}, {32, 847}, {33, 851}, {36, 869}, {37, 920}};

// The default coding settings are those of the built-in profile at this index, which is
// also the default active profile.
constexpr int kDefaultProfileIndex = 1;

}  // namespace

ConfigRecord::Field ConfigRecord::profileWordField(int word) {
  // Words 4..7 follow the bit rates, 10..17 come next, then 8 and 9.
  if (word >= 4 && word <= 7)
    return Field{static_cast<uint16_t>(585 + 4 * (word - 4)), 4, Kind::u32};
  // Word 12, for example, lies at 601 + 4 * 2 = 609.
  if (word >= 10 && word <= 17)
    return Field{static_cast<uint16_t>(601 + 4 * (word - 10)), 4, Kind::u32};
  if (word == 8) return Field{633, 4, Kind::u32};
  // Word 9, but also any word outside 4..17, so a caller that strays from that range would
  // overwrite word 9.
  return Field{637, 4, Kind::u32};
}

int ConfigRecord::versionLength(uint32_t version) {
  if (version > 100) return 0;
  // Has to come after the test above: versions over 100 are unknown too and would otherwise get
  // the full length.
  if (!knownVersion(version)) return kSize;
  int end = 0;
  for (const VersionEnd& v : kVersionEnds)
    if (v.version <= version) end = v.end;
  return end;
}

int ConfigRecord::wholeFieldsEnd(int length) {
  if (length >= kSize) return kSize;
  int end = 0;
  // A field counts only if its successor starts within the length. With 644 bytes the field at 641
  // ends at 643 and counts, the next one would end at 645 and stops the loop, so the result is
  // 643. Fewer than 4 bytes give 0.
  for (size_t i = 0; i < std::size(kFieldStarts); ++i) {
    const int next = i + 1 < std::size(kFieldStarts) ? kFieldStarts[i + 1] : kSize;
    if (next > length) break;
    end = next;
  }
  return end;
}

void ConfigRecord::copyTail(const ConfigRecord& other, int offset) {
  // An offset of kSize is an empty tail, so a result of wholeFieldsEnd can be passed in unchanged.
  if (offset < 0 || offset >= kSize) return;
  std::memcpy(bytes_.data() + offset, other.bytes_.data() + offset,
              static_cast<size_t>(kSize - offset));
}

const ConfigRecord::Field* ConfigRecord::textFields(int& count) {
  count = static_cast<int>(std::size(kTextFields));
  return kTextFields;
}

uint32_t ConfigRecord::number(Field f) const {
  uint32_t v = 0;
  const int n = std::min<int>(f.width, 4);
  // Shifting byte by byte keeps the image little-endian whatever the host's byte order, and needs
  // no alignment; many fields start at odd offsets.
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(bytes_[f.offset + i]) << (8 * i);
  switch (f.kind) {
    case Kind::i8: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
    // A time zone of -300 is stored as D4 FE, read as 0xFED4 and widened to 0xFFFFFED4, which a
    // cast to int32_t turns back into -300.
    case Kind::i16: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
    default: return v;
  }
}

void ConfigRecord::setNumber(Field f, uint32_t value) {
  const int n = std::min<int>(f.width, 4);
  for (int i = 0; i < n; ++i) bytes_[f.offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string ConfigRecord::text(Field f) const {
  const char* at = reinterpret_cast<const char*>(bytes_.data() + f.offset);
  // The bounded length keeps a field without a NUL from running into its neighbour.
  return std::string(at, strnlen(at, f.width));
}

void ConfigRecord::setText(Field f, std::string_view value) {
  const size_t n = std::min<size_t>(value.size(), f.width - 1u);
  // The whole field is cleared before the copy, so no rest of a longer old text stays behind the
  // new one; value must therefore not point into this same field.
  std::memset(bytes_.data() + f.offset, 0, f.width);
  if (n > 0) std::memcpy(bytes_.data() + f.offset, value.data(), n);
}

// The caller must supply f.width readable bytes; no length is passed along.
void ConfigRecord::setBlock(Field f, const uint8_t* value) {
  std::memcpy(bytes_.data() + f.offset, value, f.width);
}

// A text that fills its field completely loses its last character: 31 bytes in a 31-byte field
// become 30.
void ConfigRecord::terminateTexts() {
  for (const Field& f : kTextFields) bytes_[f.offset + f.width - 1] = 0;
}

void ConfigRecord::clearTextEnds() {
  for (const Field& f : kTextFields) {
    // With its first byte NUL the field reads as empty, though the bytes between the two ends stay
    // as they are.
    bytes_[f.offset] = 0;
    bytes_[f.offset + f.width - 1] = 0;
  }
}

void ConfigRecord::applyDefaultProfile() {
  const CodingProfile& profile = *CodingProfiles().at(kDefaultProfileIndex);
  setNumber(kActiveProfile, kDefaultProfileIndex);
  setNumber(kEncoderMode, static_cast<uint32_t>(profile.word[CodingProfile::kCodecMode]));
  setNumber(kMinBitrate, static_cast<uint32_t>(profile.word[CodingProfile::kMinBitrate]));
  setNumber(kMaxBitrate, static_cast<uint32_t>(profile.word[CodingProfile::kMaxBitrate]));
  // The first word here must not be below 4, since profileWordField has no place for lower ones;
  // the settings before the loop have fields of their own.
  for (int word = CodingProfile::kFirstVariable; word < kProfileWords; ++word) {
    setNumber(profileWordField(word), static_cast<uint32_t>(profile.word[word]));
  }
}

// Fields not set here stay zero or empty.
void ConfigRecord::buildDefaults(uint8_t lineGain) {
  // Text bytes behind the first NUL are zero-filled too, so a default record is the
  // same image on every unit.
  bytes_.fill(0);
  setNumber(kRecordVersion, kVersion);
  setNumber(kTimezone, static_cast<uint32_t>(-300));
  setText(kDeviceName, kDefaultDeviceName);
  setText(kDirectoryGroup, kPublicGroupName);
  setNumber(kScreenTimeout, 3);
  setText(kDirectoryServer, kDefaultDirectoryServer);
  setNumber(kAutoanswer, 1);
  setNumber(kSounds, 2);
  setText(kGroupPassword, publicGroupPassword());
  setNumber(kPushPort, 9150);
  setNumber(kAutoredial, 10);
  setNumber(kContrast, 19);
  setNumber(kUmtsCountry, 2);
  setNumber(kDns1, kDefaultDns1);
  setNumber(kMulticastTtl, 1);
  setNumber(kLayer2PayloadType, 96);
  setNumber(kBadThreshold, 10);
  setNumber(kHttpPort, 80);
  setNumber(kLineGainLeft, lineGain);
  setNumber(kLineGainRight, lineGain);
  setNumber(kStreamInterface2, 1);
  applyDefaultProfile();
}

// A record of version 31 runs rows 31 to 36, one below 17 starts at row 17, and one already at 37
// or above runs none and only gets its version number set.
void ConfigRecord::migrate(uint32_t fromVersion, uint8_t lineGain) {
  // Each row sets what first appeared in the next version; a record enters at the row
  // of its version and runs every later one.
  for (uint32_t v = std::max<uint32_t>(fromVersion, kFirstMigratedVersion); v < kVersion; ++v) {
    switch (v) {
      case 17: setNumber(kMulticastTtl, 1); break;
      case 18:
        setNumber(kWlanProtocol, 0);
        // Only the first byte changes, which is enough for text() to return an empty string.
        emptyText(kWlanEssid);
        emptyText(kWlanKey);
        break;
      case 19:
        emptyText(kGpioSource1);
        emptyText(kGpioSource2);
        break;
      case 20:
        setNumber(kTlTransmit, 0);
        setNumber(kTlReceive, 0);
        break;
      case 21: setNumber(kLayer2PayloadType, 96); break;
      // The contrast field lies within the older layouts too, so this replaces a stored value
      // instead of filling a new field.
      case 22: setNumber(kContrast, 19); break;
      case 23:
      case 24: setNumber(kWizardState, 0); break;
      case 25:
        if (number(kVisibility) == 2) setNumber(kVisibility, 1);
        break;
      case 26: emptyText(kTlSourceName); break;
      case 27: setNumber(kBadThreshold, 10); break;
      case 28: setNumber(kDefaultStatus, 0); break;
      case 29: setNumber(kHttpPort, 80); break;
      case 30:
        setNumber(kReciprocalRtp1, 0);
        setNumber(kReciprocalRtp2, 0);
        setNumber(kReciprocalRtp3, 0);
        break;
      case 31: setNumber(kAesMode, 0); break;
      case 32:
        setNumber(kLineGainLeft, lineGain);
        setNumber(kLineGainRight, lineGain);
        setNumber(kStreamInterface2, 1);
        setNumber(kHeadphoneOutput, 0);
        break;
      // Version 33 records already hold this byte, yet it is reset for them as well.
      case 33: setNumber(kHeadphoneOutput, 0); break;
      case 34:
        if (number(kScreenTimeout) == 0) setNumber(kScreenTimeout, 3);
        break;
      case 35: {
        emptyText(kTlDestinationName);
        const uint32_t mode = number(kEncoderMode);
        // Tests the mode stored in the record; with any other mode the mono setting is kept.
        if (mode >= 9 && mode <= 11) setNumber(kTransmitMono, 0);
        setNumber(kAutoBackfeed, 0);
        break;
      }
      case 36: emptyText(kSipDomain); break;
      default: break;
    }
  }
  setNumber(kRecordVersion, kVersion);
}
