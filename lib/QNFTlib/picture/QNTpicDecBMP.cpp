/*
 * Decodes a bitmap in stages: readHeader tests and extracts the header fields, decode checks depth
 * and size, reserves the pixels and loads the colour table, and readRows converts the rows. The
 * source is rewound before the header, the table and the rows, and unwanted bytes are passed over
 * by reads into a null pointer. check and readSize use the header stage alone.
 */
#include "QNFTlib/picture/QNTpicDecBMP.h"

#include <climits>
#include <cstring>
#include <vector>

#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicSrcBase.h"

namespace {

constexpr int kHeaderSize = 54;
constexpr uint32_t kInfoHeaderSize = 40;

// Combining single bytes makes the result independent of alignment and of the machine's byte
// order.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Header {
  uint32_t dataOffset;
  int32_t width;
  int32_t height;
  int bits;
  uint32_t colours;  // entries in the colour table, 0 for all
};

// The header is filled only after all tests here have passed. Depth, width and height are not
// judged; decode does that.
int readHeader(QNTpicSrcBase& source, Header& header) {
  unsigned char bytes[kHeaderSize];
  source.rewind();
  if (source.read(bytes, kHeaderSize) != kHeaderSize) return QNNpicError::kBmpShortHeader;
  if (bytes[0] != 'B' || bytes[1] != 'M' || le32(bytes + 6) != 0 ||
      le32(bytes + 14) != kInfoHeaderSize)
    return QNNpicError::kBmpNotAccepted;
  if (le32(bytes + 30) != 0) return QNNpicError::kBmpCompressed;
  header.dataOffset = le32(bytes + 10);
  header.width = static_cast<int32_t>(le32(bytes + 18));
  header.height = static_cast<int32_t>(le32(bytes + 22));
  header.bits = le16(bytes + 28);
  header.colours = le32(bytes + 46);
  return 0;
}

// 5 bits to 8, as 0..31 spread over 0..255.
uint32_t expand5(uint32_t value) { return (value & 31) * 255 / 31; }

}  // namespace

int QNTpicDecBMP::check(QNTpicSrcBase& source) {
  Header header{};
  return readHeader(source, header);
}

// The outputs change only on success. The height is handed over as stored, so a top-down bitmap
// yields a negative one.
bool QNTpicDecBMP::readSize(QNTpicSrcBase& source, int& width, int& height) {
  Header header{};
  if (readHeader(source, header) != 0) return false;
  width = header.width;
  height = header.height;
  return true;
}

int QNTpicDecBMP::decode(QNTpicSrcBase& source) {
  Header header{};
  const int result = readHeader(source, header);
  if (result != 0) return result;
  const int bits = header.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return QNNpicError::kBmpNotAccepted;
  const bool hasPixels = header.width >= 1 && header.height >= 1;
  if (hasPixels && (!sizeAllowed(header.width, header.height) ||
                    allocate(header.width, header.height) == nullptr))
    return QNNpicError::kBmpNotAccepted;

  std::vector<uint32_t> table;
  if (bits <= 8) {
    // A shorter table than the bit count allows is read as long as it is; the entries
    // beyond it are black.
    const uint32_t entries = 1u << bits;
    // With 8 bits and 16 stored colours, 16 entries are read but the table still has 256, so no
    // pixel value can index past its end.
    const uint32_t stored =
        header.colours >= 1 && header.colours < entries ? header.colours : entries;
    table.assign(entries, 0);
    source.rewind();
    source.read(nullptr, 14 + static_cast<int>(kInfoHeaderSize));
    for (uint32_t i = 0; i < stored; ++i) {
      unsigned char bytes[4];
      if (source.read(bytes, 4) != 4) return QNNpicError::kDataEnded;
      table[i] = le32(bytes);
    }
  }
  // A top-down bitmap (negative height) or one without pixels stays an empty picture.
  if (!hasPixels) return 0;
  // The offset counts from the start of the file, and reading the table has moved the source.
  // Offsets beyond an int are refused before the cast below.
  source.rewind();
  if (header.dataOffset > static_cast<uint32_t>(INT_MAX)) return QNNpicError::kDataEnded;
  source.read(nullptr, static_cast<int>(header.dataOffset));
  return readRows(source, bits, table.data());
}

int QNTpicDecBMP::readRows(QNTpicSrcBase& source, int bits, const uint32_t* table) {
  const int w = width();
  const int h = height();
  // Bytes of one row without and with the padding to a multiple of 4; the limits above
  // keep both far inside an int.
  const int rowBytes = static_cast<int>((static_cast<int64_t>(w) * bits + 7) / 8);
  // For 5 pixels of 24 bits, rowBytes is 15 and the padding 1; the outer % 4 turns 4 into 0 for
  // rows that already fit.
  const int padding = (4 - rowBytes % 4) % 4;
  uint32_t* pixels = writablePixels();
  for (int row = h - 1; row >= 0; --row) {
    // The wanted size goes in and is compared afterwards, so a short row ends the decoding with
    // the rows below it already written.
    int count = rowBytes;
    const unsigned char* bytes = source.readBlock(count);
    if (count != rowBytes) return QNNpicError::kDataEnded;
    uint32_t* out = pixels + static_cast<size_t>(row) * static_cast<size_t>(w);
    switch (bits) {
      case 1:
        // The leftmost pixel is the highest bit: x = 10 takes byte 1 shifted right by 5.
        for (int x = 0; x < w; ++x) out[x] = table[(bytes[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        // An even x takes the upper half of the byte, an odd x the lower half.
        for (int x = 0; x < w; ++x) out[x] = table[(bytes[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        for (int x = 0; x < w; ++x) out[x] = table[bytes[x]];
        break;
      case 16:
        for (int x = 0; x < w; ++x) {
          // The top bit is ignored: 0x7C00 has 31 in its red field, which expand5 turns into 255,
          // giving 0xFF0000.
          const uint32_t v = le16(bytes + 2 * x);
          out[x] = (expand5(v >> 10) << 16) | (expand5(v >> 5) << 8) | expand5(v);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          const unsigned char* p = bytes + 3 * x;
          out[x] = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
        }
        break;
      default:
        for (int x = 0; x < w; ++x) out[x] = le32(bytes + 4 * x) & 0x00FFFFFFu;
        break;
    }
    // This result is not checked, so missing padding after the final row is no error.
    if (padding != 0) source.read(nullptr, padding);
  }
  return 0;
}
