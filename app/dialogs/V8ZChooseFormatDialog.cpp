// The output form chooser.
#include "app/dialogs/detail/V8ZChooseFormatDialog.h"

#include <algorithm>
#include <string>

#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDialog.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak {

namespace {

const VString kList("lfield"), kListItems("lfieldItems"), kOK("bOk");

// The first character of an entry of list 19.
VString Marker(int inItem)
{
    // Only the leading letter serves as the marker: entry 17, "B (input and output form)", gives
    // "B". An empty text gives an empty marker, which the list then leaves out.
    const VString text = AppDialogListText(19, inItem);
    VString first;
    if (text.GetLength() > 0)
        first.AppendUniChar(text[0]);
    return first;
}

// Fills the list, keeps the OK button in step with the selection and notes the chosen form's ID.
// The dialog knows only line numbers, so the items must stay in the order in which they were
// written to the list.
class ChooseFormatDelegate : public I8ZDialogDelegate {
public:
    // The items are copied, so later changes to the caller's vector do not shift the lines.
    explicit ChooseFormatDelegate(const std::vector<VChooseFormatItem>& inItems) : fItems(inItems) {}

    void DoDialogLoaded(V8ZDialog* inDialog) override
    {
        std::string text;
        for (const VChooseFormatItem& item : fItems) {
            // One line per form, with a tab before the marker when there is one: two forms may
            // give "Invoice\tB\nLabels". The break goes before each item but the first, which
            // leaves no empty line at the end.
            if (!text.empty())
                text += '\n';
            text += item.fName.ToStdString();
            if (!item.fMarker.IsEmpty())
                text += "\t" + item.fMarker.ToStdString();
        }
        inDialog->SetString(kListItems, VString(text.c_str()), false);
        // Lines count from 1; 0 stands for no selection and keeps OK disabled when the table has
        // no forms.
        inDialog->SetLong(kList, fItems.empty() ? 0 : 1);
        _Update(inDialog);
    }
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*) override { _Update(inDialog); }
    void DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject*) override { _Update(inDialog); }
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction) override
    {
        // An action of the list itself validates like the OK button, but neither does so without a
        // valid line.
        if ((inAction.EqualToString(kOK, true) || inAction.EqualToString(kList, true)) && Selected(inDialog) > 0)
            inDialog->Validate();
    }
    void DoDialogClosed(V8ZDialog* inDialog) override
    {
        // The answer is taken as the dialog closes, and only if it was validated, so a cancelled
        // dialog leaves fChosen at 0.
        const int32_t selected = Selected(inDialog);
        if (inDialog->IsValidated() && selected > 0)
            fChosen = fItems[size_t(selected - 1)].fResourceID;
    }

    // The resource ID of the form, or 0 for none, which chooseformat treats as no choice.
    int32_t fChosen = 0;

private:
    int32_t Selected(V8ZDialog* inDialog) const
    {
        const int32_t line = inDialog->GetLong(kList);
        // Turns a line outside the list into 0, so callers may index fItems with the result minus
        // 1 once they have checked that it is above 0.
        return line >= 1 && size_t(line) <= fItems.size() ? line : 0;
    }
    void _Update(V8ZDialog* inDialog) { inDialog->SetEnabled(kOK, false, Selected(inDialog) > 0); }

    std::vector<VChooseFormatItem> fItems;
};

}   // namespace

void RemplisFormsTable(V8ZDatabase* inDatabase, std::vector<VChooseFormatItem>& outItems, bool inAllTables,
                       int16_t inTable)
{
    (void)inAllTables;
    // Cleared first: without a database, a table or a form list the caller gets an empty vector,
    // not its old content.
    outItems.clear();
    VDB8ZTableProxy* proxy = inDatabase != nullptr ? inDatabase->GetCritHandle(inTable) : nullptr;
    const VFormList* list = proxy != nullptr ? inDatabase->GetTableFormList(proxy) : nullptr;
    if (list == nullptr)
        return;
    // The flag picks the default input form when true and the default output form when false.
    const VString input = GetTableDefaultFormName(proxy, true);
    const VString output = GetTableDefaultFormName(proxy, false);
    std::vector<VFormInfoMinimal> forms;
    list->GetFormInfos(forms, 0);
    for (const VFormInfoMinimal& form : forms) {
        VChooseFormatItem item;
        item.fName = form.fName;
        item.fResourceID = form.fID;
        // An empty default name means that the table has none, and must not match a form.
        const bool isInput = !input.IsEmpty() && item.fName.EqualToString(input, true);
        const bool isOutput = !output.IsEmpty() && item.fName.EqualToString(output, true);
        // Being both is tested first; otherwise a form that is input and output would be marked as
        // input only.
        if (isInput && isOutput)
            item.fMarker = Marker(17);
        else if (isInput)
            item.fMarker = Marker(2);
        else if (isOutput)
            item.fMarker = Marker(1);
        outItems.push_back(item);
    }
    // Sorted by name for display. Each item carries its own ID, so the sort cannot separate a name
    // from its form.
    std::sort(outItems.begin(), outItems.end(), [](const VChooseFormatItem& a, const VChooseFormatItem& b) {
        return a.fName.CompareToString(b.fName, false) == CR_SMALLER;
    });
}

// Makes the chosen form the output form of the table in the current process's language context.
// Returns false, leaving the output form as it was, when there is no such context or the user
// chose nothing.
bool chooseformat(int16_t inTable)
{
    V8ZDatabase* database = gDatabase_application;
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VDBLanguageContext* context = task != nullptr ? task->GetLanguageContext() : nullptr;
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    VDBTableContext* table = services != nullptr ? services->GetTableContext(inTable) : nullptr;
    if (database == nullptr || table == nullptr)
        return false;
    std::vector<VChooseFormatItem> items;
    RemplisFormsTable(database, items, false, inTable);
    ChooseFormatDelegate delegate(items);
    if (V8ZDialog::RunModal(VString("ChooseFormatPrint"), &delegate) != V8ZDialog::kModal_Validated ||
        delegate.fChosen == 0)
        return false;
    VCurrentForm& form = table->GetOutputForm();
    // The form is told its database and table first, since a resource ID is looked up within them.
    form.SetDatabase(database);
    form.SetCritRoot(database->GetCritHandle(inTable));
    form.UseFormByResourceID(delegate.fChosen, nullptr);
    // The delegate returns only an ID, so the name is looked up again; without a form list it
    // stays empty.
    VString name;
    if (const VFormList* list = database->GetTableFormList(database->GetCritHandle(inTable)))
        (void)list->GetFormNameFromID(delegate.fChosen, name);
    form.SetFormName(name);
    return true;
}

}   // namespace ovak
