// The product's own labels component: the internal component "8Z Labels"
// of the built-in dialogs base, used when the host database has no labels
// component of its own. Its wizard (the dialog "LABEL_WIZARD") lays out the
// labels of a table: the fields on each label and how many labels go across
// and down a page; accepted, it saves the layout in the label document it
// names (when it names one) and prints one label per record of the table's
// current selection. A label document is a JSON text:
// {"columns": 2, "rows": 5, "fields": ["Name", "City"]}.
// Thread rule: everything runs in the calling language process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
}   // namespace ovak

struct VQRLabelLayout {
    std::vector<int16_t> fFields;   // the table's fields, one line of a label each
    int32_t fColumns = 2;           // labels across a page
    int32_t fRows = 5;              // labels down a page
};

// The layout a label document holds; false when the file cannot be read or
// is no label document (names of fields the table lacks are left out).
bool ReadLabelDocument(const ovak::VString& inPath, ovak::V8ZDatabase* inHost, int16_t inTable,
                       VQRLabelLayout& outLayout);
bool WriteLabelDocument(const ovak::VString& inPath, ovak::V8ZDatabase* inHost, int16_t inTable,
                        const VQRLabelLayout& inLayout);

// Prints one label per record of the table's current selection in the
// process of inContext, through the print manager (with its print dialog
// unless inNoDialog), the records' values one field a line. The number of
// labels printed; 0 when nothing printed (cancelled, no record, no field).
int32_t PrintLabelPages(VDBLanguageContext* inContext, ovak::V8ZDatabase* inHost, int16_t inTable,
                        const VQRLabelLayout& inLayout, bool inNoDialog);

// The built-in component's label printing: "form:" and the name of one of
// the table's forms prints the fields that form shows (every field of the
// table for no form), "file:" and a label document prints its layout;
// "file:" alone opens the wizard. inOptions "*" prints without the print
// dialog.
void PrintBuiltInLabels(VDBLanguageContext* inContext, ovak::V8ZDatabase* inHost, int16_t inTable,
                        const ovak::VString& inSource, const ovak::VString& inOptions);
// Shows the built-in wizard on the table, starting from the layout of the
// document when it names a label document, its name in the document
// field; true when it was accepted (and printed).
bool RunBuiltInLabelWizard(VDBLanguageContext* inContext, ovak::V8ZDatabase* inHost, int16_t inTable,
                           const ovak::VString& inDocument);
// The built-in labels component, or null when the dialogs base has none.
ovak::V8ZDatabase* FindBuiltInLabelsComponent();
