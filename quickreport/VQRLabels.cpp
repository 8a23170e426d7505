// The built-in labels component: its wizard, its label documents and the
// printing of labels.
#include "quickreport/detail/VQRLabels.h"

#include <algorithm>
#include <memory>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContext_db8z.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "quickreport/detail/CQR_ComputationField.h"
#include "quickreport/detail/VQROutputPrinter.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VDBLanguageContext.h"

using namespace ovak;

namespace {

// Prints one label per selected record of a table, laid out as a grid of columns and rows on each
// page. PrintBuiltInLabels picks the layout's source from a prefixed text: the fields of a form, a
// JSON label document, or else the wizard. All three end in PrintLabelPages, which alone limits
// the grid and drives the print session. A layout holds field numbers in memory but names in
// documents and in the wizard, so both conversions need the table.
constexpr const char* kLabelsComponent = "8Z Labels";
constexpr const char* kLabelWizard = "LABEL_WIZARD";

// The wizard's variables.
struct LabelWizardVariables {
    // DoDialogLoaded sets these variables and DoDialogWillClose reads the same ones back, so a
    // name changed here must also change in the wizard's form.
    static constexpr const char* kTable = "C_MASTER_TABLE";
    static constexpr const char* kDocument = "C_LABEL_DOCUMENT";
    static constexpr const char* kFields = "vFields";
    static constexpr const char* kColumns = "vColumns";
    static constexpr const char* kRows = "vRows";
};

constexpr int32_t kLabelMaxAcross = 10;
// Taken off all four sides of a label's cell, so the text box is 8 narrower and 8 lower than the
// cell.
constexpr double kLabelPadding = 4;
constexpr double kLabelFontSize = 10;

VDB8ZTableProxy* lbl_Table(V8ZDatabase* inHost, int16_t inTable)
{
    // Table numbers start at 1. Callers treat null as "no such table", which covers a null host
    // and a number of 0 or less.
    return inHost != nullptr && inTable > 0 ? inHost->GetCritHandle(inTable) : nullptr;
}

VString lbl_FieldName(VDB8ZTableProxy* inTable, int16_t inField)
{
    VString name;
    VDB8ZTableProxy::GetFieldName(inTable, inField, name);
    return name;
}

// "Name, City" into the table's field numbers (unknown names left out).
std::vector<int16_t> lbl_FieldsOfText(VDB8ZTableProxy* inTable, const VString& inText)
{
    // The order of the names becomes the print order, and a name given twice is kept twice. A null
    // table gives an empty list.
    std::vector<int16_t> fields;
    std::vector<VString> names;
    inText.GetSubStrings(',', names, false);
    for (VString& name : names) {
        std::u16string units = name.ToU16String();
        // Splitting "Name, City" at the comma leaves " City", so blanks are trimmed at both ends
        // before the lookup.
        while (!units.empty() && units.front() == u' ')
            units.erase(units.begin());
        while (!units.empty() && units.back() == u' ')
            units.pop_back();
        const int16_t field = inTable != nullptr ? inTable->FindFieldNoByName(VString(units.c_str())) : 0;
        if (field > 0)
            fields.push_back(field);
    }
    return fields;
}

VString lbl_TextOfFields(VDB8ZTableProxy* inTable, const std::vector<int16_t>& inFields)
{
    // Builds the text that lbl_FieldsOfText takes apart, in the same order.
    VString text;
    for (size_t i = 0; i < inFields.size(); ++i) {
        if (i > 0)
            text += VString(", ");
        text += lbl_FieldName(inTable, inFields[i]);
    }
    return text;
}

void lbl_AllFields(VDB8ZTableProxy* inTable, VQRLabelLayout& ioLayout)
{
    ioLayout.fFields.clear();
    // Field numbers start at 1 and the count itself is included. Numbers whose name is empty are
    // skipped, and a null table leaves the list empty.
    for (int16_t f = 1; inTable != nullptr && f <= inTable->GetFieldCount(); ++f)
        if (!lbl_FieldName(inTable, f).IsEmpty())
            ioLayout.fFields.push_back(f);
}

// The fields the objects of a table's form show, in the form's order.
void lbl_FormFields(V8ZDatabase* inHost, int16_t inTable, const VString& inForm, VQRLabelLayout& ioLayout)
{
    VDB8ZTableProxy* table = lbl_Table(inHost, inTable);
    ioLayout.fFields.clear();
    VRefPtr<VFormInfo> info;
    if (table != nullptr && !inForm.IsEmpty())
        info = AdoptRef(VJSONFormLoader::CreateFormInfo(inHost, table, nullptr, inForm));
    const VJSONForm* form = info ? info->GetJSONForm() : nullptr;
    // A missing form falls back to all fields. A form that exists but shows no matching field
    // leaves the list empty, and then PrintLabelPages prints nothing.
    if (form == nullptr || form->GetFormObject() == nullptr) {
        lbl_AllFields(table, ioLayout);
        return;
    }
    std::vector<VRefPtr<VJSONObject>> pages;
    VJSONForm::GetPageObjects(form->GetFormObject(), pages);
    for (const VRefPtr<VJSONObject>& page : pages) {
        for (VIndex i = 0; page && i < page->GetCount(); ++i) {
            const VJSONValue* object = page->GetNthValue(i);
            VString source;
            if (object == nullptr || object->GetObject() == nullptr ||
                !object->GetObject()->GetPropertyAsString(VString("dataSource"), source))
                continue;
            // "[Table]Field" names a field of the table.
            const std::u16string units = source.ToU16String();
            const size_t close = units.find(u']');
            if (units.empty() || units.front() != u'[' || close == std::u16string::npos)
                continue;
            // The table can't be null here, since the form was loaded only with a table.
            // "[People]City" has its bracket at index 7, so the text from index 8, "City", is
            // looked up.
            const int16_t field = table->FindFieldNoByName(VString(units.substr(close + 1).c_str()));
            // Several objects may show the same field; only the first one adds it.
            if (field > 0 &&
                std::find(ioLayout.fFields.begin(), ioLayout.fFields.end(), field) == ioLayout.fFields.end())
                ioLayout.fFields.push_back(field);
        }
    }
}

VDBBaseContext* lbl_BaseContext(VDBLanguageContext* inContext)
{
    for (VDBLanguageContext* c = inContext; c != nullptr; c = c->GetParentOwner()) {
        if (VDBBaseContext* base = c->GetAttachedBaseContext())
            return base;
        // A context that is its own parent ends the chain; without this test the walk would never
        // stop.
        if (c->GetParentOwner() == c)
            break;
    }
    return nullptr;
}

VString lbl_ValueText(VDBTableContext* inTable, int16_t inField, VDBLanguageContext* inContext)
{
    VString text;
    VDBRecord* record = inTable->GetCurrentRecord();
    const VValueSingle* value = nullptr;
    bool owns = false;
    // No current record, a failed fetch and a missing value all give empty text, so the label is
    // still printed.
    if (record == nullptr || record->GetFieldVValue(inField, false, &value, &owns) != 0 || value == nullptr)
        return text;
    FormatString(value, VString(), text, inContext);
    // The fetch reports through owns whether the value is the caller's to delete. It must be
    // formatted before it goes.
    if (owns)
        delete value;
    return text;
}

// The wizard: it starts from a layout and gives back the one accepted.
class VLabelWizardDelegate : public I8ZDialogDelegate {
public:
    // Layout and document are copied, so the dialog works on its own values and the caller's stay
    // as they were.
    VLabelWizardDelegate(VDB8ZTableProxy* inTable, int16_t inTableNumber, const VQRLabelLayout& inLayout,
                         const VString& inDocument)
        : fTable(inTable), fTableNumber(inTableNumber), fLayout(inLayout), fDocument(inDocument)
    {}
    void DoDialogLoaded(V8ZDialog* inDialog) override
    {
        inDialog->SetLong(VString(LabelWizardVariables::kTable), fTableNumber);
        inDialog->SetString(VString(LabelWizardVariables::kDocument), fDocument, false);
        inDialog->SetString(VString(LabelWizardVariables::kFields), lbl_TextOfFields(fTable, fLayout.fFields), false);
        inDialog->SetLong(VString(LabelWizardVariables::kColumns), fLayout.fColumns);
        inDialog->SetLong(VString(LabelWizardVariables::kRows), fLayout.fRows);
    }
    void DoDialogWillClose(V8ZDialog* inDialog) override
    {
        // Reads the variables back without looking at how the dialog ended; RunBuiltInLabelWizard
        // uses the result only after kModal_Validated.
        VString fields;
        if (inDialog->GetString(VString(LabelWizardVariables::kFields), fields))
            fLayout.fFields = lbl_FieldsOfText(fTable, fields);
        // Columns and rows are taken as typed, even 0 or less; PrintLabelPages brings them into
        // range.
        fLayout.fColumns = inDialog->GetLong(VString(LabelWizardVariables::kColumns));
        fLayout.fRows = inDialog->GetLong(VString(LabelWizardVariables::kRows));
        // An unreadable document variable means no document, so nothing is saved.
        if (!inDialog->GetString(VString(LabelWizardVariables::kDocument), fDocument))
            fDocument.Clear();
    }
    const VQRLabelLayout& GetLayout() const { return fLayout; }
    const VString& GetDocument() const { return fDocument; }

private:
    // Borrowed from the caller, who must keep the table alive while the dialog runs.
    VDB8ZTableProxy* fTable;
    int16_t fTableNumber;
    VQRLabelLayout fLayout;
    VString fDocument;
};

}   // namespace

V8ZDatabase* FindBuiltInLabelsComponent()
{
    // The cast gives null both for a missing dialogs database and for one of another type.
    auto* dialogs = dynamic_cast<V8ZDatabase_dial8z*>(GetDialogsDatabase());
    if (dialogs == nullptr)
        return nullptr;
    std::vector<V8ZDatabase*> components;
    dialogs->GetComponents(components);
    for (V8ZDatabase* component : components) {
        VString name;
        if (component != nullptr) {
            component->GetName(name, true);
            if (name.EqualToString(VString(kLabelsComponent), false))
                return component;
        }
    }
    return nullptr;
}

bool ReadLabelDocument(const VString& inPath, V8ZDatabase* inHost, int16_t inTable, VQRLabelLayout& outLayout)
{
    VDB8ZTableProxy* table = lbl_Table(inHost, inTable);
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, inPath));
    VString text;
    VJSONValue document;
    // The tests run in order, each needing the one before: the table, the file, its text, the
    // parsed value and the object in it.
    if (table == nullptr || !file || !file->Exists() || file->GetContentAsString(text) != VE_OK ||
        VJSONImporter::ParseString(text, document) != VE_OK || document.GetObject() == nullptr)
        return false;
    const VJSONObject& object = *document.GetObject();
    VJSONValue fields = object.GetProperty(VString("fields"));
    // The field list is the one required property. Columns and rows may be missing, as the results
    // of their reads are ignored.
    if (fields.GetArray() == nullptr)
        return false;
    VQRLabelLayout layout;
    layout.fFields.clear();
    for (size_t i = 0; i < fields.GetArray()->GetCount(); ++i) {
        const VJSONValue element = fields.GetArray()->GetAt(i);
        VString name;
        if (element.IsString()) {
            element.GetString(name);
            // Names that the table doesn't have, like elements that aren't strings, are dropped
            // without failing the document.
            const int16_t field = table->FindFieldNoByName(name);
            if (field > 0)
                layout.fFields.push_back(field);
        }
    }
    (void)object.GetPropertyAsNumber(VString("columns"), layout.fColumns);
    (void)object.GetPropertyAsNumber(VString("rows"), layout.fRows);
    // Assigned only at the end, so a document that fails to load leaves the caller's layout
    // unchanged.
    outLayout = layout;
    return true;
}

bool WriteLabelDocument(const VString& inPath, V8ZDatabase* inHost, int16_t inTable, const VQRLabelLayout& inLayout)
{
    VDB8ZTableProxy* table = lbl_Table(inHost, inTable);
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, inPath));
    if (table == nullptr || !file)
        return false;
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
    VRefPtr<VJSONArray> fields = AdoptRef(new VJSONArray());
    for (int16_t field : inLayout.fFields) {
        VJSONValue name;
        // Fields are saved by name, since ReadLabelDocument finds them again by name.
        name.SetString(lbl_FieldName(table, field));
        if (!fields->Push(name))
            return false;
    }
    VJSONValue value;
    value.SetArray(fields.Get());
    if (!object->SetPropertyAsNumber(VString("columns"), inLayout.fColumns) ||
        !object->SetPropertyAsNumber(VString("rows"), inLayout.fRows) || !object->SetProperty(VString("fields"), value))
        return false;
    VString text;
    VJSONWriter writer;
    if (writer.StringifyObject(object.Get(), text) != VE_OK)
        return false;
    // The whole text is ready before the file's content is set, so an earlier failure leaves an
    // existing document as it was.
    return file->SetContentAsString(text) == VE_OK;
}

int32_t PrintLabelPages(VDBLanguageContext* inContext, V8ZDatabase* inHost, int16_t inTable,
                        const VQRLabelLayout& inLayout, bool inNoDialog)
{
    VDBBaseContext* base = lbl_BaseContext(inContext);
    VDB8ZTableProxy* proxy = lbl_Table(inHost, inTable);
    VDBTableContext* table = base != nullptr && proxy != nullptr ? base->GetTableContext(inTable, true) : nullptr;
    const int32_t count = table != nullptr ? table->CountSelectedRecords() : 0;
    // Tested before the job dialog, so an empty selection or field list never opens it. A missing
    // context or table also arrives here as a count of 0.
    if (count == 0 || inLayout.fFields.empty())
        return 0;
    // At least one column and one row keep the divisions below from dividing by zero. 0 columns
    // becomes 1, and 12 becomes 10.
    const int32_t across = std::clamp(inLayout.fColumns, 1, kLabelMaxAcross);
    const int32_t down = std::clamp(inLayout.fRows, 1, 100);

    CReportPrintSession session;
    if (!inNoDialog && !session.RunJobDialog(nullptr, nullptr))
        return 0;
    VString title;
    VDB8ZTableProxy::GetName(proxy, title);
    if (!session.BeginPrinting(title, nullptr))
        return 0;
    const VRect page = session.GetPageRect();
    const double width = page.width / across, height = page.height / down;
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VFontMgr::GetStdFontName(), kFontFaceNormal, kLabelFontSize));
    // Remembered before the loop, which moves the selection's current record with every label.
    const int32_t current = table->GetCurrentSelectedRecordNumber();
    int32_t printed = 0;
    for (int32_t r = 0; r < count; ++r) {
        // Slots run left to right, then down. With 3 across and 8 down a page holds 24, so record
        // 24 gets slot 0 on a new page and record 25 gets slot 1.
        const int32_t slot = r % (across * down);
        if (r > 0 && slot == 0 && !session.NextPage())
            break;
        // Asked for again with each label, and the font set again, so neither is carried over a
        // page change.
        VGraphicContext* gc = session.GetGraphicContext();
        // Failures inside the loop break rather than return, so that EndPrinting and the restoring
        // of the current record still run.
        if (gc == nullptr || !table->GotoSelectedRecord(r, kDBGoto_ReadOnly))
            break;
        gc->SetFont(font.Get(), 1.0);
        VString text;
        for (size_t f = 0; f < inLayout.fFields.size(); ++f) {
            // The separator goes in even when a value is empty, so each field keeps its own line
            // on every label.
            if (f > 0)
                text.AppendUniChar(13);
            text += lbl_ValueText(table, inLayout.fFields[f], inContext);
        }
        // slot / across is an integer division and gives the row. With 3 across and a page 600
        // wide, slot 4 is column 1 of row 1: its box starts 204 from the page's left edge and is
        // 192 wide.
        const VRect box{page.x + (slot % across) * width + kLabelPadding,
                        page.y + (slot / across) * height + kLabelPadding, width - 2 * kLabelPadding,
                        height - 2 * kLabelPadding};
        gc->DrawTextBox(text, box, AL_LEFT, true);
        ++printed;
    }
    session.EndPrinting();
    // The selection's current record is the one it was.
    if (current >= 0)
        (void)table->GotoSelectedRecord(current, kDBGoto_ReadOnly);
    // Counts the labels drawn, which is less than the selection when the loop stopped early.
    return printed;
}

bool RunBuiltInLabelWizard(VDBLanguageContext* inContext, V8ZDatabase* inHost, int16_t inTable,
                           const VString& inDocument)
{
    VDB8ZTableProxy* table = lbl_Table(inHost, inTable);
    if (table == nullptr)
        return false;
    VQRLabelLayout layout;
    // Without a readable document the wizard starts with all fields and the layout's default grid.
    // The path given is still shown in the wizard.
    if (inDocument.IsEmpty() || !ReadLabelDocument(inDocument, inHost, inTable, layout))
        lbl_AllFields(table, layout);
    VLabelWizardDelegate delegate(table, inTable, layout, inDocument);
    // The delegate lives on this stack frame, which is enough because the modal call returns
    // before it is used again. Anything but a validated dialog saves and prints nothing.
    if (V8ZDialog::RunModal(VString(kLabelWizard), &delegate) != V8ZDialog::kModal_Validated)
        return false;
    // The layout goes to its document first, then to paper.
    if (!delegate.GetDocument().IsEmpty())
        (void)WriteLabelDocument(delegate.GetDocument(), inHost, inTable, delegate.GetLayout());
    (void)PrintLabelPages(inContext, inHost, inTable, delegate.GetLayout(), false);
    // True means the wizard was accepted; the results of saving and printing don't change it.
    return true;
}

void PrintBuiltInLabels(VDBLanguageContext* inContext, V8ZDatabase* inHost, int16_t inTable, const VString& inSource,
                        const VString& inOptions)
{
    const std::u16string source = inSource.ToU16String();
    // "*" leaves out the job dialog for the form and file sources; the wizard path ignores it.
    const bool noDialog = inOptions.EqualToString(VString("*"), false);
    VQRLabelLayout layout;
    // rfind with position 0 can match only at the start, so this tests for a prefix. "form:" and
    // "file:" are both 5 characters long, hence substr(5).
    if (source.rfind(u"form:", 0) == 0) {
        lbl_FormFields(inHost, inTable, VString(source.substr(5).c_str()), layout);
        (void)PrintLabelPages(inContext, inHost, inTable, layout, noDialog);
        return;
    }
    // A source without either prefix gives an empty path and so opens the wizard, as does "file:"
    // with nothing after it.
    const VString path(source.rfind(u"file:", 0) == 0 ? source.substr(5).c_str() : u"");
    if (path.IsEmpty()) {
        (void)RunBuiltInLabelWizard(inContext, inHost, inTable, VString());
        return;
    }
    // A document that can't be read prints nothing and doesn't fall back to the wizard.
    if (ReadLabelDocument(path, inHost, inTable, layout))
        (void)PrintLabelPages(inContext, inHost, inTable, layout, noDialog);
}
