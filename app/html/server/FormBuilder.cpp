/*
 * Writes the HTML of the setup forms through a generator that keeps a stack of open levels. An
 * opened element first has its start tag open, and openElement ends that tag so that content can
 * follow. The row functions build on this: fieldRowStart or headerRowStart leaves a row and a cell
 * open, a field is written, and fieldRowEnd closes both. The counts passed to close therefore
 * depend on how many levels the functions before them left open.
 */
#include "html/server/FormBuilder.h"

#include <string>

#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarfBlock.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "html/vars/HVmanager.h"

namespace {

// Lets the form go when the page defines no validateForm; when it does, the function's result
// decides. The script sits in an attribute with double quotes, so it may contain only single ones.
constexpr const char* kValidateScript =
    "return (typeof(validateForm) === 'undefined' || typeof(validateForm) !== 'function' || "
    "validateForm(this));";

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

void openWith(QNThtmlGen& gen, const char* name, const std::string& attributes) {
  openElement(gen, name, attributes.c_str());
}

void spanCell(QNThtmlGen& gen, int columnSpan) {
  openWith(gen, "td", "colspan=\"" + std::to_string(columnSpan) + "\" class=\"vartablehdr\"");
}

// Returns the converter's own result text, so the caller must write it out before it converts
// anything else with the same converter.
const char* escapedText(const QNTsvarBase& variable, QNTansiToXml& converter) {
  (void)converter.convert(variable.getText().text());
  return converter.result();
}

// Shared by the text and password rows, which differ only in the flag handed to the generator.
void inputRow(QNThtmlGen& gen, const char* label, const QNTsvarBase& variable,
              QNTansiToXml& converter, bool password) {
  fieldRowStart(gen, label);
  gen.textInput(variable.name(), escapedText(variable, converter), password, nullptr);
  fieldRowEnd(gen);
}

}  // namespace

void openElement(QNThtmlGen& gen, const char* name, const char* attributes) {
  // Between open and close(1) the start tag is unfinished, which is why the attributes can be
  // streamed in as plain text. The close ends that tag only, not the element.
  gen.open(name);
  gen << (attributes != nullptr ? attributes : "");
  gen.close(1);
}

void fieldRowStart(QNThtmlGen& gen, const char* label) {
  openElement(gen, "tr", "");
  openElement(gen, "td", "style='width: 50%; text-align: left'");
  gen << (label != nullptr ? label : "");
  gen.close(1);
  openElement(gen, "td", "align='right'");
}

void fieldRowEnd(QNThtmlGen& gen) {
  // Two levels: the field cell and its row. The field written before must have closed whatever it
  // opened.
  gen.close(2);
  gen << "\r\n";
}

void formStart(QNThtmlGen& gen, const char* action, const char* method, int formNumber,
               const char* extraAttributes) {
  // With the method "get" browsers ignore the enctype and send the fields in the URL; it takes
  // effect only for "post". A null action or method becomes an empty attribute.
  std::string attributes =
      "name=\"f" + std::to_string(formNumber) + "\" enctype=\"multipart/form-data\" action=\"" +
      (action != nullptr ? action : "") + "\" method='" + (method != nullptr ? method : "") +
      "' onsubmit=\"" + kValidateScript + "\"";
  if (!isEmpty(extraAttributes)) attributes += std::string(" ") + extraAttributes;
  openWith(gen, "form", attributes);
}

void formTableStart(QNThtmlGen& gen, const char* action, const char* method, int formNumber) {
  // Four elements stay open: center, form, table and tbody. The rows that follow belong directly
  // into the tbody.
  openWith(gen, "center", "");
  formStart(gen, action, method, formNumber, nullptr);
  openWith(gen, "table", "class='vartable' cellpadding='1'");
  openWith(gen, "tbody", "");
  gen << "\r\n";
}

void sectionHeader(QNThtmlGen& gen, const char* text, int columnSpan) {
  headerRowStart(gen, columnSpan);
  gen << (text != nullptr ? text : "");
  // Works for a header too, because headerRowStart leaves the same two levels open as
  // fieldRowStart.
  fieldRowEnd(gen);
}

void headerRowStart(QNThtmlGen& gen, int columnSpan) {
  openWith(gen, "tr", "");
  spanCell(gen, columnSpan);
}

void headerCell(QNThtmlGen& gen, int columnSpan) { spanCell(gen, columnSpan); }

void applyRow(QNThtmlGen& gen, int columnSpan) {
  headerRowStart(gen, columnSpan);
  gen.submit("Apply");
  // Unlike fieldRowEnd this leaves the row open, so a caller can add another cell beside the
  // button, for instance with headerCell.
  gen.close(2);  // the button's start tag, then the cell
}

void textRow(QNThtmlGen& gen, const char* label, const QNTsvarBase& variable,
             QNTansiToXml& converter) {
  inputRow(gen, label, variable, converter, false);
}

void passwordRow(QNThtmlGen& gen, const char* label, const QNTsvarBase& variable,
                 QNTansiToXml& converter) {
  inputRow(gen, label, variable, converter, true);
}

void validatedTextRow(QNThtmlGen& gen, const char* label, const char* checkFunction,
                      const char* formName, const QNTsvarBase& variable, QNTansiToXml& converter) {
  // The variable's name serves three times: as the field name, as the id of the input and, with
  // _MSGBOX added, as the id of the message span.
  const std::string name = variable.name();
  fieldRowStart(gen, label);
  gen << "<span id='" << name.c_str() << "_MSGBOX'></span>";
  // For a variable X, check function f and form f1 this gives onchange="f(this, 'f1',
  // 'X_MSGBOX');" id='X', so the script knows the field, its form and the span for its message.
  const std::string extra = std::string("onchange=\"") + (checkFunction ? checkFunction : "") +
                            "(this, '" + (formName ? formName : "") + "', '" + name +
                            "_MSGBOX');\" id='" + name + "'";
  gen.textInput(variable.name(), escapedText(variable, converter), false, extra.c_str());
  fieldRowEnd(gen);
}

void selectRow(QNThtmlGen& gen, const char* label, const char* const* texts,
               const QNTsvarBase& variable, int current) {
  fieldRowStart(gen, label);
  gen.select(variable.name(), texts, current);
  fieldRowEnd(gen);
}

void selectListRow(QNThtmlGen& gen, const char* label, const char* list,
                   const QNTsvarBase& variable, int current) {
  fieldRowStart(gen, label);
  gen.selectFromList(variable.name(), list, current);
  fieldRowEnd(gen);
}

void selectValuesRow(QNThtmlGen& gen, const char* label, const QNThtmlGen::ValueText* pairs,
                     const QNTsvarBase& variable, int current) {
  fieldRowStart(gen, label);
  gen.selectValues(variable.name(), pairs, current);
  fieldRowEnd(gen);
}

void selectEnabledRow(QNThtmlGen& gen, const char* label,
                      const QNThtmlGen::ValueEnabledText* triples, const QNTsvarBase& variable,
                      int current) {
  fieldRowStart(gen, label);
  gen.selectValuesEnabled(variable.name(), triples, current);
  fieldRowEnd(gen);
}

void radioRow(QNThtmlGen& gen, const char* label, const char* const* texts,
              const QNTsvarBase& variable, int current) {
  fieldRowStart(gen, label);
  // The position in texts is the submitted value, so reordering the texts changes what a choice
  // means. A null list gives a row without buttons.
  for (int i = 0; texts != nullptr && !isEmpty(texts[i]); ++i) {
    gen.radio(variable.name(), i, current, nullptr);
    gen << texts[i];
  }
  fieldRowEnd(gen);
}

void byteSelectCell(QNThtmlGen& gen, const char* const* texts, const QNTsvarfBlock& variable,
                    int index, uint32_t statusBits) {
  openWith(gen, "td", "align='right'");
  // The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined. Example: index 3 with statusBits 8 gives 8 >> 3 = 1, so the bullet
  // appears.
  if (index >= 0 && index < 32 && ((statusBits >> index) & 1u) != 0)
    gen << "<big><big>&#8226;&nbsp;&nbsp;</big></big>";
  // The index becomes part of the field name, which lets the form processing put the value back
  // into the right byte.
  const QNTastr name = indexedVarName(variable, index);
  gen.select(name.text(), texts, variable.getByte(index));
  // Closes the cell only; the row belongs to the caller, who can put several such cells into it.
  gen.close(1);
  gen << "\r\n";
}
