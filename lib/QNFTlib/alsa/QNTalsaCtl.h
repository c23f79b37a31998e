// Reads and writes single elements of a sound card's control interface by a part of
// their name: integers and IEC958 channel-status blocks, one access at a time, or
// through value objects bound in advance. The factory self-test drives the AES/EBU
// transmitter and reads its receiver with it. Not a mixer (QNTalsaMixer is) and not for
// several threads: one thread uses an object.
//
// A text names the element whose name contains it; of several such elements the last
// one the card lists is taken. Search failures leave their text in errorText():
//   -1 "Could not allocate memory (%p,%p)"  no handle, or no element list
//   -2 "Could not retreive list"            the card cannot be listed
//   -3 "Could not allocate list"            no space for the list
//   -4 "Could not find element in list"     the second listing failed
//   -5 "No control available"               no element, no text, or no name holds it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

typedef struct _snd_ctl snd_ctl_t;
typedef struct _snd_ctl_elem_id snd_ctl_elem_id_t;
typedef struct _snd_ctl_elem_value snd_ctl_elem_value_t;

// One element's value as read or to be written: an integer, or the 24 channel-status
// bytes followed by the rest of an IEC958 block.
struct QNTalsaCtlRecord {
  static constexpr int32_t kInteger = 0;
  static constexpr int32_t kIec958 = 1;
  static constexpr int kBytes = 512;
  static constexpr int kStatusBytes = 24;

  int32_t kind = kInteger;
  std::array<uint8_t, kBytes> value{};

  static QNTalsaCtlRecord integer(int32_t v);
  // An IEC958 block whose first channel-status byte is byte0, all others 0.
  static QNTalsaCtlRecord iec958(uint8_t byte0);
  int32_t asInteger() const;
  void setInteger(int32_t v);
  uint8_t status(int i) const { return value[static_cast<std::size_t>(i)]; }
};

class QNTalsaCtl {
 public:
  static constexpr int kTextSize = 512;
  static constexpr int kCachedSlots = 512;
  // The code of a device text that names no card and device ("name:card,device").
  static constexpr int kBadDeviceText = -22;

  QNTalsaCtl() = default;
  ~QNTalsaCtl();
  QNTalsaCtl(const QNTalsaCtl&) = delete;
  QNTalsaCtl& operator=(const QNTalsaCtl&) = delete;

  // Opens the control interface of the card of a device text ("hw:0,1" opens "hw:0"),
  // blocking; 0 at once when that text is already open. A negative ALSA code when it
  // cannot be opened, kBadDeviceText for a text without a comma after a colon; both
  // leave the object closed with the error in errorText().
  int open(const char* device);
  void close();
  // The element whose name holds name, into the record and out: 0, or -2 when it was
  // not found or could not be read.
  int read(QNTalsaCtlRecord* out, const char* name, int32_t kind);
  // Writes the record (its kind chooses integer or IEC958) into the element whose name
  // holds name (slot -1), or through the value bound at slot: 0, -2 when none was
  // found or bound, else the negative ALSA result with its text in errorText().
  int write(const QNTalsaCtlRecord& record, const char* name, int slot = -1);
  // For each of count texts, binds a value of the element it names at the text's index
  // and reads it: the number bound. A read that fails for another reason than a missing
  // element leaves "Unable to read S/PDIF state: " and ALSA's text in errorText().
  int bind(const char* const* texts, int count);
  void releaseFirstCached();
  // Clears the last record, the element name and the device text.
  void clearTexts();

  bool isOpen() const { return handle_ != nullptr; }
  const char* device() const { return device_.data(); }
  const char* elementName() const { return elementName_.data(); }
  const char* errorText() const { return errorText_.data(); }
  const QNTalsaCtlRecord& record() const { return record_; }

 private:
  // The id of the element a text names (allocated, the caller frees it), or null with
  // *result set to one of the search codes.
  snd_ctl_elem_id_t* find(const char* text, int* result);
  void setError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void freeValue();
  static void fromRecord(snd_ctl_elem_value_t* value, const QNTalsaCtlRecord& record);
  static void toRecord(const snd_ctl_elem_value_t* value, int32_t kind, QNTalsaCtlRecord* record);
  static void copyText(std::array<char, kTextSize>& to, const char* text);

  std::array<char, kTextSize> device_{};
  std::array<char, kTextSize> elementName_{};
  snd_ctl_t* handle_ = nullptr;
  snd_ctl_elem_value_t* value_ = nullptr;
  std::array<snd_ctl_elem_value_t*, kCachedSlots> cached_{};
  QNTalsaCtlRecord record_;
  std::array<char, kTextSize> errorText_{};
};
