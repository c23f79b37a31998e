/*
 * Starts an entry in an archive being written and fills it from an open file through minizip.
 * QNFzipOpenEntry has to succeed first, since zipWriteInFileInZip writes into the entry that is
 * open; closing the entry is left to the caller.
 */
#include "QNFTlib/zip/QNFzipEntry.h"

bool QNFzipOpenEntry(zipFile zip, const char* name, std::time_t when, int level,
                     uLong externalAttributes, bool large) {
  zip_fileinfo info{};
  std::tm local{};
  localtime_r(&when, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // std::tm counts years from 1900, so 117 becomes 2017; the month goes over unchanged, as 0 to
  // 11.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  info.external_fa = externalAttributes;
  const int method = level == 0 ? 0 : Z_DEFLATED;
  return zipOpenNewFileInZip3_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                 large ? 1 : 0) == ZIP_OK;
}

QNTzipCopyResult QNFzipCopyFile(zipFile zip, std::FILE* file, void* buffer, size_t blockSize) {
  size_t n = 0;
  while ((n = std::fread(buffer, 1, blockSize, file)) > 0) {
    if (zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(n)) != ZIP_OK)
      return QNTzipCopyResult::writeFailed;
    // A short block means the end of the file or a read error, which ferror tells apart below.
    if (n < blockSize) break;
  }
  return std::ferror(file) != 0 ? QNTzipCopyResult::readFailed : QNTzipCopyResult::done;
}
