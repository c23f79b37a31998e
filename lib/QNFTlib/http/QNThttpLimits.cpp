/*
 * Holds the two constant sets of limits and error codes, one for the web server and one for the
 * updater, and hands them out by reference. Nothing here changes at run time, so both can be
 * shared freely.
 */
#include "QNFTlib/http/QNThttpLimits.h"

#include "QNFTlib/http/QNThttpErrors.h"

namespace {

// The values are positional and must follow the field order of QNThttpLimits and QNThttpCodes.
// Many neighbours have the same type, so a swapped pair still compiles.
constexpr QNThttpLimits kWeb{
    5000,
    false,
    0,
    0,
    0,
    false,
    false,
    false,
    0xFFFFFFFFu,
    0,
    {QNNhttpError::kNoData, QNNhttpError::kMalformed, QNNhttpError::kBadMethod,
     QNNhttpError::kBadContent, QNNhttpError::kBadContent, QNNhttpError::kMalformed,
     QNNhttpError::kBodyIncomplete, QNNhttpError::kMalformed, QNNhttpError::kNoPostTarget,
     QNNhttpError::kArgumentWithoutValue, QNNhttpError::kTooManyArguments,
     QNNhttpError::kHeaderTooLong, QNNhttpError::kBodyTooLong, QNNhttpError::kDataAfterEnd,
     QNNhttpError::kBodyIncomplete, QNNhttpError::kGetWithBody}};

// text/plain, text/html, image/jpeg, gif and png, audio/mp3, octet-stream, pdf, zip and
// gzip.
constexpr uint32_t kUpdaterTypes = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 5) | (1u << 6) |
                                   (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);

// The file limit is 2147483648, so a file of 2147483647 bytes is the largest one served. The shift
// is done in 64 bits because the result does not fit a 32-bit int.
constexpr QNThttpLimits kUpdater{
    50000,
    true,
    19,
    102400,
    1879048191,
    true,
    true,
    true,
    kUpdaterTypes,
    int64_t{1} << 31,
    {QNNhttpUpdaterError::kNoData, QNNhttpUpdaterError::kMalformed, QNNhttpUpdaterError::kBadMethod,
     QNNhttpUpdaterError::kBadContentType, QNNhttpUpdaterError::kBadContentLength,
     QNNhttpUpdaterError::kNoDelimiter, QNNhttpUpdaterError::kTargetFailed,
     QNNhttpUpdaterError::kEmptyDelimiter, QNNhttpUpdaterError::kNoPostTarget,
     QNNhttpUpdaterError::kArgumentWithoutValue, QNNhttpUpdaterError::kTooManyArguments,
     QNNhttpUpdaterError::kBufferFull, 0, QNNhttpUpdaterError::kDelimiterMismatch,
     QNNhttpUpdaterError::kTargetFailed, 0}};

}  // namespace

const QNThttpLimits& QNThttpLimits::web() { return kWeb; }
const QNThttpLimits& QNThttpLimits::updater() { return kUpdater; }
