// Hands out a fresh random alias for a file name (its base part replaced by eight
// hexadecimal digits, as for a download link no cache has seen) and turns exactly
// that alias back into the name for ten seconds afterwards. Not a secret: the
// aliases come from a fast generator seeded by the clock.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTcompare2L.h"
#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTuniqueFiles {
 public:
  // One issued alias.
  struct SR {
    uint32_t key;    // the alias value
    QNTastr name;    // the name it stands for
    QNTastr alias;   // the whole alias handed out
    int64_t expiry;  // QNFtickUs time after which it is no longer resolved
  };

  // Orders records by key: less(x) is true when the held key sorts before x's key.
  class CmpSecr1 : public QNTcompare2L<SR> {
   public:
    explicit CmpSecr1(uint32_t key) : key_(key) {}
    bool less(const SR& x) const override { return key_ < x.key; }

   private:
    uint32_t key_;
  };

  static constexpr int64_t kLifetimeUs = 10000000;

  // Seeds the generator from the clock.
  QNTuniqueFiles();

  // The alias of name, or the empty text for an empty name. Drops expired records.
  QNTastr makeUnique(const QNTastrc& name);
  // The name of an alias issued less than ten seconds ago, matched as a whole
  // (directory and extension included); the empty text otherwise.
  QNTastr lookup(const QNTastrc& alias);

  int records() const { return records_.count(); }

 private:
  void seed(uint32_t s);
  uint32_t draw();
  void dropExpired(int64_t now);
  // The position after the last record whose key is not greater than key.
  int upperBound(uint32_t key) const;

  uint32_t state_[55] = {};
  int drawIndex_ = 0;
  int lagIndex_ = 31;
  QNTvector<SR> records_;
};
