// The page table of the web interface: one record per page with its URL, its two
// titles, the page function that draws it and whether the menu lists it. The menu of
// every framed page and the dispatch of page requests both walk pageMenu. Not the
// pages themselves: the handlers are functions over the page host (Pages.h).
#pragma once
#include <cstdint>
#include <string_view>

class PageHost;
class QNThttpRequest;
class QNThttpRhtml;

// The context of one request as the form processing and the page handlers see it.
struct GetFormResult {
  explicit GetFormResult(QNThttpRequest& r) : request(r) {}
  int32_t passwordResult = 0;   // 1 the two passwords differed, 2 the password changed
  uint8_t updateRequested = 0;  // the query held sUPDATE
  QNThttpRequest& request;
};

class HtmlPage {
 public:
  using Handler = QNThttpRhtml* (*)(PageHost&, const HtmlPage&, GetFormResult&);

  // A null url is stored as the empty text; the texts are kept as given (not copied).
  HtmlPage(const char* url, const char* title, const char* heading, Handler handler, bool visible);
  // Only for records that have a handler.
  QNThttpRhtml* invoke(PageHost& host, GetFormResult& form) const;

  const char* title;     // document title after the unit name and " - "
  const char* heading;   // top cell and menu text; written unescaped
  std::string_view url;  // empty for a menu separator
  Handler handler;       // null for links only
  bool visible;
};

// The records in menu and dispatch order, ended by a null entry.
extern const HtmlPage* const pageMenu[];
constexpr int kPageMenuEntries = 20;
// The reboot page: never found by the table lookup.
extern const HtmlPage rebootPageRecord;
// The first record of pageMenu whose url equals path byte for byte, null when none.
const HtmlPage* findPage(std::string_view path);
