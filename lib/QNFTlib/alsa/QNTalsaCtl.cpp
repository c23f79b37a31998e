/*
 * Reads and writes single control elements through ALSA. open connects to the card; read, write
 * and bind then use find to turn a part of a name into an element id, and fromRecord and toRecord
 * convert between ALSA's value objects and QNTalsaCtlRecord. value_ lives for one access and is
 * freed at its end, while the values in cached_ are allocated by bind and stay for repeated writes
 * by slot. Failures return a code and leave their text in errorText_, which close does not clear.
 */
#include "QNFTlib/alsa/QNTalsaCtl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <alsa/asoundlib.h>

namespace {

// The search's results.
constexpr int kNoMemory = -1;
constexpr int kNoList = -2;
constexpr int kNoListSpace = -3;
constexpr int kNotListed = -4;
constexpr int kNoControl = -5;
// read's and write's result for an element that is not there or cannot be read.
constexpr int kNotFound = -2;

}  // namespace

QNTalsaCtlRecord QNTalsaCtlRecord::integer(int32_t v) {
  QNTalsaCtlRecord r;
  r.setInteger(v);
  return r;
}

QNTalsaCtlRecord QNTalsaCtlRecord::iec958(uint8_t byte0) {
  QNTalsaCtlRecord r;
  r.kind = kIec958;
  r.value[0] = byte0;
  return r;
}

// Takes the first four bytes in the machine's own byte order, the way setInteger stored them;
// memcpy avoids any demand on the array's alignment.
int32_t QNTalsaCtlRecord::asInteger() const {
  int32_t v = 0;
  std::memcpy(&v, value.data(), sizeof v);
  return v;
}

void QNTalsaCtlRecord::setInteger(int32_t v) {
  kind = kInteger;
  value.fill(0);
  std::memcpy(value.data(), &v, sizeof v);
}

// close() does not touch cached_, so bound values outlive a close or a change of card and have to
// be freed here.
QNTalsaCtl::~QNTalsaCtl() {
  close();
  for (snd_ctl_elem_value_t*& v : cached_) {
    if (v != nullptr) snd_ctl_elem_value_free(v);
    v = nullptr;
  }
}

// Cuts the text to 511 characters and its end mark; null becomes the empty text.
void QNTalsaCtl::copyText(std::array<char, kTextSize>& to, const char* text) {
  std::snprintf(to.data(), to.size(), "%s", text != nullptr ? text : "");
}

void QNTalsaCtl::setError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(errorText_.data(), errorText_.size(), format, args);
  va_end(args);
}

// Leaves errorText_ alone, so a caller can still read the reason after a failed open or a close.
void QNTalsaCtl::clearTexts() {
  record_ = QNTalsaCtlRecord();
  elementName_[0] = '\0';
  device_[0] = '\0';
}

void QNTalsaCtl::freeValue() {
  if (value_ != nullptr) snd_ctl_elem_value_free(value_);
  value_ = nullptr;
}

// May be called repeatedly: the handle and the value are set to null once released.
void QNTalsaCtl::close() {
  freeValue();
  if (handle_ != nullptr) (void)snd_ctl_close(handle_);  // nothing is left to do on failure
  handle_ = nullptr;
  clearTexts();
}

int QNTalsaCtl::open(const char* device) {
  const char* text = device != nullptr ? device : "";
  if (isOpen() && std::strcmp(text, device_.data()) == 0) return 0;
  // In "hw:0,1" the colon is at 2 and the comma at 4, so the card is the first four characters,
  // "hw:0". The part after the comma counts only in the comparison above: "hw:0,0" after "hw:0,1"
  // closes and opens the same card again.
  const char* colon = std::strchr(text, ':');
  const char* comma = colon != nullptr ? std::strchr(colon, ',') : nullptr;
  // Comes before the text is judged, so a malformed text also closes the card that was open.
  close();
  if (comma == nullptr) {
    // Nothing was opened: callers must not go on as if a card were there.
    setError("No card and device in '%s'", text);
    return kBadDeviceText;
  }
  copyText(device_, text);
  const std::string card(text, static_cast<size_t>(comma - text));
  if (const int rc = snd_ctl_open(&handle_, card.c_str(), 0); rc < 0) {
    handle_ = nullptr;
    setError("%s", snd_strerror(rc));
    // device_ was filled before the attempt and must not name a card that is not open.
    clearTexts();
    return rc;
  }
  return 0;
}

snd_ctl_elem_id_t* QNTalsaCtl::find(const char* text, int* result) {
  snd_ctl_elem_list_t* list = nullptr;
  // A closed object ends here too, with the same text as a failed allocation.
  if (handle_ == nullptr || snd_ctl_elem_list_malloc(&list) < 0 || list == nullptr) {
    setError("Could not allocate memory (%p,%p)", static_cast<void*>(handle_),
             static_cast<void*>(list));
    if (list != nullptr) snd_ctl_elem_list_free(list);
    *result = kNoMemory;
    return nullptr;
  }
  snd_ctl_elem_id_t* id = nullptr;
  *result = 0;
  // ALSA lists in two passes: the first call, without space for ids, yields the count, and the one
  // after the allocation fills in the ids.
  if (snd_ctl_elem_list(handle_, list) < 0) {
    setError("Could not retreive list");
    *result = kNoList;
  } else if (snd_ctl_elem_list_alloc_space(list, snd_ctl_elem_list_get_count(list)) < 0) {
    setError("Could not allocate list");
    *result = kNoListSpace;
  } else if (snd_ctl_elem_list(handle_, list) < 0) {
    setError("Could not find element in list");
    *result = kNotListed;
  } else {
    int found = -1;
    const unsigned used = snd_ctl_elem_list_get_used(list);
    // There is no break, so the last match wins: with "Line In" listed before "Line In Level", the
    // text "Line In" finds "Line In Level". A null or empty text matches nothing, though strstr
    // would find an empty one in any name.
    for (unsigned i = 0; text != nullptr && *text != '\0' && i < used; ++i) {
      const char* name = snd_ctl_elem_list_get_name(list, i);
      if (name != nullptr && std::strstr(name, text) != nullptr) found = static_cast<int>(i);
    }
    if (found < 0 || snd_ctl_elem_id_malloc(&id) < 0) {
      setError("No control available");
      *result = kNoControl;
      id = nullptr;
    } else {
      snd_ctl_elem_list_get_id(list, static_cast<unsigned>(found), id);
    }
  }
  // The chosen id was copied out of the list, so it stays valid after this.
  snd_ctl_elem_list_free_space(list);
  snd_ctl_elem_list_free(list);
  return id;
}

void QNTalsaCtl::fromRecord(snd_ctl_elem_value_t* value, const QNTalsaCtlRecord& record) {
  if (record.kind == QNTalsaCtlRecord::kIec958) {
    snd_aes_iec958_t block{};
    static_assert(sizeof block.status == QNTalsaCtlRecord::kStatusBytes);
    // Just the 24 status bytes are passed on; the rest of the block stays zero.
    std::memcpy(block.status, record.value.data(), sizeof block.status);
    snd_ctl_elem_value_set_iec958(value, &block);
  } else {
    snd_ctl_elem_value_set_integer(value, 0, record.asInteger());
  }
}

// kind comes from the caller and is not checked against the element's type. For an integer element
// just the value at index 0 is taken.
void QNTalsaCtl::toRecord(const snd_ctl_elem_value_t* value, int32_t kind,
                          QNTalsaCtlRecord* record) {
  if (kind == QNTalsaCtlRecord::kIec958) {
    snd_aes_iec958_t block{};
    snd_ctl_elem_value_get_iec958(value, &block);
    static_assert(sizeof block <= QNTalsaCtlRecord::kBytes);
    record->kind = QNTalsaCtlRecord::kIec958;
    record->value.fill(0);
    std::memcpy(record->value.data(), &block, sizeof block);
  } else {
    record->setInteger(static_cast<int32_t>(snd_ctl_elem_value_get_integer(value, 0)));
  }
}

int QNTalsaCtl::read(QNTalsaCtlRecord* out, const char* name, int32_t kind) {
  int searched = 0;
  snd_ctl_elem_id_t* id = find(name, &searched);
  if (id == nullptr) return kNotFound;
  copyText(elementName_, name);
  // Stays the result unless the element was really read; on failure out and record_ keep their old
  // contents.
  int result = kNotFound;
  if (snd_ctl_elem_value_malloc(&value_) >= 0) {
    snd_ctl_elem_value_set_id(value_, id);
    if (snd_ctl_elem_read(handle_, value_) < 0) {
      setError("Could not read element");
    } else {
      toRecord(value_, kind, &record_);
      if (out != nullptr) *out = record_;
      result = 0;
    }
  }
  freeValue();
  snd_ctl_elem_id_free(id);
  return result;
}

// A negative slot searches by name; otherwise the bound value is used and name is merely recorded
// in elementName_. No search runs then, so the caller must have the card open.
int QNTalsaCtl::write(const QNTalsaCtlRecord& record, const char* name, int slot) {
  snd_ctl_elem_value_t* value = nullptr;
  if (slot < 0) {
    int searched = 0;
    snd_ctl_elem_id_t* id = find(name, &searched);
    if (id == nullptr) return kNotFound;
    if (snd_ctl_elem_value_malloc(&value_) < 0) value_ = nullptr;
    if (value_ != nullptr) snd_ctl_elem_value_set_id(value_, id);
    snd_ctl_elem_id_free(id);
    value = value_;
  } else if (slot < kCachedSlots) {
    value = cached_[static_cast<size_t>(slot)];
  }
  // Reached when the allocation failed, when nothing is bound at the slot, or when the slot is 512
  // or more.
  if (value == nullptr) {
    setError("No control available");
    return kNotFound;
  }
  copyText(elementName_, name);
  fromRecord(value, record);
  const int rc = snd_ctl_elem_write(handle_, value);
  if (rc < 0) setError("%s", snd_strerror(rc));
  // Frees the value of a write by name; with a slot value_ is null, and the cached value stays for
  // the next write.
  freeValue();
  // ALSA returns 1 when the write changed the element, which counts as success here.
  return rc < 0 ? rc : 0;
}

// Slots keep the index of their text even when others are missing: of three texts with the second
// not found, slots 0 and 2 are bound and the result is 2. Texts from the 513th on are ignored.
int QNTalsaCtl::bind(const char* const* texts, int count) {
  int bound = 0;
  for (int i = 0; texts != nullptr && i < count && i < kCachedSlots; ++i) {
    int searched = 0;
    snd_ctl_elem_id_t* id = find(texts[i], &searched);
    if (id == nullptr) continue;
    snd_ctl_elem_value_t*& slot = cached_[static_cast<size_t>(i)];
    // A value from an earlier bind is reused, so binding again does not leak it.
    if (slot == nullptr && snd_ctl_elem_value_malloc(&slot) < 0) slot = nullptr;
    if (slot != nullptr) {
      snd_ctl_elem_value_set_id(slot, id);
      // The slot counts as bound even if this read fails, because the id is already set.
      const int rc = snd_ctl_elem_read(handle_, slot);
      if (rc < 0 && rc != -ENOENT) setError("Unable to read S/PDIF state: %s\n", snd_strerror(rc));
      ++bound;
    }
    snd_ctl_elem_id_free(id);
  }
  return bound;
}

// Resetting to null keeps the destructor from freeing the value twice and makes a write to slot 0
// return kNotFound.
void QNTalsaCtl::releaseFirstCached() {
  if (cached_[0] != nullptr) snd_ctl_elem_value_free(cached_[0]);
  cached_[0] = nullptr;
}
