// The error band of the HTTP module: results of the request parser, the upload targets
// and the server's delivery operations. Not HTTP status codes: those are indexes into
// QNThttpResponse's status table.
#pragma once

namespace QNNhttpError {

constexpr int kConnectionBusy = -7429;    // sendResponse: a response is pending or has no header
constexpr int kNoConnection = -7430;      // sendResponse: no open connection for that peer
constexpr int kTooManyArguments = -7432;  // more than 100 query arguments
constexpr int kArgumentWithoutValue = -7433;
constexpr int kNoPostTarget = -7434;   // getPostTarget gave no target
constexpr int kBadMethod = -7440;      // neither GET nor POST
constexpr int kMalformed = -7441;      // request line or header field
constexpr int kBadContent = -7442;     // Content-Length or Content-Type missing or unusable,
                                       // or a multipart Content-Type without boundary
constexpr int kBufferFull = -7443;     // a receive buffer would outgrow its 32-bit length
constexpr int kHeaderTooLong = -7444;  // no blank line within the header limit
constexpr int kBodyTooLong = -7445;    // more bytes than announced or allowed
constexpr int kDataAfterEnd = -7446;   // bytes behind the multipart end marker
constexpr int kGetWithBody = -7447;
constexpr int kBodyIncomplete = -7448;  // a multipart body that ends before its end marker
constexpr int kNoData = -7449;          // appendData or sendResponse without data

}  // namespace QNNhttpError

// The updater's build of the parser (QNThttpLimits::updater()) answers with its own band.
namespace QNNhttpUpdaterError {

constexpr int kNoData = -7449;
constexpr int kMalformed = -7448;
constexpr int kBadMethod = -7447;
constexpr int kBadContentType = -7446;    // a POST neither url-encoded form nor multipart
constexpr int kNoDelimiter = -7445;       // multipart body without a complete delimiter line
constexpr int kBadContentLength = -7444;  // out of range, or no room for the part's data
constexpr int kTargetFailed = -7443;      // the closing delimiter was not matched
constexpr int kEmptyDelimiter = -7442;
constexpr int kNoPostTarget = -7441;
constexpr int kArgumentWithoutValue = -7440;
constexpr int kTooManyArguments = -7439;
constexpr int kNoConnection = -7437;
constexpr int kConnectionBusy = -7436;
constexpr int kCannotOpen = -7435;
constexpr int kBufferFull = -7434;  // the receive buffer would exceed its 50000 bytes
constexpr int kTargetFull = -7433;
constexpr int kNotOpen = -7432;
constexpr int kShortWrite = -7431;
constexpr int kTargetDone = -7430;
constexpr int kDelimiterMismatch = -7429;  // the bytes after the data are not the delimiter

}  // namespace QNNhttpUpdaterError
