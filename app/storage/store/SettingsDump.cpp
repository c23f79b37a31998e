/*
 * Prints a configuration record as labelled lines, driven by one table that gives each line its
 * label, its field and the form of its value. printRecord walks the table in order and printValue
 * chooses the output by form, so a further line of an existing form needs only a table entry. The
 * record is only read, and nothing is kept between calls.
 */
#include "SettingsDump.h"

#include <cstdio>
#include <string>

#include "ConfigRecord.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

namespace {

using R = ConfigRecord;

// The form also decides how the record is read: text, secret and bare go through text(), number
// and address through number(), bytes through block(). An entry's form must therefore suit its
// field. Unlike text, bare gets no closing quote.
enum class Form { text, secret, bare, number, address, bytes };

// The label carries its own spacing and any opening quote. A text or secret entry whose label
// lacks the quote would print an unbalanced line.
struct Line {
  const char* label;
  R::Field field;
  Form form;
};

// The labels that open with "'" are followed by the text and a closing "'".
constexpr Line kLines[] = {
    {"dovuvez.conf version: ", R::kRecordVersion, Form::number},
    {"Password            : '", R::kPassword, Form::secret},
    {"Timezone, mins east : ", R::kTimezone, Form::number},
    {"Machine name        : '", R::kDeviceName, Form::text},
    {"NTP server          : '", R::kNtpServer, Form::text},
    {"Group name          : '", R::kDirectoryGroup, Form::text},
    {"Screen timeout, secs: ", R::kScreenTimeout, Form::number},
    {"TAVIX server        : '", R::kDirectoryServer, Form::text},
    {"ipccAutoanswer      : ", R::kAutoanswer, Form::number},
    {"Sounds setting      : ", R::kSounds, Form::number},
    {"Group password      : '", R::kGroupPassword, Form::secret},
    {"RTP push port       : ", R::kPushPort, Form::number},
    {"SIP server          : '", R::kSipServer, Form::text},
    {"Streaming interface : ", R::kStreamInterface, Form::number},
    {"Listen port         : ", R::kDirectoryListenPort, Form::number},
    {"Parallel port input :", R::kParportInputs, Form::bytes},
    {"Parallel port output:", R::kParportOutputs, Form::bytes},
    {"Device visibility   : ", R::kVisibility, Form::number},
    {"SIP user name       : '", R::kSipUser, Form::text},
    {"SIP user password   : '", R::kSipPassword, Form::secret},
    {"SIP port            : ", R::kSipPort, Form::number},
    {"Autoredial          : ", R::kAutoredial, Form::number},
    {"Frontpanel contrast : ", R::kContrast, Form::number},
    {"Setup wizard        : ", R::kWizardState, Form::number},
    {"Eth routing (?)     : ", R::kRouting, Form::number},
    {"Audio in mode left  : ", R::kInputModeLeft, Form::number},
    {"Audio in mode right : ", R::kInputModeRight, Form::number},
    {"Audio in gain left  : ", R::kMicGainLeft, Form::number},
    {"Audio in gain right : ", R::kMicGainRight, Form::number},
    {"Audio input source  : ", R::kInputSource, Form::number},
    {"UMTS country        : ", R::kUmtsCountry, Form::number},
    {"UMTS number         : '", R::kUmtsDialNumber, Form::text},
    {"UMTS pin            : '", R::kUmtsPin, Form::secret},
    {"UMTS protocol       : ", R::kUmtsProtocol, Form::number},
    {"UMTS account name   : '", R::kUmtsAccountName, Form::text},
    {"UMTS account passwd : '", R::kUmtsAccountPassword, Form::secret},
    {"UMTS URL            : '", R::kUmtsAccessUrl, Form::text},
    {"DNS IP 1            : ", R::kDns1, Form::address},
    {"DNS IP 2            : ", R::kDns2, Form::address},
    {"Encoder mode        : ", R::kEncoderMode, Form::number},
    {"Transmit mono       : ", R::kTransmitMono, Form::number},
    {"Min bitrate kbit/s  : ", R::kMinBitrate, Form::number},
    {"Max bitrate kbit/s  : ", R::kMaxBitrate, Form::number},
    {"Active profile      : ", R::kActiveProfile, Form::number},
    {"Multicast TTL       : ", R::kMulticastTtl, Form::number},
    {"WLAN protocol       : ", R::kWlanProtocol, Form::number},
    {"WLAN SSID           : '", R::kWlanEssid, Form::text},
    {"WLAN key            : '", R::kWlanKey, Form::secret},
    {"TL GPIO source 1    : '", R::kGpioSource1, Form::text},
    {"TL GPIO source 2    : '", R::kGpioSource2, Form::text},
    {"TL xmt channel      : ", R::kTlTransmit, Form::number},
    {"TL rcv channel      : ", R::kTlReceive, Form::number},
    {"Layer-2 payload type: ", R::kLayer2PayloadType, Form::number},
    {"TL SRC name         : '", R::kTlSourceName, Form::text},
    {"TL DST name         : '", R::kTlDestinationName, Form::text},
    {"Bad threshold       : ", R::kBadThreshold, Form::number},
    {"Def status screen   : ", R::kDefaultStatus, Form::number},
    {"HTTP port           : ", R::kHttpPort, Form::number},
    {"Reciprocal RTP 1    : ", R::kReciprocalRtp1, Form::number},
    {"Reciprocal RTP 2    : ", R::kReciprocalRtp2, Form::number},
    {"Reciprocal RTP 3    : ", R::kReciprocalRtp3, Form::number},
    {"AES/EBU output mode : ", R::kAesMode, Form::number},
    {"Line Input Gain L   : ", R::kLineGainLeft, Form::number},
    {"Line Input Gain R   : ", R::kLineGainRight, Form::number},
    {"Stream Interface 2  : ", R::kStreamInterface2, Form::number},
    {"Headphone output    : ", R::kHeadphoneOutput, Form::number},
    {"Auto backfeed       : ", R::kAutoBackfeed, Form::number},
    {"SIP domain          : ", R::kSipDomain, Form::bare},
};

bool isSigned(R::Kind kind) {
  return kind == R::Kind::i8 || kind == R::Kind::i16 || kind == R::Kind::i32;
}

void printValue(const ConfigRecord& record, const Line& line, QNTprint& out) {
  switch (line.form) {
    case Form::text:
    case Form::bare: out << record.text(line.field).c_str(); break;
    // An empty secret prints as '' and a set one as the mask, so the dump shows whether a password
    // exists but neither its characters nor its length.
    case Form::secret:
      if (!record.text(line.field).empty()) out << SettingsDump::kSecretMask;
      break;
    case Form::number: {
      // The value is held as 32 unsigned bits, so the field's kind decides the reading: 0xFFFFFFC4
      // prints as -60 for a signed kind and as 4294967236 for the others.
      const uint32_t v = record.number(line.field);
      if (isSigned(line.field.kind))
        out << static_cast<int>(static_cast<int32_t>(v));
      else
        out << static_cast<unsigned int>(v);
      break;
    }
    case Form::address: {
      // Sixteen bytes hold the longest dotted quad, 15 characters, and its terminating zero.
      char text[16];
      out << QNTipv4ToText(record.number(line.field), text);
      break;
    }
    case Form::bytes: {
      const uint8_t* bytes = record.block(line.field);
      // Each byte brings its own leading space, which is why the labels of these entries end at
      // the colon: the bytes 1 and 255 print as " 01 FF".
      for (int i = 0; i < line.field.width; ++i) {
        // Room for a space, two digits and the terminating zero; a uint8_t needs no more than two
        // hexadecimal digits.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        out << hex;
      }
      break;
    }
  }
  // Must agree with the labels in kLines: the forms closed here are the ones whose labels open a
  // quote.
  if (line.form == Form::text || line.form == Form::secret) out << "'";
}

}  // namespace

// The newline is added here for every form, so printValue must not end its output with one.
void SettingsDump::printRecord(const ConfigRecord& record, QNTprint& out) {
  for (const Line& line : kLines) {
    out << line.label;
    printValue(record, line, out);
    out << QNmNl;
  }
}
