// The formatted writer of the whole system: values and manipulators streamed with << are
// turned into characters and handed to the printer's output device. A print statement is
// QNmLock, items, QNmEnd. Numbers of every radix go through printInt, which converts them
// straight into the device's buffer when the device has one (QNTout::claim) and in the
// printer's own scratch area otherwise, so printing allocates nothing.
//
// Not thread-safe: a printer belongs to one thread at a time; threads that share a device
// serialise through the device's lock()/unlock(), which the statement brackets call.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifier.h"
#include "QNFTlib/print/QNTmodifierFormat.h"
#include "QNFTlib/print/QNTprintFormat.h"

class QNTout;
class QNTmodifierUserData;
class QNTtextarray;

class QNTprint {
 public:
  QNTprint();
  // A null device selects the null device. constexpr so that the process-wide null
  // printer exists before any other static object.
  constexpr explicit QNTprint(QNTout* out) : out_(out != nullptr ? out : nullOut()) {}
  virtual ~QNTprint();
  QNTprint(const QNTprint&) = delete;
  QNTprint& operator=(const QNTprint&) = delete;

  virtual void lock();
  virtual void unlock();
  virtual int flush(bool sync);
  // Does nothing here; derived printers record a level or set a write position.
  virtual QNTprint& setLevel(int level);

  // A null device selects the null device.
  void setOutput(QNTout* out);
  QNTout* output() const { return out_; }
  // The text of the newline manipulators; null restores "\n". Not copied.
  void setNewline(const char* text) { newline_ = text != nullptr ? text : "\n"; }
  const char* newline() const { return newline_; }

  QNTprint& setWidth(int width);
  QNTprint& setPrecision(int precision);
  QNTprint& setFill(char fill);
  QNTprint& bin() { return radix(2); }
  QNTprint& oct() { return radix(8); }
  QNTprint& dec() { return radix(10); }
  QNTprint& hex() { return radix(16); }
  QNTprint& upper();
  QNTprint& setSign(char sign);
  QNTprint& setFlags(uint32_t flags);
  // flags = (flags & ~mask) | bits; returns the new flags.
  uint32_t changeFlags(uint32_t bits, uint32_t mask);
  // Switching it off also resets the format and every user-data format.
  void setSticky(bool on);
  bool isSticky() const { return format_.sticky; }
  // Resets the format unless it is sticky.
  void resetFormat();
  // Resets the format (not sticky) and every user-data format.
  void resetFormatAll();
  // Copies every field, sticky included.
  void setFormat(const QNTprintFormat& f) {
    format_ = f;
    formatSet_ = true;
  }
  // Copies, then resets unless the copied format is sticky.
  void assignFormat(const QNTprintFormat& f);
  const QNTprintFormat& format() const { return format_; }
  // Returns the old precision; a negative one becomes 0, one above max becomes max.
  int clampPrecision(int max);

  QNTprint& operator<<(int v) {
    return integer(static_cast<uint64_t>(static_cast<int64_t>(v)), 4, true);
  }
  QNTprint& operator<<(unsigned int v) { return integer(v, 4, false); }
  // 64-bit integers print in full whatever the size of long.
  QNTprint& operator<<(long v) { return integer(static_cast<uint64_t>(v), sizeof v, true); }
  QNTprint& operator<<(unsigned long v) { return integer(v, sizeof v, false); }
  QNTprint& operator<<(long long v) { return integer(static_cast<uint64_t>(v), sizeof v, true); }
  QNTprint& operator<<(unsigned long long v) { return integer(v, sizeof v, false); }
  // A number, not a character.
  QNTprint& operator<<(unsigned char v) { return integer(v, 1, false); }
  QNTprint& operator<<(char c);
  QNTprint& operator<<(bool b);
  // Null prints "(null)"; an empty text without width prints nothing and keeps the format.
  QNTprint& operator<<(const char* text);
  QNTprint& operator<<(const QNTtextarray& t);
  // Hexadecimal, without leading zeros unless a precision is set; all bits of the address.
  QNTprint& operator<<(const void* p);
  QNTprint& operator<<(const QNTmodifier& m) {
    m.apply(*this);
    return *this;
  }
  // The radix manipulators (QNmHex, QNmHEX8 ...) set the format here, without a call.
  QNTprint& operator<<(const QNTmodifierFormat& m) {
    QNTprintFormat& f = changeFormat();
    f.radix = m.radix();
    if (m.setsPrecision()) f.precision = m.precision();
    if (m.upper()) f.upper = true;
    return *this;
  }
  // A floating-point number by the process's rule (see DoubleRule).
  QNTprint& operator<<(double v);

  // How every printer of the process writes a double. printfRule converts with
  // "%.*<letter>" at the float precision (0..30), replaces the point by the decimal-point
  // character and puts the sign character before a non-negative number.
  // significantDigitsRule (the older-generation processes) uses gcvt with 10 to 24
  // significant digits taken from the precision field, shortened until the text fits
  // in that many characters. Both pad to the width with the fill and end the item.
  enum class DoubleRule { printfRule, significantDigitsRule };
  static void setDoubleRule(DoubleRule rule);
  static DoubleRule doubleRule();

  // Floating-point fields of the format: precision, conversion letter ('f', 'e', 'g',
  // 'a' and their capitals; any other letter converts as 'g') and decimal point.
  QNTprint& setFloatFormat(int precision, char letter, int decimalPoint);
  // Width, float precision and letter; the decimal point returns to '.'.
  QNTprint& setFloatWidth(int16_t width, int precision, char letter);

  // value holds the number in 64 bits; sizeBytes is the size of the caller's type.
  void printInt(uint64_t value, int sizeBytes, bool isSigned);
  // A number already converted to text, with width and precision; the format stays.
  void printNumberText(const char* text);
  // n copies of c (nothing when n < 1), in blocks through the device's write.
  void putRepeated(int n, char c);
  void putFill(char c, int n) { putRepeated(n, c); }
  // |f.width| - len copies of f.fill.
  void padTo(int len, const QNTprintFormat& f);

  QNTmodifierUserData* findUserData(const void* id) const;
  // Puts a record created by a user manipulator at the head of the list; owned from now.
  void attachUserData(QNTmodifierUserData* d, const void* id);
  // After an item that used d: d->reset() unless sticky or d is null.
  void endUserFormat(QNTmodifierUserData* d);
  // destroy() of every record; the list is empty afterwards.
  void clearUserData();

 private:
  static QNTout* nullOut();
  QNTprint& radix(uint16_t r) {
    format_.radix = r;
    formatSet_ = true;
    return *this;
  }
  QNTprint& integer(uint64_t value, int sizeBytes, bool isSigned) {
    printInt(value, sizeBytes, isSigned);
    return *this;
  }
  void printText(const char* text, int length);
  void printPadded(char c);
  void printDoublePrintf(double v);
  void printDoubleDigits(double v);
  template <class Claim>
  bool printPlainInt(uint64_t value, int sizeBytes, bool isSigned, Claim claim);
  [[gnu::noinline]] void printIntOutsideWindow(uint64_t value, int sizeBytes, bool isSigned);
  [[gnu::noinline]] void printFormattedInt(uint64_t value, int sizeBytes, bool isSigned);
  [[gnu::noinline]] void putNumber(uint64_t value, int kind, char signChar, int digits);
  // A format nobody has set since the last reset is at its defaults already.
  void endItem() {
    if (formatSet_ && !format_.sticky) {
      format_ = QNTprintFormat();  // the defaults, sticky clear as it was
      formatSet_ = false;
    }
  }
  QNTprintFormat& changeFormat() {
    formatSet_ = true;
    return format_;
  }

  QNTout* out_;
  QNTprintFormat format_;
  // Something may have changed the format since it was last reset.
  bool formatSet_ = false;
  QNTmodifierUserData* userData_ = nullptr;
  char digits_[24] = {};
  const char* newline_ = "\n";
};

// A printer on the null device: the default log printer of components given none.
extern QNTprint QNFnullPrint;
