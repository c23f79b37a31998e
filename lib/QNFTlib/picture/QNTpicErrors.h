// The error band of the picture module: results of the picture operations, the
// encoders and the decoders. Not texts: QNTpicture::errorText maps the table's codes.
#pragma once

namespace QNNpicError {

constexpr int kBmpCompressed = -6640;
constexpr int kBmpNotAccepted = -6641;  // not a BMP of the accepted kind (or too large)
constexpr int kBmpShortHeader = -6642;
constexpr int kPngFailed = -6643;         // libpng failed (also its information structure)
constexpr int kPngNoWriteStruct = -6644;  // the libpng write structure was not created
constexpr int kPngNoReadStruct = -6644;   // the libpng read structure was not created
constexpr int kPngNoSignature = -6645;
constexpr int kNothingToEncode = -6646;
constexpr int kDecodingUnavailable = -6647;  // no reader accepts the data
constexpr int kDataEnded = -6649;            // the data ended early
constexpr int kTooManyRows = -6684;
constexpr int kTooManyColumns = -6685;
constexpr int kResizeError = -6686;
constexpr int kCannotScaleUp = -6687;
constexpr int kUnsupportedFormat = -6688;
constexpr int kFileWriteError = -6689;
constexpr int kNotItcFile = -6690;
constexpr int kCannotCreateFile = -6691;
constexpr int kNoPicture = -6692;
constexpr int kNotInStorage = -6693;
constexpr int kUnsupportedFormat2 = -6694;
constexpr int kFileReadError = -6695;
constexpr int kUnexpectedEnd = -6696;
constexpr int kAlreadyInStorage = -6697;
constexpr int kBadParameter = -6698;
constexpr int kFileNotFound = -6699;

}  // namespace QNNpicError
