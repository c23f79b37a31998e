/*
 * Wraps the system library's shadow functions. The walk position lives in the library, so rewind,
 * next and endWalk act on one walk for the whole process, and entries are copied out because
 * getspent reuses its storage.
 */
#include "platform/shadow/unit/UnitShadowDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <shadow.h>

namespace platform {

int UnitShadowDatabase::lock() { return lckpwdf() == 0 ? 0 : -1; }

int UnitShadowDatabase::unlock() { return ulckpwdf() == 0 ? 0 : -1; }

bool UnitShadowDatabase::hasUser(const char* user) { return getspnam(user) != nullptr; }

void UnitShadowDatabase::rewind() { setspent(); }

bool UnitShadowDatabase::next(ShadowEntry& entry) {
  const spwd* sp = getspent();
  if (sp == nullptr) return false;
  // The entry in the system's own shadow format, as putspent writes it.
  char* text = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&text, &size);
  if (memory == nullptr) return false;
  const bool written = putspent(sp, memory) == 0;
  // Closing flushes the stream and settles text and size, so it must come before they are read.
  std::fclose(memory);
  entry.name = sp->sp_namp != nullptr ? sp->sp_namp : "";
  entry.password = sp->sp_pwdp != nullptr ? sp->sp_pwdp : "";
  entry.line.assign(text != nullptr ? text : "", size);
  std::free(text);
  // putspent ends the entry with a line feed, which ShadowEntry::line leaves out.
  if (!entry.line.empty() && entry.line.back() == '\n') entry.line.pop_back();
  return written;
}

void UnitShadowDatabase::endWalk() { endspent(); }

std::string UnitShadowDatabase::filePath(std::string_view unitPath) {
  return std::string(unitPath);
}

}  // namespace platform
