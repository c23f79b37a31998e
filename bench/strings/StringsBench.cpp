// QNTastr in its hot uses (appending in loops, deep copies, searches, number texts)
// beside std::string doing the same work, in alternating 10-ms chunks inside one process
// (bench/support/Alternating.h), 101 rounds unless --rounds says otherwise. Every call
// gives back its string's length and one of its characters, summed into the printed
// checksum, and its inputs pass through an optimizer barrier, so nothing is folded
// away. A copy of a QNTastr from another QNTastr only shares its block, so the copy
// case copies from the string's view, which duplicates the characters as std::string's
// copy does; the share case stands beside the copy it replaces. Run pinned to one core:
//   taskset -c 3 build/bench/bench_strings
#include <string>

#include "QNFTlib/strings/QNTastr.h"
#include "bench/support/Alternating.h"

namespace {

using alternating::keep;

constexpr int kRounds = 101;

// The length and the character at a position that depends on it.
uint64_t digest(const char* text, int length) {
  return static_cast<uint64_t>(length) * 131 +
         static_cast<unsigned char>(text[length > 0 ? length / 2 : 0]);
}

void appendChars(alternating::Runner& run, int count) {
  run.compare(
      "appendChar/" + std::to_string(count), "QNTastr",
      [count] {
        int n = count;
        keep(n);
        QNTastr s;
        for (int i = 0; i < n; ++i) s.appendChar('a' + i % 26);
        return digest(s.text(), s.length());
      },
      "std::string",
      [count] {
        int n = count;
        keep(n);
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
        return digest(s.data(), static_cast<int>(s.size()));
      });
}

void appendWords(alternating::Runner& run) {
  static const char kWord[] = "word, ";
  run.compare(
      "appendWords", "QNTastr",
      [] {
        const char* word = kWord;
        keep(word);
        QNTastr s;
        for (int i = 0; i < 100; ++i) s += word;
        return digest(s.text(), s.length());
      },
      "std::string",
      [] {
        const char* word = kWord;
        keep(word);
        std::string s;
        for (int i = 0; i < 100; ++i) s += word;
        return digest(s.data(), static_cast<int>(s.size()));
      });
}

void copies(alternating::Runner& run) {
  const QNTastr source(std::string(200, 'x').c_str());
  const std::string stdSource(200, 'x');
  auto deepCopy = [&source] {
    const QNTastrc* view = &source;
    keep(view);
    QNTastr copy(*view);
    return digest(copy.text(), copy.length());
  };
  auto stdCopy = [&stdSource] {
    const std::string* from = &stdSource;
    keep(from);
    std::string copy(*from);
    return digest(copy.data(), static_cast<int>(copy.size()));
  };
  run.compare("copy", "QNTastr", deepCopy, "std::string", stdCopy);
  run.compare(
      "shareOrCopy", "QNTastr-share",
      [&source] {
        const QNTastr* from = &source;
        keep(from);
        QNTastr copy(*from);
        return digest(copy.text(), copy.length());
      },
      "std::string", stdCopy);
}

void finds(alternating::Runner& run) {
  const QNTastr text((std::string(1000, 'a') + "needle").c_str());
  const std::string stdText = std::string(1000, 'a') + "needle";
  run.compare(
      "find", "QNTastr",
      [&text] {
        const QNTastr* in = &text;
        keep(in);
        return static_cast<uint64_t>(in->find("needle"));
      },
      "std::string",
      [&stdText] {
        const std::string* in = &stdText;
        keep(in);
        return static_cast<uint64_t>(in->find("needle"));
      });
}

void decimals(alternating::Runner& run) {
  int64_t a = 1234567890123;
  int64_t b = 1234567890123;
  run.compare(
      "decimal", "QNTastr",
      [&a] {
        const QNTastr s = QNTastr::fromInt64(a++);
        return digest(s.text(), s.length());
      },
      "std::to_string",
      [&b] {
        const std::string s = std::to_string(b++);
        return digest(s.data(), static_cast<int>(s.size()));
      });
}

}  // namespace

int main(int argc, char** argv) {
  alternating::Runner run(alternating::settingsFrom(argc, argv, kRounds));
  appendChars(run, 16);
  appendChars(run, 1000);
  appendWords(run);
  copies(run);
  finds(run);
  decimals(run);
  return 0;
}
