/*
 * Answers a request with one status page built from the step list. getResponse() holds the list's
 * lock while pageStart(), pageFrame() and stepTable() write into the same response. Their order
 * matters, because each leaves elements open that the next one fills, and the counts given to
 * close() have to match what was opened before. Unit name, product name and step texts pass
 * through escaped() on their way into the page. Without a step list the page still comes out, with
 * an empty table and no reload.
 */
#include "renewer/update/QNTvknSwWebserver.h"

#include <memory>

#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "renewer/update/QNTvknSwState.h"

namespace {

constexpr char kBodyAttributes[] =
    "style=\"color: rgb(0, 0, 0);\" alink=\"#000099\" link=\"#000099\" vlink=\"#990099\"";
constexpr char kCellStyle[] = "style=\"width: 220px;\"";

// The start tag of name with its attributes, left open for the content.
void element(QNThtmlGen& page, const char* name, const char* attributes = nullptr) {
  page.open(name);
  if (attributes != nullptr) page.puts(attributes);
  page.close(1);
}

void newline(QNThtmlGen& page) { page.puts("\r\n"); }

}  // namespace

QNTvknSwWebserver::QNTvknSwWebserver(const char* unitName, const char* productName,
                                     QNTvknSwState* steps)
    : unitName_(unitName), productName_(productName), steps_(steps) {
  setLimits(QNThttpLimits::updater());
}

std::string QNTvknSwWebserver::escaped(const char* text) {
  std::string out;
  // A null text gives an empty string. Each input character is looked at once, so the ampersand of
  // an entity just written is not escaped again: "a<b" becomes "a&lt;b".
  for (; text != nullptr && *text != '\0'; ++text) {
    switch (*text) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *text;
    }
  }
  return out;
}

// The updater's parser keeps a form body itself; an upload gets no target, so its
// connection closes without an answer.
QNThttpPostBase* QNTvknSwWebserver::getPostTarget(QNThttpRequest&) { return nullptr; }

// The library's page start, written out here so that the reloading page can carry its
// refresh element in the head.
void QNTvknSwWebserver::pageStart(QNThtmlGen& page, int32_t refreshSeconds) const {
  // An interval of zero or less gives a page that does not reload itself.
  const bool reloads = refreshSeconds >= 1;
  page.puts(QNThtmlGen::doctype());
  element(page, "html");
  element(page, reloads ? "Head" : "head");
  page.puts(QNThtmlGen::contentTypeMeta());
  newline(page);
  element(page, "title");
  page.puts((escaped(unitName()) + " Status").c_str());
  page.close(1);
  newline(page);
  if (reloads) page.refresh(refreshSeconds, nullptr);
  page.close(1);
  element(page, "body", kBodyAttributes);
  newline(page);
}

void QNTvknSwWebserver::pageFrame(QNThtmlGen& page) const {
  element(page, "table",
          "style=\"text-align: left; height: 100%; width: 100%;\" border=\"0\" "
          "cellpadding=\"2\" cellspacing=\"2\"");
  element(page, "tbody");
  element(page, "tr");
  element(page, "td",
          "style=\"text-align: center; background-color: #909090; width: 180px; "
          "height: 100px;\"");
  page.big(3);
  page.bold();
  page.puts(escaped(productName()).c_str());
  // Five levels end here: three of big, the bold and the cell. The row stays open for the title
  // cell.
  page.close(5);
  newline(page);
  element(page, "td", "style=\"text-align: center; background-color: #000066;  color: #FFFFFF;\"");
  page.big(2);
  page.bold();
  page.puts((escaped(unitName()) + "  :  Software update status").c_str());
  // Again five, but made up differently: two of big, the bold, the cell and this time the row too.
  page.close(5);
  newline(page);
  element(page, "tr");
  element(page, "td",
          "style=\"text-align: center; background-color: #909090; vertical-align: top;\"");
  page.puts("<br>");
  page.close(1);
  element(page, "td", "style=\"text-align: center; vertical-align: top;\"");
  newline(page);
}

void QNTvknSwWebserver::stepTable(QNThtmlGen& page) const {
  page.puts("<BR>");
  element(page, "center");
  element(page, "table", "border=\"1\" cellpadding=\"5\" cellspacing=\"1\"");
  element(page, "tbody");
  newline(page);
  const int count = steps_ != nullptr ? steps_->count() : 0;
  // Read once, since the main thread can change the percentage without taking the lock.
  const int32_t percent = steps_ != nullptr ? steps_->percent() : -1;
  for (int i = 0; i < count; ++i) {
    const QNTvknSwState::SI* step = steps_->step(i);
    element(page, "tr");
    element(page, "td", kCellStyle);
    page.puts(escaped(step->name.text()).c_str());
    page.close(1);
    element(page, "td", kCellStyle);
    // While a percentage is set, it stands in for the last step's status: 42 shows as "42 %
    // complete". Earlier steps keep their own status.
    if (i == count - 1 && percent >= 0) {
      page << percent << " % complete";
    } else {
      page.puts(escaped(step->status.text()).c_str());
    }
    page.close(2);
    newline(page);
  }
  // Ends only the step table and its body; the center element and the frame's cell around it are
  // still open on return.
  page.close(2);
}

QNThttpResponse* QNTvknSwWebserver::getResponse(QNThttpRequest& request) {
  // An upload is refused before it reaches here; a body that did is not answered.
  if (request.contentType() == QNThttpRequest::kMultipart) return nullptr;
  auto response = std::make_unique<QNThttpRhtml>(kPageCapacity);
  // Held until the table is written, because step() returns pointers into the list that a change
  // by the main thread could make invalid. Adding a step or setting a status waits that long.
  if (steps_ != nullptr) steps_->lock(true);
  pageStart(*response, steps_ != nullptr ? steps_->refresh() : 0);
  pageFrame(*response);
  stepTable(*response);
  if (steps_ != nullptr) steps_->lock(false);
  response->finish(QNThttpResponse::kStatusOk);
  // Ownership passes to the caller.
  return response.release();
}
