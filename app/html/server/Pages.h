// The pages of the page table (HtmlPage.cpp) and the other answers that are drawn over
// the page host: each a function of the host, its page record and the request's form.
// A page's own helpers and what it keeps between requests live with it in its source
// (StatusPage.h and SoftwarePage.h hold the state the server keeps for those two).
#pragma once

class HtmlPage;
class PageHost;
class QNThttpRequest;
class QNThttpRhtml;
class QNThttpRstring;
struct GetFormResult;

QNThttpRhtml* connectPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* statusPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* audioPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* codecPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* streamingPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* networkPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* gpioPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* systemPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* softwarePage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* logsPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* macPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* metersPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* classicConnectPage(PageHost& host, const HtmlPage& page, GetFormResult& form);
QNThttpRhtml* rebootPage(PageHost& host, const HtmlPage& page, GetFormResult& form);

// The JSON state under "/json/" (path follows "/json"): application/json.
QNThttpRstring* jsonResponse(PageHost& host, QNThttpRequest& request, const char* path);
