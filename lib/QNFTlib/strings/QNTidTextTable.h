// A table of {text, value} pairs built from an argument list ended by nullptr,
// used for short code-to-text tables such as the call-progress texts:
//   QNTidTextTable t("ringing", 4, "busy", 5, nullptr);
// The texts are not copied: they must be constants. Read-only once built.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class QNTidTextTable {
 public:
  // Pairs of text and value, ended by nullptr; a literal 0 as the end does
  // not compile. A null text ends the list early.
  template <typename... Rest>
  explicit QNTidTextTable(const char* text, Rest... rest) {
    addPairs(text, rest...);
  }
  ~QNTidTextTable();
  QNTidTextTable(const QNTidTextTable&) = delete;
  QNTidTextTable& operator=(const QNTidTextTable&) = delete;

  // The text of the first record with value; dflt when none.
  const char* text(int value, const char* dflt) const;
  // The value of the first record whose text equals text; dflt when none.
  int valueOf(const char* text, bool caseSensitive, int dflt) const;

  int count() const { return count_; }
  int capacity() const { return capacity_; }

 private:
  struct Record {
    const char* text;
    int32_t value;
  };

  template <typename Value, typename... Rest>
  void addPairs(const char* text, Value value, Rest... rest) {
    static_assert(std::is_integral_v<Value> || std::is_enum_v<Value>,
                  "each text is followed by its integer value");
    if (text == nullptr) return;
    add(text, static_cast<int32_t>(value));
    addPairs(rest...);
  }
  void addPairs(std::nullptr_t) {}
  void addPairs(const char* text) { (void)text; }
  template <typename End>
  void addPairs(End) {
    static_assert(std::is_same_v<End, std::nullptr_t>, "end the list with nullptr, not 0");
  }

  void add(const char* text, int32_t value);
  void grow();

  Record** items_ = nullptr;
  int32_t ownership_ = 2;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t growth_ = 20;
};
