/*
 * Each function here acts on the printer it is given, and a modifier object pairs it with its
 * arguments. The global objects hold only the function; the factories return objects that also
 * carry one to three ints. Calling apply runs the function, so the effects land in the printer and
 * the modifier stays unchanged. Format modifiers take another path: their apply streams them back
 * into the printer.
 */
#include "QNFTlib/print/QNTmanipulators.h"

#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/print/QNTprint.h"

namespace {

// The text goes straight to the device, so width and fill do not apply to it.
void newline(QNTprint& p) { (void)p.output()->puts(p.newline()); }
void crLf(QNTprint& p) { (void)p.output()->puts("\r\n"); }
void plus(QNTprint& p) { p.setSign('+'); }
void space(QNTprint& p) { p.setSign(' '); }
void flushOnly(QNTprint& p) { p.flush(false); }
void sync(QNTprint& p) { p.flush(true); }
void sticky(QNTprint& p) { p.setSticky(true); }
void unsticky(QNTprint& p) { p.setSticky(false); }
void lock(QNTprint& p) { p.lock(); }
void unlock(QNTprint& p) { p.unlock(); }
// The newline is written before unlock, so another thread's locked statement cannot slip in
// between a text and its line end.
void end(QNTprint& p) {
  newline(p);
  p.unlock();
}
// The flush follows the newline so that it covers the line end too, and both happen before the
// lock is released.
void endFlush(QNTprint& p) {
  newline(p);
  p.flush(true);
  p.unlock();
}
void newlineFlush(QNTprint& p) {
  newline(p);
  p.flush(true);
}

// Modifier arguments travel as int, so the fill character is widened in the factory and narrowed
// back here.
void setwf(QNTprint& p, int width, int fill) { p.setWidth(width).setFill(static_cast<char>(fill)); }
void repeat(QNTprint& p, int n, int c) { p.putRepeated(n, static_cast<char>(c)); }
void floatFormat(QNTprint& p, int precision, int letter, int point) {
  p.setFloatFormat(precision, static_cast<char>(letter), point);
}
void floatWidth(QNTprint& p, int width, int precision, int letter) {
  p.setFloatWidth(static_cast<int16_t>(width), precision, static_cast<char>(letter));
}
// The digit count is stored as the printer's precision: QNThexN(4) sets 4.
void hexDigits(QNTprint& p, int n) { p.hex().setPrecision(n); }
void hexUpperDigits(QNTprint& p, int n) { p.hex().setPrecision(n).upper(); }
void octDigits(QNTprint& p, int n) { p.oct().setPrecision(n); }
void binDigits(QNTprint& p, int n) { p.bin().setPrecision(n); }
void decDigits(QNTprint& p, int n) { p.dec().setPrecision(n); }

}  // namespace

// constinit forces initialisation at compile time, so static constructors in other files can
// already stream these objects.
constinit const QNTmodifier0 QNmNl(&newline);
constinit const QNTmodifier0 QNmCrLf(&crLf);
constinit const QNTmodifier0 QNmPlus(&plus);
constinit const QNTmodifier0 QNmSpace(&space);
constinit const QNTmodifier0 QNmFlush(&flushOnly);
constinit const QNTmodifier0 QNmSync(&sync);
constinit const QNTmodifier0 QNmSticky(&sticky);
constinit const QNTmodifier0 QNmUnsticky(&unsticky);
constinit const QNTmodifier0 QNmLock(&lock);
constinit const QNTmodifier0 QNmUnlock(&unlock);
constinit const QNTmodifier0 QNmEnd(&end);
constinit const QNTmodifier0 QNmEndFlush(&endFlush);
constinit const QNTmodifier0 QNmNlFlush(&newlineFlush);

// *this has the exact type, which selects the printer's inline overload for format modifiers;
// going through the plain QNTmodifier overload would call apply again without end.
void QNTmodifierFormat::apply(QNTprint& p) const { p << *this; }

QNTmodifier2 QNTsetwf(int width, char fill) { return QNTmodifier2(&setwf, width, fill); }
QNTmodifier1 QNThexN(int digits) { return QNTmodifier1(&hexDigits, digits); }
QNTmodifier1 QNTHEXN(int digits) { return QNTmodifier1(&hexUpperDigits, digits); }
QNTmodifier1 QNToctN(int digits) { return QNTmodifier1(&octDigits, digits); }
QNTmodifier1 QNTbinN(int digits) { return QNTmodifier1(&binDigits, digits); }
QNTmodifier1 QNTdecN(int digits) { return QNTmodifier1(&decDigits, digits); }
QNTmodifier2 QNTrepeat(int n, char c) { return QNTmodifier2(&repeat, n, c); }
QNTmodifier3 QNTfloatpf(int precision, char letter, int decimalPoint) {
  return QNTmodifier3(&floatFormat, precision, letter, decimalPoint);
}
QNTmodifier3 QNTfloatwpf(int16_t width, int precision, char letter) {
  return QNTmodifier3(&floatWidth, width, precision, letter);
}
