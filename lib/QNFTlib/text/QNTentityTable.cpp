/*
 * Answers entity lookups in both directions from one constant table, without allocating or keeping
 * state. The table is ordered by code point, so a search by code halves it directly. A search by
 * name halves a second array instead, which lists the table's positions in byte order of the
 * names. Both searches rely on these orders without checking them, so the two arrays have to
 * change together. The pointers handed out refer to static data: they stay valid for the whole run
 * and are not to be freed.
 */
#include "QNFTlib/text/QNTentityTable.h"

#include <cstring>

namespace {

// Rows must stay in rising code order without duplicates, or the search by code misses entries. A
// new row shifts the position of the rows after it, so the numbers in kAlphabetical from that
// position on must rise by one and the new position be inserted at its name's place. kEntityCount
// must match as well: missing rows would be zero-filled, leaving a null name at the end. Positions
// are stored in one byte, which limits the table to 256 rows.
const QNTentity kEntities[kEntityCount] = {
    {34, "quot;", false},      {38, "amp;", false},      {39, "apos;", true},
    {60, "lt;", false},        {62, "gt;", false},       {160, "nbsp;", false},
    {161, "iexcl;", false},    {162, "cent;", false},    {163, "pound;", false},
    {164, "curren;", false},   {165, "yen;", false},     {166, "brvbar;", false},
    {167, "sect;", false},     {168, "uml;", false},     {169, "copy;", false},
    {170, "ordf;", false},     {171, "laquo;", false},   {172, "not;", false},
    {173, "shy;", false},      {174, "reg;", false},     {175, "macr;", false},
    {176, "deg;", false},      {177, "plusmn;", false},  {178, "sup2;", false},
    {179, "sup3;", false},     {180, "acute;", false},   {181, "micro;", false},
    {182, "para;", false},     {183, "middot;", false},  {184, "cedil;", false},
    {185, "sup1;", false},     {186, "ordm;", false},    {187, "raquo;", false},
    {188, "frac14;", false},   {189, "frac12;", false},  {190, "frac34;", false},
    {191, "iquest;", false},   {192, "Agrave;", false},  {193, "Aacute;", false},
    {194, "Acirc;", false},    {195, "Atilde;", false},  {196, "Auml;", false},
    {197, "Aring;", false},    {198, "AElig;", false},   {199, "Ccedil;", false},
    {200, "Egrave;", false},   {201, "Eacute;", false},  {202, "Ecirc;", false},
    {203, "Euml;", false},     {204, "Igrave;", false},  {205, "Iacute;", false},
    {206, "Icirc;", false},    {207, "Iuml;", false},    {208, "ETH;", false},
    {209, "Ntilde;", false},   {210, "Ograve;", false},  {211, "Oacute;", false},
    {212, "Ocirc;", false},    {213, "Otilde;", false},  {214, "Ouml;", false},
    {215, "times;", false},    {216, "Oslash;", false},  {217, "Ugrave;", false},
    {218, "Uacute;", false},   {219, "Ucirc;", false},   {220, "Uuml;", false},
    {221, "Yacute;", false},   {222, "THORN;", false},   {223, "szlig;", false},
    {224, "agrave;", false},   {225, "aacute;", false},  {226, "acirc;", false},
    {227, "atilde;", false},   {228, "auml;", false},    {229, "aring;", false},
    {230, "aelig;", false},    {231, "ccedil;", false},  {232, "egrave;", false},
    {233, "eacute;", false},   {234, "ecirc;", false},   {235, "euml;", false},
    {236, "igrave;", false},   {237, "iacute;", false},  {238, "icirc;", false},
    {239, "iuml;", false},     {240, "eth;", false},     {241, "ntilde;", false},
    {242, "ograve;", false},   {243, "oacute;", false},  {244, "ocirc;", false},
    {245, "otilde;", false},   {246, "ouml;", false},    {247, "divide;", false},
    {248, "oslash;", false},   {249, "ugrave;", false},  {250, "uacute;", false},
    {251, "ucirc;", false},    {252, "uuml;", false},    {253, "yacute;", false},
    {254, "thorn;", false},    {255, "yuml;", false},    {338, "OElig;", false},
    {339, "oelig;", false},    {352, "Scaron;", false},  {353, "scaron;", false},
    {376, "Yuml;", false},     {402, "fnof;", false},    {710, "circ;", false},
    {732, "tilde;", false},    {913, "Alpha;", false},   {914, "Beta;", false},
    {915, "Gamma;", false},    {916, "Delta;", false},   {917, "Epsilon;", false},
    {918, "Zeta;", false},     {919, "Eta;", false},     {920, "Theta;", false},
    {921, "Iota;", false},     {922, "Kappa;", false},   {923, "Lambda;", false},
    {924, "Mu;", false},       {925, "Nu;", false},      {926, "Xi;", false},
    {927, "Omicron;", false},  {928, "Pi;", false},      {929, "Rho;", false},
    {931, "Sigma;", false},    {932, "Tau;", false},     {933, "Upsilon;", false},
    {934, "Phi;", false},      {935, "Chi;", false},     {936, "Psi;", false},
    {937, "Omega;", false},    {945, "alpha;", false},   {946, "beta;", false},
    {947, "gamma;", false},    {948, "delta;", false},   {949, "epsilon;", false},
    {950, "zeta;", false},     {951, "eta;", false},     {952, "theta;", false},
    {953, "iota;", false},     {954, "kappa;", false},   {955, "lambda;", false},
    {956, "mu;", false},       {957, "nu;", false},      {958, "xi;", false},
    {959, "omicron;", false},  {960, "pi;", false},      {961, "rho;", false},
    {962, "sigmaf;", false},   {963, "sigma;", false},   {964, "tau;", false},
    {965, "upsilon;", false},  {966, "phi;", false},     {967, "chi;", false},
    {968, "psi;", false},      {969, "omega;", false},   {977, "thetasym;", false},
    {978, "upsih;", false},    {982, "piv;", false},     {8194, "ensp;", false},
    {8195, "emsp;", false},    {8201, "thinsp;", false}, {8204, "zwnj;", false},
    {8205, "zwj;", false},     {8206, "lrm;", false},    {8207, "rlm;", false},
    {8211, "ndash;", false},   {8212, "mdash;", false},  {8216, "lsquo;", false},
    {8217, "rsquo;", false},   {8218, "sbquo;", false},  {8220, "ldquo;", false},
    {8221, "rdquo;", false},   {8222, "bdquo;", false},  {8224, "dagger;", false},
    {8225, "Dagger;", false},  {8226, "bull;", false},   {8230, "hellip;", false},
    {8240, "permil;", false},  {8242, "prime;", false},  {8243, "Prime;", false},
    {8249, "lsaquo;", false},  {8250, "rsaquo;", false}, {8254, "oline;", false},
    {8260, "frasl;", false},   {8364, "euro;", false},   {8465, "image;", false},
    {8472, "weierp;", false},  {8476, "real;", false},   {8482, "trade;", false},
    {8501, "alefsym;", false}, {8592, "larr;", false},   {8593, "uarr;", false},
    {8594, "rarr;", false},    {8595, "darr;", false},   {8596, "harr;", false},
    {8629, "crarr;", false},   {8656, "lArr;", false},   {8657, "uArr;", false},
    {8658, "rArr;", false},    {8659, "dArr;", false},   {8660, "hArr;", false},
    {8704, "forall;", false},  {8706, "part;", false},   {8707, "exist;", false},
    {8709, "empty;", false},   {8711, "nabla;", false},  {8712, "isin;", false},
    {8713, "notin;", false},   {8715, "ni;", false},     {8719, "prod;", false},
    {8721, "sum;", false},     {8722, "minus;", false},  {8727, "lowast;", false},
    {8730, "radic;", false},   {8733, "prop;", false},   {8734, "infin;", false},
    {8736, "ang;", false},     {8743, "and;", false},    {8744, "or;", false},
    {8745, "cap;", false},     {8746, "cup;", false},    {8747, "int;", false},
    {8756, "there4;", false},  {8764, "sim;", false},    {8773, "cong;", false},
    {8776, "asymp;", false},   {8800, "ne;", false},     {8801, "equiv;", false},
    {8804, "le;", false},      {8805, "ge;", false},     {8834, "sub;", false},
    {8835, "sup;", false},     {8836, "nsub;", false},   {8838, "sube;", false},
    {8839, "supe;", false},    {8853, "oplus;", false},  {8855, "otimes;", false},
    {8869, "perp;", false},    {8901, "sdot;", false},   {8968, "lceil;", false},
    {8969, "rceil;", false},   {8970, "lfloor;", false}, {8971, "rfloor;", false},
    {9001, "lang;", false},    {9002, "rang;", false},   {9674, "loz;", false},
    {9824, "spades;", false},  {9827, "clubs;", false},  {9829, "hearts;", false},
    {9830, "diams;", false},
};

// Entry numbers in byte order of their names.
const uint8_t kAlphabetical[kEntityCount] = {
    43,  38,  39,  37,  109, 42,  40,  41,  110, 44,  130, 177, 112, 53,  46,  47,  45,  113, 115,
    48,  111, 50,  51,  49,  117, 52,  118, 119, 120, 54,  121, 101, 56,  57,  55,  132, 123, 61,
    58,  59,  129, 124, 182, 131, 125, 103, 126, 67,  127, 116, 63,  64,  62,  128, 65,  122, 66,
    105, 114, 70,  71,  25,  75,  69,  192, 133, 1,   220, 219, 2,   74,  228, 72,  73,  175, 134,
    11,  178, 222, 76,  29,  7,   155, 107, 250, 227, 14,  198, 223, 9,   202, 176, 196, 21,  136,
    252, 92,  78,  79,  77,  207, 162, 161, 137, 230, 139, 85,  80,  187, 206, 106, 204, 34,  33,
    35,  186, 135, 232, 4,   203, 197, 251, 179, 82,  83,  6,   81,  188, 218, 224, 141, 36,  209,
    84,  142, 199, 143, 246, 16,  193, 242, 173, 231, 244, 215, 248, 166, 183, 170, 3,   20,  169,
    26,  28,  214, 144, 208, 5,   168, 229, 211, 17,  210, 235, 86,  145, 88,  89,  102, 87,  185,
    157, 147, 238, 221, 15,  31,  93,  90,  239, 91,  27,  205, 180, 240, 154, 148, 160, 22,  8,
    181, 212, 217, 156, 0,   201, 216, 247, 32,  195, 243, 174, 190, 19,  245, 149, 167, 184, 171,
    172, 104, 241, 12,  18,  151, 150, 226, 249, 233, 236, 213, 30,  23,  24,  234, 237, 68,  152,
    225, 140, 158, 163, 99,  108, 60,  191, 200, 95,  194, 96,  94,  13,  159, 153, 97,  189, 146,
    98,  10,  100, 138, 165, 164,
};

// <0, 0 or >0 as the name compares with the start of text; a name matches when text
// begins with all of its bytes.
int compareName(const char* name, const char* text) {
  // The ';' inside each name keeps one name from matching the start of a longer one: for the text
  // "sube;" the name "sub;" differs at its fourth byte, where ';' sorts before 'e'. Text after the
  // ';' is not compared, so "lt;b" matches "lt;", while "lt" without its ';' does not. strncmp
  // stops at the end of text, so a short text is not read past its NUL.
  return std::strncmp(name, text, std::strlen(name));
}

}  // namespace

// Binary search by name through kAlphabetical. For "&lt;b" the probes are "igrave;", "pound;",
// "nbsp;", "ldquo;" and "lt;", and the result is 60. Case matters: "Prime;" and "prime;" are
// different entries.
int QNFentityCode(const char* text) {
  if (text == nullptr) return 0;
  // A second '&' is not skipped; it sorts before every name's first letter, so "&&lt;" gives 0.
  if (*text == '&') ++text;
  int lo = 0;
  int hi = kEntityCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    // mid counts in name order, and kAlphabetical turns it into a row of the code-ordered table.
    // The order is that of byte values: digits sort before ';' and ';' before letters, hence
    // "sup1;", "sup2;", "sup3;", "sup;", "supe;".
    const QNTentity& e = kEntities[kAlphabetical[mid]];
    const int c = compareName(e.name, text);
    // No name is the beginning of another, so the first match is the sole one.
    if (c == 0) return e.code;
    // A negative result means the name sorts before the text, so the search goes on in the upper
    // half. An empty text compares below each name and shrinks the range from above until it is
    // empty.
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

// Binary search by code. A code in a gap empties the range and gives null: 128 lies between 62
// ("gt;") and 160 ("nbsp;"), and 930 between 929 ("Rho;") and 931 ("Sigma;"). QNTansiToXml relies
// on the null to write such a character as its plain byte.
const QNTentity* QNFentityByCode(int codePoint) {
  int lo = 0;
  int hi = kEntityCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (kEntities[mid].code == codePoint) return &kEntities[mid];
    if (kEntities[mid].code < codePoint)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

// The name comes without the leading '&' but with the ';', so a caller that builds a reference
// adds just the '&'.
const char* QNFentityName(int codePoint) {
  const QNTentity* e = QNFentityByCode(codePoint);
  return e == nullptr ? nullptr : e->name;
}

// Counts in code order, unlike QNFentityNameAt, so the same i gives unrelated entries: 0 is code
// 34 here but "AElig;" there. To pair a name from that list with its code, pass it to
// QNFentityCode.
int QNFentityCodeAt(int i) { return i >= 0 && i < kEntityCount ? kEntities[i].code : 0; }

const char* QNFentityNameAt(int i) {
  return i >= 0 && i < kEntityCount ? kEntities[kAlphabetical[i]].name : nullptr;
}
