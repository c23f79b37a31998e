/*
 * Holds the fixed records of the web pages and finds one by its path. The records are private
 * constants reached through pageMenu, whose order serves both the menu and the search; the reboot
 * record stands outside it and is used by name. A caller looks a record up with findPage and, if
 * it has a handler, draws the page with invoke.
 */
#include "html/server/HtmlPage.h"

#include "html/server/Pages.h"

// The maker's pages that the menu links to are settings of the build.
#ifndef QN_WEB_WARRANTY_URL
#define QN_WEB_WARRANTY_URL "https://www.example.com/register"
#endif
#ifndef QN_WEB_CONTACT_URL
#define QN_WEB_CONTACT_URL "https://www.example.com/contact"
#endif

// A string_view must not be built from a null pointer, so a null url is replaced by the empty text
// first.
HtmlPage::HtmlPage(const char* u, const char* t, const char* h, Handler f, bool v)
    : title(t), heading(h), url(u != nullptr ? u : ""), handler(f), visible(v) {}

// The record passes itself along, so the handler can read its own url and titles.
QNThttpRhtml* HtmlPage::invoke(PageHost& host, GetFormResult& form) const {
  return handler(host, *this, form);
}

namespace {

// Built in this order: the visible pages, the separator, then the hidden ones.
const HtmlPage connectRecord("/connect", "Connect", "Connect", &connectPage, true);
const HtmlPage statusRecord("/status", "Status", "Status", &statusPage, true);
const HtmlPage audioRecord("/audio", "Audio", "Audio", &audioPage, true);
const HtmlPage codecRecord("/codec", "Codec", "Codec", &codecPage, true);
const HtmlPage streamingRecord("/streaming", "Streaming", "Streaming", &streamingPage, true);
const HtmlPage networkRecord("/network", "Network", "Network", &networkPage, true);
const HtmlPage gpioRecord("/gpio", "GPIO", "GPIO", &gpioPage, true);
const HtmlPage systemRecord("/system", "System", "System", &systemPage, true);
const HtmlPage softwareRecord("/update", "Software", "Software", &softwarePage, true);
// A link record can still be found by its path, so a caller has to test the handler before invoke.
const HtmlPage quickStartRecord("/doc/R7QuickStart.pdf", "Quick Start", "Quick Start", nullptr,
                                true);
const HtmlPage manualRecord("/doc/R7UserManual.pdf", "Manual", "User Manual", nullptr, true);
const HtmlPage logsRecord("/logs", "Logs", "Logs", &logsPage, true);
const HtmlPage warrantyRecord(QN_WEB_WARRANTY_URL, "", "Activate Warranty", nullptr, true);
const HtmlPage contactRecord(QN_WEB_CONTACT_URL, "", "Contact Us", nullptr, true);
// One record serves for the three separators in the menu.
const HtmlPage separatorRecord(nullptr, "", "", nullptr, true);
// The heading is already HTML, hence the escaped ampersand. Being hidden does not keep findPage
// from returning the record.
const HtmlPage macRecord("/configuremac", "MAC", "Configure MAC &amp; S/N", &macPage, false);
const HtmlPage classicConnectRecord("/connect_old", "Connect", "Connect", &classicConnectPage,
                                    false);
const HtmlPage metersRecord("/meters", "Meters", "Audio Meters", &metersPage, false);

}  // namespace

const HtmlPage rebootPageRecord("/reboot", "Rebooting ...", "Rebooting ...", &rebootPage, false);

// Twenty entries and the closing null. Adding a record means raising kPageMenuEntries too, or the
// array has too many initialisers and does not compile.
const HtmlPage* const pageMenu[kPageMenuEntries + 1] = {
    &connectRecord,   &statusRecord,     &separatorRecord, &audioRecord,  &codecRecord,
    &streamingRecord, &networkRecord,    &gpioRecord,      &systemRecord, &softwareRecord,
    &separatorRecord, &quickStartRecord, &manualRecord,    &logsRecord,   &separatorRecord,
    &warrantyRecord,  &contactRecord,    &macRecord,       &metersRecord, &classicConnectRecord,
    nullptr};

const HtmlPage* findPage(std::string_view path) {
  for (const HtmlPage* const* p = pageMenu; *p != nullptr; ++p) {
    // The test for an empty url keeps an empty path from matching a separator.
    if (!(*p)->url.empty() && (*p)->url == path) return *p;
  }
  return nullptr;
}
