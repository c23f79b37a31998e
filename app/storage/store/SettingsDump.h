// The readable dump of the configuration record for diagnostics and support: one
// labelled line per field in a fixed order, secrets shown only as eight asterisks.
// Not a format that anything reads back: the export (XML, zip) is.
#pragma once

class ConfigRecord;
class QNTprint;

class SettingsDump {
 public:
  static constexpr const char* kSecretMask = "********";

  // The record lines, each ended with the printer's newline.
  static void printRecord(const ConfigRecord& record, QNTprint& out);
};
