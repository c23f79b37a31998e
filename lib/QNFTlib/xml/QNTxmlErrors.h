// Codes of the xml module: the character sources' chunk lengths (band -4199 to
// -4197) and the codes that QNTxmlParser::Err carries (positive, one per rule).
#pragma once

// QNTxmlSource::next, as a negative chunk length.
inline constexpr int kXmlSrcNotOpen = -4199;
inline constexpr int kXmlSrcReadFailed = -4198;  // a read error, or a text too long for one chunk
inline constexpr int kXmlSrcNoBreak = -4197;     // a whole chunk without white space or ">"

// QNTxmlParser::Err::code.
inline constexpr int kXmlNoSource = 298;
inline constexpr int kXmlUnexpectedEnd = 306;
inline constexpr int kXmlBadChunkEnd = 316;
inline constexpr int kXmlGtInText = 333;
inline constexpr int kXmlLtInName = 345;
inline constexpr int kXmlNameAtChunkEnd = 347;
inline constexpr int kXmlEmptyName = 350;
inline constexpr int kXmlDeclaration = 352;
inline constexpr int kXmlEndTagAttributes = 361;
inline constexpr int kXmlEndTagSlash = 362;
inline constexpr int kXmlUnmatchedEndTag = 363;
inline constexpr int kXmlEmptyElementName = 368;
inline constexpr int kXmlShortToken = 385;
inline constexpr int kXmlLtInAttributes = 409;
inline constexpr int kXmlLtInInstruction = 439;
inline constexpr int kXmlInstructionNotClosed = 442;
inline constexpr int kXmlEndInFind = 461;
inline constexpr int kXmlEndInSkip = 475;
inline constexpr int kXmlEndInExpectOneOf = 486;
inline constexpr int kXmlNotInList = 491;
inline constexpr int kXmlEndInExpect = 499;
inline constexpr int kXmlUnexpectedToken = 502;
