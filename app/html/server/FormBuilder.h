// The setup forms of the web interface: the form element, the table of labelled rows,
// header and "Apply" rows, and one row kind per field kind (text, validated text,
// password, the selects, radio buttons, one byte of a block). Every field is named after
// its system variable, so the GET form processing finds the variable again; one byte of
// a block variable is named by indexedVarName. Not the form processing itself.
#pragma once
#include <cstdint>

#include "QNFTlib/http/QNThtmlGen.h"

class QNTansiToXml;
class QNTsvarBase;
class QNTsvarfBlock;

// An element with its attributes written as they stand; its start tag is closed and the
// element stays open.
void openElement(QNThtmlGen& gen, const char* name, const char* attributes);
// The label cell of the labelled rows, then the field cell opened for the caller's field;
// fieldRowEnd closes the cell and the row.
void fieldRowStart(QNThtmlGen& gen, const char* label);
void fieldRowEnd(QNThtmlGen& gen);

// extraAttributes may be null or empty; the form stays open.
void formStart(QNThtmlGen& gen, const char* action, const char* method, int formNumber,
               const char* extraAttributes);
// A centre element, the form and the row table; all stay open.
void formTableStart(QNThtmlGen& gen, const char* action, const char* method, int formNumber);
void sectionHeader(QNThtmlGen& gen, const char* text, int columnSpan);
// A row and a header cell, both left open.
void headerRowStart(QNThtmlGen& gen, int columnSpan);
void headerCell(QNThtmlGen& gen, int columnSpan);
// The submit button "Apply" in a header cell; the row stays open.
void applyRow(QNThtmlGen& gen, int columnSpan);

void textRow(QNThtmlGen& gen, const char* label, const QNTsvarBase& variable,
             QNTansiToXml& converter);
void validatedTextRow(QNThtmlGen& gen, const char* label, const char* checkFunction,
                      const char* formName, const QNTsvarBase& variable, QNTansiToXml& converter);
void passwordRow(QNThtmlGen& gen, const char* label, const QNTsvarBase& variable,
                 QNTansiToXml& converter);
// Lists end with a null or empty text.
void selectRow(QNThtmlGen& gen, const char* label, const char* const* texts,
               const QNTsvarBase& variable, int current);
// list: its first character separates the items that follow.
void selectListRow(QNThtmlGen& gen, const char* label, const char* list,
                   const QNTsvarBase& variable, int current);
void selectValuesRow(QNThtmlGen& gen, const char* label, const QNThtmlGen::ValueText* pairs,
                     const QNTsvarBase& variable, int current);
void selectEnabledRow(QNThtmlGen& gen, const char* label,
                      const QNThtmlGen::ValueEnabledText* triples, const QNTsvarBase& variable,
                      int current);
void radioRow(QNThtmlGen& gen, const char* label, const char* const* texts,
              const QNTsvarBase& variable, int current);
// A cell with a select for byte index of the block; statusBits bit index adds a bullet.
void byteSelectCell(QNThtmlGen& gen, const char* const* texts, const QNTsvarfBlock& variable,
                    int index, uint32_t statusBits);
