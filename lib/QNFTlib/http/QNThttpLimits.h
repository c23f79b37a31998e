// The limits, body rules and error codes of one build of the HTTP request parser. The
// web process's server parses with web(); the updater's status server with updater():
// a 50000-byte receive buffer shared by the header, a url-encoded form body (kept by
// the request itself) and a part header, only the first 19 header fields, a multipart
// body of exactly one part, no body but a form or a multipart one, the updater's content
// types for file responses and its own error codes. Not a parser: QNThttpRequest reads
// it.
#pragma once

#include <cstdint>

// The results by which a parser of this build refuses a request. 0 for getWithBody lets
// a GET carry bytes behind its header, 0 for bodyTooLong any request bytes behind its
// content length (they are ignored).
struct QNThttpCodes {
  int noData;
  int malformed;
  int badMethod;
  int badContentType;
  int badContentLength;
  int noDelimiter;
  int targetFailed;
  int emptyDelimiter;
  int noPostTarget;
  int argumentWithoutValue;
  int tooManyArguments;
  int bufferFull;
  int bodyTooLong;
  int dataAfterEnd;
  int bodyIncomplete;
  int getWithBody;
};

struct QNThttpLimits {
  // The header may not outgrow this; with formInBuffer the header and a form body
  // together, and a part header with the header before it.
  int maxBufferBytes;
  // The limit holds for every byte received into the buffer; else a header whose blank
  // line arrives in the block that crosses the limit is still taken.
  bool strictBuffer;
  // Fields parsed from the header; those behind them are ignored. 0: every field.
  int maxHeaderFields;
  // Content-Length range of a body that is not multipart and of a multipart body: 1 to
  // the value, or unbounded (0 allowed too) for 0.
  int64_t maxFormLength;
  int64_t maxMultipartLength;
  // A multipart body carries one part: its data run for the content length less the
  // part header and the closing delimiter, whatever they hold.
  bool singlePart;
  // A url-encoded form body is collected by the request (formBody()), the server is
  // not asked for a target.
  bool formInBuffer;
  // A POST must carry a url-encoded form or a multipart body.
  bool formOrMultipartOnly;
  // Bit i set: a file response may name MIME index i of QNThttpResponse; a file of
  // another type goes out as application/octet-stream.
  uint32_t fileTypes;
  // A file response refuses (has no header for) a file of this size or more; 0: any.
  int64_t maxFileBytes;
  QNThttpCodes codes;

  static const QNThttpLimits& web();
  static const QNThttpLimits& updater();
};
