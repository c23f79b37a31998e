// A snapshot of the host's interface addresses (the system's interface-address list)
// with lookups of an interface's first IPv4 or IPv6 address. Reading only: changing
// an interface is QNTnetIfc. One object belongs to one thread.
#pragma once

#include <cstdint>
#include <ifaddrs.h>

#include "QNFTlib/containers/QNTvector2.h"
#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/net/QNTsockAddr.h"

class QNTlxIfcAddrs {
 public:
  // One element of the list; valid until the next refresh or the list's end.
  class IFI {
   public:
    explicit IFI(const ifaddrs* element = nullptr) : element_(element) {}
    const char* name() const;
    bool isIPv4() const;
    bool isIPv6() const;
    // Port 0; no family for an entry of another family.
    QNTsockAddr sockAddr() const;
    // For an entry of the family whose interface is name (null or empty: any): the
    // address in out and 1; else 0.
    int getSockAddr(QNTsockAddr& out, const char* name) const;
    int getIPv4(uint32_t& out, const char* name) const;
    int getIPv6(uint8_t (&out)[16], const char* name) const;

   private:
    bool matches(const char* name) const;
    const ifaddrs* element_;
  };

  QNTlxIfcAddrs() = default;
  QNTlxIfcAddrs(const QNTlxIfcAddrs&) = delete;
  QNTlxIfcAddrs& operator=(const QNTlxIfcAddrs&) = delete;
  ~QNTlxIfcAddrs();

  // Reads the list anew: 1, or 0 (and no entries) when reading fails.
  int refresh();
  // The first address of that family of the named interface (null or empty: of any);
  // 0 or the zero address when there is none.
  uint32_t ipv4Addr(const char* name) const;
  QNTip6Addr ip6Addr(const char* name) const;
  // One-shot forms on a fresh list; zero without reading for a missing or empty name.
  static uint32_t ip4AddrOf(const char* name);
  static QNTip6Addr ip6AddrOf(const char* name);

  int count() const { return entries_.count(); }
  const IFI* at(int index) const { return entries_.at(index); }

 private:
  void release();

  ifaddrs* list_ = nullptr;
  QNTvector2<IFI> entries_;
};
