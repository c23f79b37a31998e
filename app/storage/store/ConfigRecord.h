// The unit's settings as one record: the 920-byte little-endian image of dovuvez.conf,
// read and written field by field at fixed offsets, with the factory defaults, the
// migration of older record versions and the rule that every text field ends in a
// NUL. Not the file handling (MyStore reads and writes the file) and not the network
// settings, which live in NetConfig.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ConfigRecord {
 public:
  static constexpr int kSize = 920;
  static constexpr uint32_t kVersion = 37;
  static constexpr int kProfileWords = 18;  // words 0..17 of a coding profile

  enum class Kind : uint8_t { u8, i8, u16, i16, u32, i32, text, block };
  struct Field {
    uint16_t offset;
    uint16_t width;
    Kind kind;
  };

  // The fields, by the name of what they hold.
  static constexpr Field kRecordVersion{0, 4, Kind::u32};
  static constexpr Field kPassword{4, 31, Kind::text};
  static constexpr Field kTimezone{35, 2, Kind::i16};
  static constexpr Field kDeviceName{37, 31, Kind::text};
  static constexpr Field kNtpServer{68, 31, Kind::text};
  static constexpr Field kDirectoryGroup{99, 31, Kind::text};
  static constexpr Field kScreenTimeout{130, 4, Kind::u32};
  static constexpr Field kDirectoryServer{134, 51, Kind::text};
  static constexpr Field kAutoanswer{185, 4, Kind::u32};
  static constexpr Field kSounds{189, 4, Kind::u32};
  static constexpr Field kGroupPassword{193, 31, Kind::text};
  static constexpr Field kPushPort{224, 4, Kind::u32};
  static constexpr Field kSipServer{228, 51, Kind::text};
  static constexpr Field kStreamInterface{279, 1, Kind::u8};
  static constexpr Field kDirectoryListenPort{280, 2, Kind::u16};
  static constexpr Field kParportInputs{282, 8, Kind::block};
  static constexpr Field kParportOutputs{290, 8, Kind::block};
  static constexpr Field kVisibility{298, 1, Kind::u8};
  static constexpr Field kSipUser{299, 51, Kind::text};
  static constexpr Field kSipPassword{350, 51, Kind::text};
  static constexpr Field kSipPort{401, 2, Kind::u16};
  static constexpr Field kAutoredial{403, 2, Kind::u16};
  static constexpr Field kContrast{405, 2, Kind::u16};
  static constexpr Field kWizardState{407, 2, Kind::u16};
  static constexpr Field kRouting{409, 1, Kind::u8};
  static constexpr Field kInputModeLeft{410, 1, Kind::u8};
  static constexpr Field kInputModeRight{411, 1, Kind::u8};
  static constexpr Field kMicGainLeft{412, 1, Kind::i8};
  static constexpr Field kMicGainRight{413, 1, Kind::i8};
  static constexpr Field kInputSource{414, 1, Kind::u8};
  static constexpr Field kUmtsCountry{415, 2, Kind::u16};
  static constexpr Field kUmtsDialNumber{417, 21, Kind::text};
  static constexpr Field kUmtsPin{438, 21, Kind::text};
  static constexpr Field kUmtsProtocol{459, 2, Kind::u16};
  static constexpr Field kUmtsAccountName{461, 21, Kind::text};
  static constexpr Field kUmtsAccountPassword{482, 21, Kind::text};
  static constexpr Field kUmtsAccessUrl{503, 61, Kind::text};
  static constexpr Field kDns1{564, 4, Kind::u32};
  static constexpr Field kDns2{568, 4, Kind::u32};
  static constexpr Field kEncoderMode{572, 4, Kind::u32};
  static constexpr Field kTransmitMono{576, 1, Kind::u8};
  static constexpr Field kMinBitrate{577, 4, Kind::u32};
  static constexpr Field kMaxBitrate{581, 4, Kind::u32};
  static constexpr Field kActiveProfile{641, 2, Kind::u16};
  static constexpr Field kMulticastTtl{643, 2, Kind::u16};
  static constexpr Field kWlanProtocol{645, 1, Kind::u8};
  static constexpr Field kWlanEssid{646, 35, Kind::text};
  static constexpr Field kWlanKey{681, 65, Kind::text};
  static constexpr Field kGpioSource1{746, 31, Kind::text};
  static constexpr Field kGpioSource2{777, 31, Kind::text};
  static constexpr Field kTlTransmit{808, 4, Kind::i32};
  static constexpr Field kTlReceive{812, 4, Kind::i32};
  static constexpr Field kLayer2PayloadType{816, 2, Kind::i16};
  static constexpr Field kTlSourceName{818, 17, Kind::text};
  static constexpr Field kBadThreshold{835, 2, Kind::i16};
  static constexpr Field kDefaultStatus{837, 2, Kind::u16};
  static constexpr Field kHttpPort{839, 4, Kind::i32};
  static constexpr Field kReciprocalRtp1{843, 1, Kind::u8};
  static constexpr Field kReciprocalRtp2{844, 1, Kind::u8};
  static constexpr Field kReciprocalRtp3{845, 1, Kind::u8};
  static constexpr Field kAesMode{846, 1, Kind::u8};
  static constexpr Field kLineGainLeft{847, 1, Kind::u8};
  static constexpr Field kLineGainRight{848, 1, Kind::u8};
  static constexpr Field kStreamInterface2{849, 1, Kind::u8};
  static constexpr Field kHeadphoneOutput{850, 1, Kind::u8};
  static constexpr Field kTlDestinationName{851, 17, Kind::text};
  static constexpr Field kAutoBackfeed{868, 1, Kind::u8};
  static constexpr Field kSipDomain{869, 51, Kind::text};

  // The length of a record of this version, the end of the last field it has; 0 above
  // version 100. Versions without a layout of their own (0..16, 38..100) are read in
  // this version's layout and so have its length.
  static int versionLength(uint32_t version);
  // Versions whose layout is known, this one and those the migration starts from.
  static bool knownVersion(uint32_t version) { return version >= 17 && version <= kVersion; }
  // The end of the whole fields within the first length bytes: the offset of the
  // first field that the length cuts or leaves out (kSize when it holds them all).
  static int wholeFieldsEnd(int length);
  // Every byte from offset on takes the value it has in other.
  void copyTail(const ConfigRecord& other, int offset);

  // The field of coding-profile word 4..17 (variables 62..75).
  static Field profileWordField(int word);
  // Every text field, in record order.
  static const Field* textFields(int& count);

  ConfigRecord() { bytes_.fill(0); }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  // A number field widened to 32 bits (sign-extended for signed kinds).
  uint32_t number(Field f) const;
  // Stores the low bits of value that fit the field.
  void setNumber(Field f, uint32_t value);
  // The text up to its NUL (or the field's end).
  std::string text(Field f) const;
  // At most width - 1 characters, the rest NUL-padded.
  void setText(Field f, std::string_view value);
  // Sets only the first byte to NUL ("emptying" a field of an older record).
  void emptyText(Field f) { bytes_[f.offset] = 0; }
  const uint8_t* block(Field f) const { return bytes_.data() + f.offset; }
  void setBlock(Field f, const uint8_t* value);

  uint32_t version() const { return number(kRecordVersion); }

  // The factory settings; lineGain is the line-input gain default of the board.
  void buildDefaults(uint8_t lineGain);
  // Sets the active profile to 1 and copies its words into the record.
  void applyDefaultProfile();
  // Runs the migration rows from version's row on (17..36) and sets the version 37.
  void migrate(uint32_t fromVersion, uint8_t lineGain);
  // Writes a NUL into the last byte of every text field.
  void terminateTexts();
  // The constructor's clearing before a read: first and last byte of every text field.
  void clearTextEnds();

  // The line-input gain default for a main CPLD type.
  static uint8_t lineGainFor(uint8_t cpldType) { return cpldType == 2 ? 8 : 0; }

 private:
  std::array<uint8_t, kSize> bytes_;
};

static_assert(sizeof(std::array<uint8_t, ConfigRecord::kSize>) == 920, "the record is 920 bytes");
static_assert(ConfigRecord::kSipDomain.offset + ConfigRecord::kSipDomain.width ==
                  ConfigRecord::kSize,
              "the last field ends the 920-byte record");
