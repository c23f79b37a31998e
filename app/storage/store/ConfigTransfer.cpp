// The configuration export and import of MyStore (message 172): the record, the flash
// interfaces file and the phonebook as an XML file with base64 parts or as a zip
// archive, and such files read back and applied through the store's own writers.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "MyStore.h"
#include "QNFTlib/containers/QNTbase64Enc.h"
#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/files/QNFtmpFileName.h"
#include "QNFTlib/files/QNTfileReplacer.h"
#include "QNFTlib/files/QNTreadSer3buf.h"
#include "QNFTlib/files/QNTsyncedFile.h"
#include "QNFTlib/memory/QNTmemfile.h"
#include "QNFTlib/time/QNTti64.h"
#include "QNFTlib/xml/QNFdecodeBase64Lines.h"
#include "QNFTlib/xml/QNTxmlAttrs.h"
#include "QNFTlib/xml/QNTxmlDtaBuf.h"
#include "QNFTlib/xml/QNTxmlFileSrc.h"
#include "QNFTlib/xml/QNTxmlParser.h"
#include "QNFTlib/zip/QNTunzipfile.h"
#include "QNFTlib/zip/QNTzipErrors.h"
#include "QNFTlib/zip/QNTzipfile.h"
#include "app/common/MessageCodes.h"
#include "platform/board/Board.h"

namespace {
constexpr uint32_t kOpExportXml = 0;
constexpr uint32_t kOpImportXml = 1;
constexpr uint32_t kOpExportZip = 2;
// Base64 lines of 80 characters.
constexpr int32_t kGroupsPerLine = 20;
constexpr int kXmlChunk = 1000;

// The three parts: file in the configuration folder and its XML description.
struct Part {
  const char* file;
  const char* description;
};
constexpr Part kSystem{MyStore::kRecordFile, "SysConfigV1"};
constexpr Part kNetwork{"interfaces", "NetworkV1"};
constexpr Part kPhonebook{MyStore::kBuddyFile, "BuddyListV1"};

void removeFile(const std::string& path) { ::unlink(platform::unitPath(path).c_str()); }

using R = ConfigRecord;

// Fields an imported record must hold within what the unit can use: a value outside
// would reach every process through the hub.
struct Bound {
  R::Field field;
  const char* name;
  int64_t low;
  int64_t high;
};
constexpr int64_t kHighestPort = 65535;
constexpr int64_t kHighestCodecMode = 13;
constexpr int64_t kHighestTtl = 255;
constexpr int64_t kHighestPayloadType = 127;
constexpr Bound kBounds[] = {
    {R::kTimezone, "time zone", -NTPquerier::kZoneLimitMinutes, NTPquerier::kZoneLimitMinutes},
    {R::kPushPort, "RTP push port", 1, kHighestPort},
    {R::kEncoderMode, "encoder mode", 0, kHighestCodecMode},
    {R::kMulticastTtl, "multicast TTL", 1, kHighestTtl},
    {R::kLayer2PayloadType, "layer-2 payload type", 0, kHighestPayloadType},
    {R::kHttpPort, "HTTP port", 1, kHighestPort},
};

int64_t signedValue(const ConfigRecord& record, R::Field f) {
  const uint32_t v = record.number(f);
  switch (f.kind) {
    case R::Kind::i8:
    case R::Kind::i16:
    case R::Kind::i32: return static_cast<int32_t>(v);
    default: return v;
  }
}

// Appends one part's element; false when the file cannot be encoded.
bool appendPart(std::string& text, const Part& part, const QNTmemfile& file,
                QNTbase64Enc& encoder) {
  if (file.size() > static_cast<uint64_t>(INT32_MAX)) return false;
  const char* base64 = encoder.encode(file.data(), static_cast<int32_t>(file.size()));
  if (base64 == nullptr) return false;
  text += "  <global description=\"";
  text += part.description;
  text += "\">\r\n";
  text += base64;
  text += "\r\n  </global>\r\n";
  return true;
}

}  // namespace

// ---- message 172 --------------------------------------------------------------

void MyStore::configTransfer(QNTudpcommMsg& message) {
  QNTastr text;
  uint32_t operation = 0;
  if (!message.getAstr(text) || !message.getU32(operation)) return;
  const std::string file(text.text(), static_cast<size_t>(text.length()));
  // A refused import is reported to the connection that asked for it.
  const QNTudpcommHeader header = QNTudpClient::headerOf(message);
  importAsker_ = header.source != 0 ? -static_cast<int>(header.source) : kHTML;
  switch (operation) {
    case kOpExportXml:
    case kOpExportZip: {
      if (operation == kOpExportXml)
        (void)exportXml(file);
      else
        (void)exportZip(file);
      // html learns the export is over either way; a failed one left no file.
      QNTudpcommMsg reply(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
      reply.putU32(ipd_stor_configTransfer).putAstr(text).putU32(operation + 1);
      send(kHTML, reply);
      break;
    }
    case kOpImportXml: importXml(file); break;
    default: {
      uint32_t flags = 0;
      if (message.getU32(flags)) importZip(file, flags);
      break;
    }
  }
}

bool MyStore::checkTransferPath(const std::string& path, const char* what) {
  if (QNFisTmpFileName(path)) return true;
  logLine(3,
          std::string(what) + " refused: " + platform::escapeLine(path) + " is not a file in /tmp");
  return false;
}

void MyStore::flushRecordForExport() {
  // As the poll's write: the stamp stays when the write fails, so it is tried again.
  if (configChangedAt_ != 0) writeRecord();
}

// ---- export -------------------------------------------------------------------

int MyStore::exportXml(const std::string& path) {
  if (!checkTransferPath(path, "Config-XML export")) return 0;
  flushRecordForExport();
  logLine(1, "Creating config-XML " + platform::escapeLine(path));
  // An earlier export at this name must not pass for this one.
  removeFile(path);
  QNTmemfile system, network, phonebook;
  if (system.open((folder_ + kSystem.file).c_str()) != 0 ||
      network.open((folder_ + kNetwork.file).c_str()) != 0)
    return 0;
  const bool withPhonebook = phonebook.open((folder_ + kPhonebook.file).c_str()) == 0;
  QNTbase64Enc encoder;
  encoder.lineBreak = "\r\n";
  encoder.groupsPerLine = kGroupsPerLine;
  std::string text = "<configuration>\r\n";
  if (!appendPart(text, kSystem, system, encoder) ||
      !appendPart(text, kNetwork, network, encoder) ||
      (withPhonebook && !appendPart(text, kPhonebook, phonebook, encoder)))
    return 0;
  text += "</configuration>\r\n";
  // Written beside the target and renamed at the end: the name holds the whole
  // export or nothing, and a link put there is replaced, never written through.
  QNTfileReplacer target;
  FILE* stream = target.create(path);
  if (stream == nullptr) return 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (std::fclose(stream) != 0 || !written) {
    target.discard();
    return 0;
  }
  return target.commit() ? 1 : 0;
}

int MyStore::exportZip(const std::string& path) {
  if (!checkTransferPath(path, "Config-ZIP export")) return 0;
  flushRecordForExport();
  removeFile(path);
  QNTfileReplacer target;
  FILE* stream = target.create(path);
  if (stream == nullptr) return 0;
  std::fclose(stream);
  QNTzipfile zip;
  zip.stripFolders = 1;
  zip.addFile((folder_ + kSystem.file).c_str());
  zip.addFile((folder_ + kNetwork.file).c_str());
  zip.addFile((folder_ + kPhonebook.file).c_str());
  // The archive goes into the new temporary file; a failed write removes it.
  if (zip.write(target.temporaryPath().c_str(), true) != 0) {
    target.discard();
    return 0;
  }
  return target.commit() ? 1 : 0;
}

// ---- import -------------------------------------------------------------------

void MyStore::importXml(const std::string& path) {
  if (!checkTransferPath(path, "Config-XML import")) return;
  struct stat st {};
  QNTxmlFileSrc source(path.c_str(), kXmlChunk);
  // Only a regular file of its own is read, never one behind a link.
  if (!source.isOpen() || ::lstat(platform::unitPath(path).c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    logLine(1, "Config-XML: Cannot open " + platform::escapeLine(path));
    return;
  }
  // The size is known before a byte of the document is read.
  if (static_cast<uint64_t>(st.st_size) > kImportMaxXml) {
    source.close();
    removeFile(path);
    refuseImport(kImportTooLarge, "Config-XML: ",
                 "file of " + std::to_string(st.st_size) + " bytes is too large (at most " +
                     std::to_string(kImportMaxXml) + ")");
    return;
  }
  QNTbyteArray parts[3];  // phonebook, system, network
  bool formatError = false, base64Error = false, tooLarge = false;
  try {
    QNTxmlParser parser(&source);
    QNTxmlDtaBuf sink;
    if (parser.nextToken(nullptr) != QNTxmlParser::kStart ||
        std::string(parser.token()) != "<configuration>")
      throw QNTxmlParser::Err{};
    for (;;) {
      const int type = parser.nextToken(&sink);
      const std::string token = parser.token();
      if (type == QNTxmlParser::kEndTag && token == "</configuration>") break;
      if (type != QNTxmlParser::kStartAttrs || (token != "<global " && token != "<global\t"))
        throw QNTxmlParser::Err{};
      if (parser.nextToken(&sink) != QNTxmlParser::kAttrsEnd) throw QNTxmlParser::Err{};
      QNTbyteArray* target = nullptr;
      QNTxmlAttrs attrs;
      if (sink.chars() != nullptr && attrs.parseInPlace(sink.chars()) == 1 &&
          std::string(attrs.name(0)) == "description") {
        const std::string value = attrs.value(0);
        if (value == kSystem.description)
          target = &parts[1];
        else if (value == kPhonebook.description)
          target = &parts[0];
        else if (value == kNetwork.description)
          target = &parts[2];
      }
      if (parser.nextToken(&sink) != QNTxmlParser::kEndTag) throw QNTxmlParser::Err{};
      if (target != nullptr && QNFdecodeBase64Lines(sink.chars(), *target) != 1) {
        base64Error = true;
        break;
      }
      if (target != nullptr && static_cast<uint64_t>(target->length()) > kImportMaxMember) {
        tooLarge = true;
        break;
      }
    }
  } catch (const QNTxmlParser::Err&) {
    formatError = true;
  }
  source.close();
  removeFile(path);
  if (formatError) {
    refuseImport(kImportFormatError, "Config-XML: ", "XML format error");
    return;
  }
  if (base64Error) {
    refuseImport(kImportBase64Error, "Config-XML: ", "Base64 encoding error");
    return;
  }
  if (tooLarge) {
    refuseImport(kImportTooLarge, "Config-XML: ",
                 "a part is larger than " + std::to_string(kImportMaxMember) + " bytes");
    return;
  }
  applyImported(parts[0], parts[1], parts[2]);
}

void MyStore::importZip(const std::string& path, uint32_t flags) {
  if (!checkTransferPath(path, "Config-ZIP import")) return;
  logLine(1, "Config-ZIP: Accept file " + platform::escapeLine(path) +
                 ", flags = " + std::to_string(flags));
  struct stat st {};
  if (::lstat(platform::unitPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // Not a file of its own (missing, or a link): nothing is read and nothing removed.
    refuseImport(kZipCannotOpen, "Config-ZIP: ",
                 "Cannot open ZIP archive, error " + std::to_string(kZipCannotOpen));
    return;
  }
  QNTunzipfile zip;
  zip.maxEntrySize = kImportMaxMember;
  const int opened = zip.open(path.c_str());
  if (opened != 0) {
    removeFile(path);
    refuseImport(opened,
                 "Config-ZIP: ", "Cannot open ZIP archive, error " + std::to_string(opened));
    return;
  }
  QNTbyteArray phonebook, system, network;
  struct Wanted {
    uint32_t bit;
    const char* member;
    QNTbyteArray& into;
  };
  const Wanted wanted[] = {{kImportPhonebook, kPhonebook.file, phonebook},
                           {kImportSystem, kSystem.file, system},
                           {kImportNetwork, kNetwork.file, network}};
  for (const Wanted& w : wanted) {
    if ((flags & w.bit) == 0) continue;
    // extract takes the first member of the name: that one must be a file's bytes.
    for (int i = 0; i < zip.entries().count(); ++i) {
      const QNTunzipfile::FI& entry = *zip.entries().at(i);
      if (!entry.name.equals(w.member)) continue;
      if (entry.link) {
        refuseImport(kImportLinkMember,
                     "Config-ZIP: ", std::string(w.member) + " is a symbolic link");
        return;
      }
      break;
    }
    const int code = zip.extract(w.member, w.into);
    if (code != 0) {
      refuseImport(code, "Config-ZIP: ", "ZIP extract error " + std::to_string(code));
      return;
    }
  }
  applyImported(phonebook, system, network);
  removeFile(path);
}

void MyStore::refuseImport(int code, const char* prefix, const std::string& reason) {
  logLine(1, prefix + reason);
  QNTudpcommMsg notice(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  notice.putU32(ipd_core_notice)
      .putString((kImportRefusedHead + reason).c_str())
      .putU32(static_cast<uint32_t>(code))
      .putU64(static_cast<uint64_t>(QNTti64::now().t));
  send(importAsker_, notice);
}

std::string MyStore::recordFault(const QNTbyteArray& system) {
  const int length = system.length();
  if (length < 4) return std::to_string(length) + " bytes hold no record version";
  ConfigRecord probe;
  std::memcpy(probe.data(), system.data(), 4);
  const uint32_t version = probe.version();
  if (!ConfigRecord::knownVersion(version))
    return "record version " + std::to_string(version) + " is not known";
  const int expected = ConfigRecord::versionLength(version);
  if (length < expected || length > ConfigRecord::kSize) {
    return std::to_string(length) + " bytes, a V" + std::to_string(version) + " record has " +
           (expected == ConfigRecord::kSize
                ? std::to_string(expected)
                : std::to_string(expected) + " to " + std::to_string(ConfigRecord::kSize));
  }
  // The record as the reader makes it, older versions migrated.
  std::memcpy(probe.data(), system.data(), static_cast<size_t>(length));
  probe.terminateTexts();
  if (version != ConfigRecord::kVersion)
    probe.migrate(version, ConfigRecord::lineGainFor(cpldType()));
  for (const Bound& b : kBounds) {
    const int64_t value = signedValue(probe, b.field);
    if (value < b.low || value > b.high)
      return std::string(b.name) + " " + std::to_string(value) + " is outside " +
             std::to_string(b.low) + ".." + std::to_string(b.high);
  }
  return {};
}

std::string MyStore::networkFault(const QNTbyteArray& network) {
  const std::string_view text(reinterpret_cast<const char*>(network.data()),
                              static_cast<size_t>(network.length()));
  if (text.find('\0') != std::string_view::npos) return "not a text file";
  NetConfig probe(folder_, clock_);
  const int parsed = probe.parseInterfaces(text);
  if (parsed != 0) return "settings the reader refuses, error " + std::to_string(parsed);
  if (probe.dhcp(NetConfig::kEth0) == 0 && probe.address(NetConfig::kEth0) == 0)
    return "no settings for eth0";
  return {};
}

void MyStore::applyImported(const QNTbyteArray& phonebook, const QNTbyteArray& system,
                            const QNTbyteArray& network) {
  // Every part is checked before the first one replaces anything.
  BuddyList list;
  if (phonebook.length() > 0) {
    QNTreadSer3buf in(phonebook.data(), phonebook.length());
    const int code = list.readSerial3(in);
    if (code != 0) {
      refuseImport(code, "Config-UPD: ", "Cannot read buddy list, error " + std::to_string(code));
      return;
    }
  }
  if (system.length() > 0) {
    const std::string fault = recordFault(system);
    if (!fault.empty()) {
      refuseImport(kImportBadRecord, "Config-UPD: ", std::string(kRecordFile) + ": " + fault);
      return;
    }
  }
  if (network.length() > 0) {
    const std::string fault = networkFault(network);
    if (!fault.empty()) {
      refuseImport(kImportBadNetwork, "Config-UPD: ", std::string(kNetwork.file) + ": " + fault);
      return;
    }
  }
  std::string line = "Config-UPD: Apply for";
  if (phonebook.length() > 0) line += " - buddies";
  if (system.length() > 0) line += " - system";
  if (network.length() > 0) line += " - network";
  logLine(1, line);
  if (phonebook.length() > 0) {
    if (writeBuddies(list) == 1) {
      QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
      message.putU32(ipd_core_buddyList);
      list.encode(message);
      send(0, message);
    } else {
      logLine(1, "Config-UPD: Cannot store buddy list to file");
    }
  }
  // A record that cannot be written is logged by writeConfig; the import goes on.
  if (system.length() > 0) (void)writeConfig(system.data(), system.length());
  if (network.length() > 0) {
    // The same synced replacement as the store's own network files: the file is renamed
    // into place only once its temporary file is complete and on flash.
    const std::string real = platform::unitPath(net_.flashInterfacesPath());
    if (QNTsyncedFile::replace(real + ".tmp", real, network.data(),
                               static_cast<size_t>(network.length())) != QNTsyncedFile::kOk)
      logLine(3, "Cannot write " + net_.flashInterfacesPath());
  }
  if (system.length() == 0 && network.length() == 0) return;
  logLine(1, "Config-UPD: Config changed: Re-int & send sysvar update");
  configChangedAt_ = 0;
  const std::string notices = readConfig();
  if (!notices.empty()) logLine(3, "Config-UPD: Re-init error ," + notices);
  QNTudpcommMsg message(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  message.putU32(ipd_core_sysvarUpdate);
  encodeAll(message);
  send(0, message);
}
