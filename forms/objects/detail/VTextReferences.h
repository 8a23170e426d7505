// Value references in the texts forms show, text formulas and default
// values. A reference is a run "<...>" (angle brackets may nest) naming a
// variable, or a field as "[table]field", with an optional display format
// after the first ";"; a "?" before the name asks for the virtual name of
// the table or field instead. References are replaced by the values they
// name when the text is shown. A default value may hold "#D" (today),
// "#H" (the time now) or "#N" (the table's next sequence number).
// Declared here, where the objects that show the texts find them; the
// running form implements them (forms/runtime/VTextFormulas.cpp).
// Thread rule: called by the process that owns the language context.
#pragma once

#include "platform/core/VString.h"

class VDBLanguageContext;
class VDataSource;
class VFormObject;

namespace ovak {
class VDB8ZTableProxy;
}

// Expands the references of the text in place. Each pass replaces the
// first complete reference; a replacement may hold references of its own.
// After five passes per reference met at the start, what is left of
// references is removed.
void InsertVal(VDBLanguageContext* inContext, ovak::VString& ioText, ovak::VDB8ZTableProxy* inDefaultTable);
// The same after the text is localized.
void InsertValLocalized(VDBLanguageContext* inContext, ovak::VString& ioText, ovak::VDB8ZTableProxy* inDefaultTable);
// Whether the text holds a "<" (not its last character) followed later by
// a ">".
bool NeedsInsertVal(const ovak::VString& inText);

// A form object's text formula: once set up, the formula is the source
// text when it holds a reference (the shown text then starts empty), else
// the shown text is the source and there is no formula.
struct VTextFormula {
    ovak::VString fText;
    ovak::VString fFormula;
    bool fHasFormula = false;
    bool fSetUp = false;
};
void SetupTextFormula(VFormObject* inObject, const ovak::VString* inSource, VTextFormula& ioFormula);
// Expands the formula for the object's form; true (and *outChanged) when
// the shown text changed.
bool ComputeTextFormula(VFormObject* inObject, VTextFormula& ioFormula, bool* outChanged = nullptr);

// Computes a default value ("#D", "#H", "#N" or plain text) and writes it
// into the target by the target's kind (an undefined target takes the
// token's kind).
void calcdefault(const ovak::VString& inDefault, VDataSource* ioTarget, ovak::VDB8ZTableProxy* inTable,
                 VDBLanguageContext* inContext);
