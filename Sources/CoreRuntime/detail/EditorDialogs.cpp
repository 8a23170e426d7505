// The dialogs of the query, order-by and formula editors over the built-in
// dialogs: their delegates, the lists they show (fields, project methods,
// commands), the checks of typed formulas, the project-method patches their
// forms call back, and the order-by editor's criteria list (ATriArray).
// Headless every dialog is logged and reads as cancelled; the lists, checks
// and criteria behave the same with or without a window.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldLists.h"
#include "database/VDBVirtualNames.h"
#include "database/VQueryLines.h"
#include "database/dbdefinition.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "methods/VDatabaseMethods.h"
#include "database/VMethodList.h"
#include "values/VLocalizedStrings.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "values/datasources/VDataSource.h"

namespace ovak::coreruntime::qed {

namespace {

using Cell = champvar_template<256>;

// Falls back to the static instance and so does not return null, which GetCommandList relies on
// when it uses the result untested.
VLegacyLanguage* ed_Language()
{
    VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    return language != nullptr ? language : &VLegacyLanguage::sInstance;
}

// The database of the table comes first, and the host database stands in for a missing table or
// one without a database. The result is null if there is no host either.
V8ZDatabase* ed_Database(VDB8ZTableProxy* inTable)
{
    if (inTable != nullptr && inTable->GetDatabase() != nullptr)
        return inTable->GetDatabase();
    return db_GetHostDatabase();
}

// The database where the dialogs' forms find their project-method patches.
V8ZDatabase* ed_DialogsBase(V8ZDialog* inDialog)
{
    // The global dialogs' database is preferred to the one the dialog's form came from. With
    // neither, null makes the callers skip registering their patches.
    if (gDatabase_dial8z != nullptr)
        return gDatabase_dial8z;
    const VDialogFormInfo* form = inDialog != nullptr ? inDialog->GetFormInfo() : nullptr;
    return form != nullptr ? form->GetDatabase() : nullptr;
}

// The formula of a text under the command enabler; null when it does not
// parse (or memory runs out).
calcrec** ed_Parse(VDB8ZTableProxy* inTable, const VString& inText, bool inVirtualStructure)
{
    CParser parser(true, ed_Database(inTable), inVirtualStructure, ed_Language(), CParser::kObjectSyntaxFromDatabase);
    // Every result but kParseOK is treated alike. A formula returned from here belongs to the
    // caller, who has to dispose of it.
    if (parser.Parse(inTable, inText, false, ACommandEnabler::GetEnabler()) != CParser::kParseOK)
        return nullptr;
    return parser.CreateFormula();
}

// Replaces the content of ioTarget by the tokens of inSource.
[[nodiscard]] bool ed_CopyFormulaInto(calcrec** ioTarget, calcrec** inSource)
{
    // Keeps the target handle itself and changes its content, so code that holds the handle sees
    // the new formula. An empty source or a failed resize gives false before any byte is copied.
    const int32_t size = GetHandleSize(reinterpret_cast<char**>(inSource));
    if (ioTarget == nullptr || size <= 0 || sethsize(reinterpret_cast<char**>(ioTarget), size) != 0)
        return false;
    // The handles are dereferenced after the resize, because resizing may move the block.
    std::memcpy(*reinterpret_cast<char**>(ioTarget), *reinterpret_cast<char**>(inSource), size_t(size));
    return true;
}

VRefPtr<VTree> ed_NewTree(V8ZDatabase* inDatabase)
{
    // Null when memory runs out. The delegates then give their forms -1 in place of a tree
    // reference.
    return AdoptRef(new (std::nothrow) VTree(inDatabase));
}

// The text of a failed check that gave no message of its own. An empty
// text would read as "no error" to the editors' forms, so without the
// localized string a plain one stands in.
VString ed_CheckFailedText()
{
    VString text;
    gs(text, 29, 48);
    if (text.IsEmpty())
        text = "Syntax error";
    return text;
}

// Runs one modal dialog of a delegate that is not a standard one: logged
// and not validated when headless or without a presenter. inPrepare fills
// the dialog before it shows; inValidated reads it before it closes.
template <class Prepare, class Validated>
bool ed_RunDialog(const VString& inName, I8ZDialogDelegate* inDelegate, void* inParentWindow, Prepare inPrepare,
                  Validated inValidated)
{
    // Returns false for a missing presenter, an intercepted dialog, a dialog that cannot be
    // created and a cancelled one, so callers treat these cases alike as not validated.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    VString text("Intercepted Dialog: [");
    (text += inName) += "]";
    if (presenter == nullptr || presenter->InterceptDialog(text))
        return false;
    VRefPtr<VJSONObject> description = AdoptRef(new (std::nothrow) VJSONObject);
    V8ZDialog* dialog = presenter->Create(inName, inDelegate, description.Get(), false);
    if (dialog == nullptr)
        return false;
    // Runs after creation and before Show, so the form already has its values when it appears.
    inPrepare(dialog);
    dialog->Show(1, inParentWindow, 0);
    dialog->RunEventLoop();
    // Validation and the edited values are read while the dialog is still open.
    const bool validated = dialog->IsValidated();
    if (validated)
        inValidated(dialog);
    dialog->Close();
    // The delegate is an object on the caller's stack. Detaching it before the release keeps a
    // dialog that someone else still holds from calling a delegate that is gone.
    dialog->DetachDelegate();
    dialog->Release();
    return validated;
}

VEditCalcDelegate::FileChooser& ed_FileChooser()
{
    // One chooser is shared by all formula editors. Returning a reference lets SetFileChooser
    // write through the same function that the editors read from.
    static VEditCalcDelegate::FileChooser sChooser = nullptr;
    return sChooser;
}

// The query dialog being run on this (user-interface) task.
V8ZDialog*& ed_RunningQueryDialog()
{
    // Each thread has its own slot, so a patch finds the query dialog that runs on the thread
    // calling it.
    static thread_local V8ZDialog* sDialog = nullptr;
    return sDialog;
}

}  // namespace

// ------------------------------------------------------------ lists

void FillRoutineTree(VTree* ioList, int32_t inDialogType)
{
    if (ioList == nullptr)
        return;
    // Emptied before the methods are looked up, so a missing host or method list leaves an empty
    // tree and not the old entries.
    ioList->MakeEmpty();
    V8ZDatabase* host = db_GetHostDatabase();
    IDatabaseMethods* methods = host != nullptr ? GetDatabaseMethods(host) : nullptr;
    VMethodList* list = methods != nullptr ? methods->GetMethodList() : nullptr;
    if (list == nullptr)
        return;
    // Visibility is the method's own for every kind of dialog: the catalogue
    // keeps no visibility per dialog kind, so type 4 asks the same question.
    (void)inDialogType;
    const ACommandEnabler* enabler = ACommandEnabler::GetEnabler();
    for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
        VMethodInfo* info = it.GetCurrent();
        VString name;
        info->GetName(name);
        // A method has to be both visible and allowed by the command enabler to be listed.
        if (!info->IsVisible(false) || !enabler->IsMethodEnabled(name))
            continue;
        // The method's ID is both the item's identifier and a custom value on it.
        VTreeItem* item = ioList->NewChild(name, info->GetID(), nullptr);
        VTreeCustomData::SetCustomDataX(item, info->GetID());
        VTreeCustomData::SetCustomDataXl(item, 2);
        item->SetFontStyle(2);
    }
}

void GetCommandList(std::vector<VString>& outNames, std::vector<int32_t>& outThemes,
                    std::vector<VString>& outThemeNames)
{
    const VLegacyLanguage* language = ed_Language();
    const int count = language->GetCommandCount();
    // The lists keep one place per command number, command i at index i - 1. A hidden or missing
    // command leaves an empty name and theme 0: if command 5 is hidden, index 4 is empty and
    // command 6 is still found at index 5.
    outNames.assign(size_t(count), VString());
    outThemes.assign(size_t(count), 0);
    for (int i = 1; i <= count; ++i) {
        const V8ZLanguageCommand* command = language->GetCommand(i);
        if (command == nullptr || command->IsHidden())
            continue;
        outNames[size_t(i - 1)] = command->fName;
        outThemes[size_t(i - 1)] = int32_t(command->fTheme);
    }
    const int themes = language->GetThemaCount();
    // Themes are numbered from 1 in the same way, so theme j has its name at index j - 1.
    outThemeNames.assign(size_t(themes), VString());
    for (int j = 1; j <= themes; ++j)
        language->GetThemaNameByID(j, outThemeNames[size_t(j - 1)]);
}

// Answers a form's request for the command list through three pointer parameters: command names,
// the theme number of each command, and theme names. The first two arrays run in parallel.
void Patch_GetCommandList(runtime8zLink* ioLink)
{
    std::vector<VString> names, themeNames;
    std::vector<int32_t> themes;
    GetCommandList(names, themes, themeNames);
    // Each array is built whole, then handed to the variable it points to.
    auto deliver = [ioLink](int inNumber, uint8_t inKind, auto inFill) {
        // A parameter that gives no target is skipped, and the other arrays are still delivered.
        VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
        if (!target)
            return;
        Cell array;
        std::memset(&array, 0, sizeof array);
        array.fKind = CV_Undefined;
        // The array starts empty and grows by appending, so its element order is that of the
        // vector.
        if (NewArray(&array, inKind, 0, 0) != kCV_OK)
            return;
        // A fill that stops halfway is thrown away, and the variable keeps its old value instead
        // of getting a shortened list.
        if (!inFill(array)) {
            DisposeCV(&array);
            return;
        }
        // With the hand-over option the array passes to the target, so no DisposeCV follows here.
        const EDataSourceError err = target->SetValue(array, kDSOpt_HandOver);
        (void)ReportDataSourceError(ioLink->fBlock, err, inKind);
    };
    deliver(1, CV_StrUnicodeArray, [&names](Cell& a) {
        for (const VString& n : names)
            if (AddStringToArray(&a, n) != kCV_OK)
                return false;
        return true;
    });
    deliver(2, CV_LongArray, [&themes](Cell& a) {
        for (int32_t t : themes)
            if (AddLongToArray(&a, t) != kCV_OK)
                return false;
        return true;
    });
    deliver(3, CV_StrUnicodeArray, [&themeNames](Cell& a) {
        for (const VString& n : themeNames)
            if (AddStringToArray(&a, n) != kCV_OK)
                return false;
        return true;
    });
}

// ------------------------------------------------------------ formula editor

VString CheckFormulaText(VDB8ZTableProxy* inTable, const VString& inText, bool inQuery, bool inVirtualStructure)
{
    // An empty result means that the text passed. Text that does not parse gets the general
    // message, while a parsed formula refused by wCheckCalc gets that check's own message if there
    // is one.
    calcrec** formula = ed_Parse(inTable, inText, inVirtualStructure);
    if (formula == nullptr)
        return ed_CheckFailedText();
    VString message;
    // inQuery tells the check whether the formula is meant as a query. The formula is needed for
    // this test alone and is disposed of whichever way it ends.
    const bool passed = wCheckCalc(formula, inQuery, message);
    DisposeFormula(formula);
    if (passed)
        return VString();
    return message.IsEmpty() ? ed_CheckFailedText() : message;
}

VEditCalcDelegate::VEditCalcDelegate(VDB8ZTableProxy* inTable, int32_t inType, uint32_t inOptions, VTree* inRoutines)
    : fTable(inTable), fType(inType), fOptions(inOptions), fRoutines(inRoutines)
{
}

// Replaces the chooser for every formula editor; while it is null, the save and load buttons open
// no file dialog.
void VEditCalcDelegate::SetFileChooser(FileChooser inChooser) { ed_FileChooser() = inChooser; }

void VEditCalcDelegate::_SetVariables(V8ZDialog* inDialog)
{
    // Set here so that DoDialogWillShow does not write the variables a second time when the loaded
    // event has already come.
    fLoaded = true;
    inDialog->SetLong(VString("ope_type"), fType);
    inDialog->SetBool(VString("acceptSubfields"), (fOptions & kEditorOption_AcceptSubfields) != 0, false);
    inDialog->SetBool(VString("EnCm_C_Display"), ACommandEnabler::CanBypassCommandEnabler(), false);
    inDialog->SetBool(VString("Form_C_UseVirtualStructure"), (fOptions & kEditorOption_VirtualStructure) != 0, false);
    inDialog->SetLong(VString("nfe_table"), fTable != nullptr ? fTable->GetTableNumber() : 0);
    // The form gets the tree as a numeric reference, with -1 for no tree. The tree has to stay
    // alive while the dialog runs, and editcalc holds a reference to it for that time.
    inDialog->SetReal(VString("tRoutines"), fRoutines != nullptr ? double(fRoutines->GetTreeRef()) : -1.0, false);
}

void VEditCalcDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    if (inDialog != nullptr)
        _SetVariables(inDialog);
}

void VEditCalcDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (inDialog == nullptr)
        return;
    // Covers a dialog that is shown without a loaded event before it.
    if (!fLoaded)
        _SetVariables(inDialog);
    // Checks the starting text too, so the OK button and the message are right before the first
    // key is typed.
    CheckSyntax(inDialog);
}

// Checks the current text and shows the outcome: an empty message enables bOK, any other disables
// it. Every event that may change the text ends here.
void VEditCalcDelegate::CheckSyntax(V8ZDialog* inDialog)
{
    VString text;
    (void)inDialog->GetString(VString("vFormula"), text);
    const VString message = CheckFormulaText(fTable, text, fType == eCalcDialog_Query,
                                             (fOptions & kEditorOption_VirtualStructure) != 0);
    inDialog->SetString(VString("vMessage"), message, false);
    inDialog->SetEnabled(VString("bOK"), false, message.IsEmpty());
}

// The file's bytes are built in memory first, so a text that cannot be converted leaves an
// existing file untouched.
bool VEditCalcDelegate::SaveFormulaTo(V8ZDialog* inDialog, const VFilePath& inPath)
{
    VString text;
    (void)inDialog->GetString(VString("vFormula"), text);
    std::vector<uint8_t> bytes;
    if (!MakeFormulaFile(text, bytes))
        return false;
    VFile file(inPath);
    return file.SetContent(bytes.data(), VSize(bytes.size())) == VE_OK;
}

// The dialog's text is replaced after both reading and decoding have succeeded; a failure of
// either leaves it as it was.
bool VEditCalcDelegate::LoadFormulaFrom(V8ZDialog* inDialog, const VFilePath& inPath)
{
    VFile file(inPath);
    VMemoryBuffer<> content;
    if (file.GetContent(content) != VE_OK)
        return false;
    VString text;
    if (!ReadFormulaFile(static_cast<const uint8_t*>(content.GetDataPtr()), size_t(content.GetDataSize()), text))
        return false;
    inDialog->SetString(VString("vFormula"), text, true);
    return true;
}

void VEditCalcDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    if (inDialog == nullptr)
        return;
    const bool save = inActionName.EqualToString(VString("bSave"), false);
    const bool load = inActionName.EqualToString(VString("bLoad"), false);
    if (save || load) {
        VString name;
        Localize8ZString("MyFormula", name);
        name += ".8fr";
        VFilePath path;
        I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
        // A missing presenter counts as headless, so no file dialog is tried without one.
        const bool headless = presenter == nullptr || presenter->IsHeadless();
        // Headless, the request is logged through the presenter and nothing is saved or loaded.
        if (headless && presenter != nullptr)
            (void)presenter->InterceptDialog(VString(save ? "Save file dialog (8fr)" : "Open file dialog (8fr)"));
        // The chooser is told whether to save or open, gets MyFormula in its localized form plus
        // .8fr as the suggested name, and fills in the path. A false answer leaves the dialog's
        // text alone.
        if (!headless && ed_FileChooser() != nullptr && ed_FileChooser()(save, name, path)) {
            // A file that cannot be written or read leaves the dialog as it
            // was; the error stays on the task's stack for the error dialog.
            if (save)
                (void)SaveFormulaTo(inDialog, path);
            else
                (void)LoadFormulaFrom(inDialog, path);
        }
    }
    // Runs after every action, not just save and load, since a button of the form may have changed
    // the formula as well.
    CheckSyntax(inDialog);
}

// Edits and data changes arrive as separate events, and both lead to the same check, so the
// message follows the text by either way.
void VEditCalcDelegate::DoObjectAfterEdit(V8ZDialog* inDialog, VFormObject*)
{
    if (inDialog != nullptr)
        CheckSyntax(inDialog);
}

void VEditCalcDelegate::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    if (inDialog != nullptr)
        CheckSyntax(inDialog);
}

// Edits a formula in the caller's handle. It is turned into text, shown in the dialog and, once
// validated, parsed and copied back; a cancelled dialog leaves the handle as it was.
bool editcalc(VDB8ZTableProxy* inTable, calcrec** ioFormula, int32_t inType, uint32_t inOptions, int32_t,
              void* inParentWindow)
{
    const bool virtualNames = (inOptions & kEditorOption_VirtualStructure) != 0;
    // Owns the method tree for the whole call, while the delegate is given a plain pointer to it.
    VRefPtr<VTree> routines = ed_NewTree(ed_Database(inTable));
    FillRoutineTree(routines.Get(), inType);
    VEditCalcDelegate delegate(inTable, inType, inOptions, routines.Get());
    VString text;
    (void)wDetokenize(inTable, ioFormula, text, virtualNames);
    VString edited;
    const bool validated = ed_RunDialog(
        VString("Calc Editor"), &delegate, inParentWindow,
        [&](V8ZDialog* d) {
            // Has to happen before the dialog shows, because the form calls this method by name to
            // get its command list.
            if (V8ZDatabase* base = ed_DialogsBase(d))
                base->RegisterProjectMethodPatch(VString("C_GET_COMMAND_LIST"), &Patch_GetCommandList);
            d->SetString(VString("vFormula"), text, false);
        },
        [&](V8ZDialog* d) { (void)d->GetString(VString("vFormula"), edited); });
    // Without a formula handle there is nowhere to store the result, and the edited text is
    // dropped.
    if (validated && ioFormula != nullptr) {
        calcrec** parsed = ed_Parse(inTable, edited, virtualNames);
        // A text that does not parse gives an empty formula, not an error.
        if (parsed == nullptr)
            parsed = CreateFormula();
        if (parsed != nullptr) {
            if (!ed_CopyFormulaInto(ioFormula, parsed))
                VErrorContext::Current().Clear();   // the caller keeps its formula
            DisposeFormula(parsed);
        }
    }
    // The shared flag carries the opposite of the return value, for code that tests it after the
    // dialog.
    escape = !validated;
    return validated;
}

// Wraps editcalc so that a cancelled edit leaves no trace: a formula made here is disposed of, and
// one given by the caller gets its saved content back.
bool wEditCalc(int16_t inTable, calcrec*** ioFormula, int32_t inType, uint32_t inOptions)
{
    if (ioFormula == nullptr)
        return false;
    // A table number of 0 or less means no table, and names are then resolved without one.
    VDB8ZTableProxy* table = inTable > 0 ? GetCritHandle(db_GetHostDatabase(), inTable) : nullptr;
    // Remembers who made the formula, as this decides what cancelling has to undo.
    const bool created = *ioFormula == nullptr;
    calcrec** before = nullptr;
    if (created) {
        *ioFormula = CreateFormula();
        if (*ioFormula == nullptr)
            return false;
    } else if (!handle3handle(reinterpret_cast<char**>(*ioFormula), reinterpret_cast<char***>(&before))) {
        // Without a backup the old content could not be restored, so the dialog is not opened at
        // all.
        return false;
    }
    const bool validated = editcalc(table, *ioFormula, inType, inOptions, 0, nullptr);
    if (!validated) {
        if (created)
            DisposeFormula(*ioFormula);
        else
            (void)ed_CopyFormulaInto(*ioFormula, before);
    }
    // The backup is disposed of in both outcomes. It is null when the formula was created here.
    if (before != nullptr)
        DisposeFormula(before);
    return validated;
}

// Edits a formula given as text. ioText changes only when the dialog is validated, and a text that
// does not parse opens the editor with an empty formula.
bool EditFormula(int16_t inTable, VString& ioText)
{
    VDB8ZTableProxy* table = inTable > 0 ? GetCritHandle(db_GetHostDatabase(), inTable) : nullptr;
    calcrec** formula = ed_Parse(table, ioText, false);
    if (formula == nullptr)
        formula = CreateFormula();
    if (formula == nullptr)
        return false;
    // Names in their virtual-structure form and subfields accepted; the
    // Application-mode variant (6) needs the application's mode, which the
    // runtime does not tell, so the editor always gets 14.
    const bool validated = editcalc(table, formula, eCalcDialog_OrderBy, 14, 0, nullptr);
    if (validated)
        (void)wDetokenize(table, formula, ioText, false);
    // The formula is a temporary of this call and goes whether or not the dialog was validated;
    // the result travels as text.
    DisposeFormula(formula);
    return validated;
}

// ------------------------------------------------------------ query editor

VQueryDialogDelegate::VQueryDialogDelegate(VDB8ZTableProxy* inTable, uint32_t inOptions)
    : VStandardDialogDelegate(VString("Query")), fTable(inTable), fOptions(inOptions)
{
}

// Clears the running dialog if it is still this delegate's, for the case that no closed event
// came. The comparison spares a dialog that another delegate has registered since.
VQueryDialogDelegate::~VQueryDialogDelegate()
{
    if (ed_RunningQueryDialog() == fDialog)
        ed_RunningQueryDialog() = nullptr;
}

// Null when no query dialog runs on the calling thread.
V8ZDialog* VQueryDialogDelegate::GetRunningDialog() { return ed_RunningQueryDialog(); }

void VQueryDialogDelegate::_Load(V8ZDialog* inDialog)
{
    fLoaded = true;
    fDialog = inDialog;
    // Lets Patch_CheckSyntax, which is called with nothing but a link, find the dialog and read
    // its virtual-structure setting.
    ed_RunningQueryDialog() = inDialog;
    if (V8ZDatabase* base = ed_DialogsBase(inDialog)) {
        // The three methods the query form calls by name are bound to native functions while the
        // form loads, before it can call them.
        base->RegisterProjectMethodPatch(VString("C_CHECK_SYNTAX"), &Patch_CheckSyntax);
        base->RegisterProjectMethodPatch(VString("C_GET_COMMAND_LIST"), &Patch_GetCommandList);
        base->RegisterProjectMethodPatch(VString("C_CONVERT_QUERY"), &Patch_ReadQuery);
    }
    const bool virtualNames = (fOptions & kEditorOption_VirtualStructure) != 0;
    inDialog->SetBool(VString("C_UseVirtualStructure"), virtualNames, false);
    fFields = ed_NewTree(ed_Database(fTable));
    if (fFields) {
        int nextRef = 1;
        // Bit 8 is taken over from the caller's options and the bits of 65 are always set: options
        // of 14 give 73.
        wFillFieldTree(fTable, eFieldListKind_RelatedTables, (fOptions & 8) | 65, fFields.Get(), nextRef);
    }
    // The tree has been filled before its reference is given to the form; -1 stands for a tree
    // that could not be made.
    inDialog->SetReal(VString("C_fieldList"), fFields ? double(fFields->GetTreeRef()) : -1.0, false);
    fRoutines = ed_NewTree(ed_Database(fTable));
    if (fRoutines)
        FillRoutineTree(fRoutines.Get(), eCalcDialog_Query);
    inDialog->SetReal(VString("tRoutines"), fRoutines ? double(fRoutines->GetTreeRef()) : -1.0, false);
    inDialog->SetLong(VString("C_tableID"), fTable != nullptr ? fTable->GetTableNumber() : 0);
}

void VQueryDialogDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    if (inDialog != nullptr)
        _Load(inDialog);
}

void VQueryDialogDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    // Loads here if the loaded event did not come, before the base class prepares the dialog for
    // showing.
    if (inDialog != nullptr && !fLoaded)
        _Load(inDialog);
    VStandardDialogDelegate::DoDialogWillShow(inDialog);
}

void VQueryDialogDelegate::DoDialogClosed(V8ZDialog* inDialog)
{
    // The base class handles the closing first, while the trees are still there.
    VStandardDialogDelegate::DoDialogClosed(inDialog);
    fFields = nullptr;
    fRoutines = nullptr;
    // The comparison needs fDialog, which is why that pointer is cleared last.
    if (ed_RunningQueryDialog() == fDialog)
        ed_RunningQueryDialog() = nullptr;
    fDialog = nullptr;
}

namespace {

// The query mode as the query dialog numbers it, and back.
double ed_DialogMode(int16_t inMode)
{
    // The two numberings differ in order: modes 0, 1, 2 and 3 are shown as 1, 2, 4 and 3. An
    // unknown mode is shown as 1, the same as mode 0.
    switch (inMode) {
        case 1: return 2;
        case 3: return 3;
        case 2: return 4;
        default: return 1;
    }
}

bool ed_ModeFromDialog(double inNumber, int16_t* ioMode)
{
    // The form's value is a real number. A fraction such as 2.5 is cut to 2, differs from its
    // source and is refused, as is anything outside 1 to 4; ioMode then stays as it was.
    const int n = int(inNumber);
    if (n != inNumber || n < 1 || n > 4)
        return false;
    // Indexed by the dialog's number less one, and has to remain the inverse of ed_DialogMode:
    // mode 2 is shown as 4, and 4 finds mode 2 again.
    static const int16_t kModes[] = {0, 1, 3, 2};
    *ioMode = kModes[n - 1];
    return true;
}

}  // namespace

// Returns true whenever the dialog is validated, even if the text gives no usable formula; the
// caller tells this from a null outFormula. ioMode is read without a test and must not be null.
bool EditQuery(VDB8ZTableProxy* inTable, calcrec*** outFormula, int16_t* ioMode, bool inRestrict, uint32_t inOptions,
               void* inParentWindow)
{
    // Cleared first, so every early return leaves a null formula and not an old handle.
    if (outFormula != nullptr)
        *outFormula = nullptr;
    const VString kString("C_QueryString"), kDestination("C_QueryDestination");
    VQueryDialogDelegate dialog(inTable, inOptions);
    VJSONObject* values = dialog.GetValues();
    // The values are set before the dialog runs. The query text starts empty, while destination
    // and restriction start from the caller's settings.
    if (values == nullptr || !values->SetPropertyAsString(kString, VString()) ||
        !values->SetProperty(kDestination, VJSONValue(ed_DialogMode(*ioMode))) ||
        !values->SetPropertyAsBool(VString("C_RestrictToCurrentSelection"), inRestrict))
        return false;
    if (!dialog.RunModal(inParentWindow))
        return false;
    VString text;
    (void)values->GetPropertyAsString(kString, text);
    // The text is parsed as the formula editor parses it (a text that does
    // not parse, or that uses a command the settings disable, gives none);
    // one that does not make a sound query counts as not tokenized too.
    calcrec** formula = ed_Parse(inTable, text, (inOptions & kEditorOption_VirtualStructure) != 0);
    VString message;
    // The next test depends on DisposeFormula leaving the variable null, so a formula refused here
    // is not handed out.
    if (formula != nullptr && !wCheckCalc(formula, true, message))
        DisposeFormula(formula);
    if (formula != nullptr) {
        // The mode is taken over together with a sound formula; otherwise the caller's mode stays.
        double mode = 0;
        if (values->GetPropertyAsNumber(kDestination, mode))
            (void)ed_ModeFromDialog(mode, ioMode);
        // The formula now belongs to the caller. If none was asked for, it has served its purpose
        // as a check and is disposed of.
        if (outFormula != nullptr)
            *outFormula = formula;
        else
            DisposeFormula(formula);
    }
    return true;
}

bool EditQuery(VDB8ZTableProxy* inTable, VQueryLines& ioLines, int16_t* ioMode, bool inRestrict, uint32_t inOptions,
               void* inParentWindow)
{
    calcrec** formula = nullptr;
    if (!EditQuery(inTable, &formula, ioMode, inRestrict, inOptions, inParentWindow))
        return false;
    // The formula is passed on to the lines and not disposed of here.
    ioLines.SetFormula(formula);
    if (formula == nullptr)
        ioLines.Kill();   // no formula: the lines are dropped all the same
    return true;
}

// Gives the form the message for a query text, empty when the text is sound. A call without
// parameters checks an empty text.
void Patch_CheckSyntax(runtime8zLink* ioLink)
{
    VString text;
    if (ioLink->fParameterCount >= 1 && !GetStringParam(ioLink, 1, text))
        return;
    bool virtualNames = false;
    // Follows the running dialog's own choice of names; without such a dialog the ordinary names
    // are used.
    if (V8ZDialog* dialog = ed_RunningQueryDialog())
        (void)dialog->GetBool(VString("C_UseVirtualStructure"), virtualNames);
    // The query dialog checks its text as the formula editor does.
    returnString(ioLink, CheckFormulaText(nullptr, text, true, virtualNames));
}

// Reads a saved query from the path in parameter 1 for the main table in parameter 3, and stores
// it as an object in the variable that parameter 2 points to.
void Patch_ReadQuery(runtime8zLink* ioLink)
{
    VString path;
    if (ioLink->fParameterCount >= 1 && !GetStringParam(ioLink, 1, path))
        return;
    const int16_t mainTable = GetShortParam(ioLink, 3);
    VJSONValue query;
    // Null is prepared as the answer for every failure below, so the variable is written in each
    // case and does not keep an earlier query.
    query.SetNull();
    {
        // Reading errors are not shown: the variable gets no object.
        StErrorDrop dropped;
        VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, path));
        VMemoryBuffer<> content;
        // Reading goes into a value of its own, which is copied to the answer after all tests have
        // passed. A partly read query therefore cannot reach the variable.
        VJSONValue read;
        if (file && file->Exists() && file->GetContent(content) == VE_OK &&
            ReadSavedQuery(static_cast<const uint8_t*>(content.GetDataPtr()), size_t(content.GetDataSize()), mainTable,
                           db_GetHostDatabase(), read) &&
            read.IsObject())
            query = read;
    }
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, 2));
    if (target) {
        const EDataSourceError err = target->SetJSONValue(query, CV_Object);
        (void)ReportDataSourceError(ioLink->fBlock, err, CV_Object);
    }
    // The result is 1 whether or not a query was read; a failed reading shows in the null object.
    returnLong(ioLink, 1);
}

// ------------------------------------------------------------ order-by editor

ATriArray::ATriArray(VDB8ZTableProxy* inTable, VTree* inSortedList, bool inVirtualStructure)
    : fList(inSortedList), fTable(inTable), fVirtualStructure(inVirtualStructure)
{
}

// Rebuilds the visible list from the criteria, one item per line with its number counted from 1.
// The items have no text because _SortFieldListDrawProc supplies it when a row is drawn. It has to
// run after each change in the number or order of the lines.
void ATriArray::ReinitList()
{
    if (!fList)
        return;
    fList->MakeEmpty();
    for (int i = 1; i <= fLines.Count(); ++i)
        fList->NewChild(VString(), i, this);
}

// New lines sort ascending. Position 0 adds at the end, and a line that is refused leaves the list
// unchanged.
bool ATriArray::InsertField(VDB8ZTableProxy* inTable, short inField, int inPosition, V8ZDialog*)
{
    if (!fLines.AddField(inTable, inField, true, inPosition))
        return false;
    ReinitList();
    return true;
}

bool ATriArray::InsertFormula(V8ZDatabase* inDatabase, calcrec** inFormula, int inPosition, V8ZDialog*)
{
    VString id;
    // The ID of the database is stored beside the formula, and is left empty when there is no
    // database.
    if (inDatabase != nullptr)
        inDatabase->GetID(id);
    if (!fLines.AddFormula(id, inFormula, true, inPosition))
        return false;
    ReinitList();
    return true;
}

void ATriArray::DeleteNth(int inN, V8ZDialog*)
{
    // Lines count from 1; a number outside the list is ignored.
    if (inN < 1 || inN > fLines.Count())
        return;
    fLines.DeleteNth(inN);
    ReinitList();
}

// Moves a line to the place inTo, counted in the finished list. A source outside the list does
// nothing.
void ATriArray::MoveNth(int inFrom, int inTo, V8ZDialog*)
{
    const int count = fLines.Count();
    if (inFrom < 1 || inFrom > count)
        return;
    // A target outside 1 to count means the last place.
    if (inTo < 1 || inTo > count)
        inTo = count;
    if (inTo == inFrom)
        return;
    // Rebuild the lines in the new order; formulas move as copies, so the
    // list never holds the same handle twice.
    VSortLines moved;
    // Holds the old line numbers in their new order. With four lines, moving 1 to 3 first collects
    // 2, 3, 4 and then inserts 1 at index 2, which gives 2, 3, 1, 4.
    std::vector<int> order;
    for (int i = 1; i <= count; ++i)
        if (i != inFrom)
            order.push_back(i);
    order.insert(order.begin() + (inTo - 1), inFrom);
    for (int n : order) {
        VDB8ZTableProxy* table = nullptr;
        short field = 0;
        calcrec** formula = nullptr;
        bool ascending = true;
        VString id, path;
        (void)fLines.GetNth(n, &table, &field, &formula, &ascending, id, &path);
        if (formula != nullptr) {
            calcrec** copy = nullptr;
            // The new list is built apart from fLines, so a copy or an insertion that fails
            // returns with the old order still in place.
            if (!handle3handle(reinterpret_cast<char**>(formula), reinterpret_cast<char***>(&copy)) ||
                !moved.AddFormula(id, copy, ascending, 0))
                return;
        } else if (!moved.AddField(table, field, ascending, path, 0)) {
            return;
        }
    }
    // The whole list changes in one step once every line has been carried over.
    fLines = moved;
    ReinitList();
}

// Flips the direction of one line. A line that cannot be read gives false and nothing is set. The
// list needs no rebuilding, as the direction is read again at each drawing.
bool ATriArray::ToggleNth(int inN)
{
    bool ascending = true;
    return fLines.GetNthAscending(inN, &ascending) && fLines.SetNthAscending(inN, !ascending);
}

bool ATriArray::_SortFieldListDrawProc(int inRow, int32_t inLeft, int32_t inTop, int32_t inRight, int32_t inBottom,
                                       Row& outRow) const
{
    (void)inLeft;
    // Cleared before the range test, so a row that does not exist gives an empty result along with
    // false.
    outRow = Row();
    if (inRow < 1 || inRow > fLines.Count())
        return false;
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    calcrec** formula = nullptr;
    bool ascending = true;
    VString id;
    (void)fLines.GetNth(inRow, &table, &field, &formula, &ascending, id, nullptr);
    VDB8ZTableProxy* formulaTable = nullptr;
    short formulaField = 0;
    // A formula that consists of just a field is shown like a field line, with the field's
    // decorated name and its index mark.
    if (formula != nullptr && VSortLines::_GetFieldFromFormula(formula, &formulaTable, &formulaField)) {
        table = formulaTable;
        field = formulaField;
        formula = nullptr;
    }
    if (formula == nullptr && table != nullptr) {
        if (fVirtualStructure)
            GetVirtualDecoratedFieldName(table, field, outRow.fText, false);
        else
            GetDecoratedFieldName(table, field, outRow.fText);
        // Indexed fields are emphasised; a formula line keeps the default.
        outRow.fEmphasised = VDB8ZTableProxy::IsFieldIndexed(table, field);
    } else {
        (void)wDetokenize(fTable, formula, outRow.fText, true);
    }
    outRow.fAscending = ascending;
    // The icon is a square with one point left free above, below and to the right. A row from 0 to
    // 18 ending at 200 gives size 16, top 1 and left 183. Rows lower than two points give size 0,
    // not a negative one.
    outRow.fIconSize = std::max<int32_t>(0, inBottom - inTop - 2);
    outRow.fIconTop = inTop + 1;
    outRow.fIconLeft = inRight - 1 - outRow.fIconSize;
    return true;
}

const ATriArray::Icon& ATriArray::_GetSortIcon(int32_t inWidth, int32_t inHeight, bool inAscending)
{
    // One slot per direction, 0 for ascending and 1 for descending. A triangle is computed at the
    // first request, and later requests get the stored one whatever size they name.
    Icon& icon = fIcons[inAscending ? 0 : 1];
    if (fHasIcon[inAscending ? 0 : 1])
        return icon;
    fHasIcon[inAscending ? 0 : 1] = true;
    const int32_t w = inWidth, h = inHeight;
    icon.fWidth = w;
    icon.fHeight = h;
    if (inAscending) {
        // The corners lie on quarters of the area. At 16 by 16 they are (4,12), (12,12) and (8,4),
        // a triangle pointing up because y grows downwards.
        const int32_t x[3] = {w / 4, 3 * w / 4, w / 2}, y[3] = {3 * h / 4, 3 * h / 4, h / 4};
        std::copy(x, x + 3, icon.fX), std::copy(y, y + 3, icon.fY);
    } else {
        // The same corners with y mirrored: (4,4), (12,4) and (8,12) at 16 by 16, pointing down.
        const int32_t x[3] = {w / 4, 3 * w / 4, w / 2}, y[3] = {h / 4, h / 4, 3 * h / 4};
        std::copy(x, x + 3, icon.fX), std::copy(y, y + 3, icon.fY);
    }
    return icon;
}

// Works on a copy of the lines, so the caller's list stays as it is until EditSorts takes the
// result.
VEditSortsDelegate::VEditSortsDelegate(VDB8ZTableProxy* inTable, const VSortLines& inLines, uint32_t inOptions)
    : VStandardDialogDelegate(VString("Order By")), fTable(inTable), fOptions(inOptions), fWorking(inLines)
{
}

VEditSortsDelegate::~VEditSortsDelegate() = default;

void VEditSortsDelegate::_Load(V8ZDialog* inDialog)
{
    fLoaded = true;
    V8ZDatabase* database = ed_Database(fTable);
    fFields = ed_NewTree(database);
    fSorted = ed_NewTree(database);
    // The criteria list is given the sorted tree, so that tree has to be made before it.
    fTri = std::make_unique<ATriArray>(fTable, fSorted.Get(), (fOptions & kEditorOption_VirtualStructure) != 0);
    // Copied before ReinitList, which makes one tree item for each of these lines.
    fTri->GetLines() = fWorking;
    if (fFields) {
        int nextRef = 1;
        // Bit 8 comes from the caller's options and the bits of 103 are always set: options of 14
        // give 111.
        wFillFieldTree(fTable, eFieldListKind_StructureTree, (fOptions & 8) | 103, fFields.Get(), nextRef);
    }
    inDialog->SetReal(VString("tFields"), fFields ? double(fFields->GetTreeRef()) : -1.0, false);
    fTri->ReinitList();
    inDialog->SetReal(VString("tSortedFields"), fSorted ? double(fSorted->GetTreeRef()) : -1.0, false);
    inDialog->SetBool(VString("Form_C_UseVirtualStructure"), (fOptions & kEditorOption_VirtualStructure) != 0, false);
}

void VEditSortsDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    if (inDialog != nullptr)
        _Load(inDialog);
}

void VEditSortsDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (inDialog == nullptr)
        return;
    // The button states below read fTri, which exists only after loading.
    if (!fLoaded)
        _Load(inDialog);
    VStandardDialogDelegate::DoDialogWillShow(inDialog);
    const bool hasLines = fTri->GetLines().Count() > 0;
    // Editing starts disabled; _Refresh enables it once a single row is selected.
    inDialog->SetEnabled(VString("bEdit"), false, false);
    inDialog->SetEnabled(VString("bRemoveAll"), false, hasLines);
    inDialog->SetEnabled(VString("bOK"), false, hasLines);
    inDialog->SetEnabled(VString("bRemoveOne"), false, fSelectedRows.size() == 1);
}

void VEditSortsDelegate::DoDialogClosed(V8ZDialog* inDialog)
{
    VStandardDialogDelegate::DoDialogClosed(inDialog);
    // The lines are saved before fTri is destroyed, because EditSorts asks for the working lines
    // after the dialog has closed.
    if (fTri)
        fWorking = fTri->GetLines();
    // The list goes before the tree whose items point back to it.
    fTri.reset();
    fFields = nullptr;
    fSorted = nullptr;
}

void VEditSortsDelegate::_Refresh(V8ZDialog* inDialog)
{
    if (inDialog == nullptr || !fTri)
        return;
    // Selected rows that no longer exist are dropped.
    const int count = fTri->GetLines().Count();
    // With two lines left, a selected row 3 is removed here, so the button states below do not
    // count a row that is gone.
    fSelectedRows.erase(std::remove_if(fSelectedRows.begin(), fSelectedRows.end(),
                                       [count](int r) { return r < 1 || r > count; }),
                        fSelectedRows.end());
    // The reference is written again after each change so that the form takes up the rebuilt tree.
    inDialog->SetReal(VString("tSortedFields"), fSorted ? double(fSorted->GetTreeRef()) : -1.0, true);
    // Editing and removing one line need exactly one selected row, while OK needs at least one
    // line to sort by.
    const bool one = fSelectedRows.size() == 1;
    inDialog->SetEnabled(VString("bEdit"), false, one);
    inDialog->SetEnabled(VString("bRemoveOne"), false, one);
    inDialog->SetEnabled(VString("bRemoveAll"), false, fSorted && fSorted->GetChildCount() > 0);
    inDialog->SetEnabled(VString("bOK"), false, count > 0);
}

void VEditSortsDelegate::_AddSelectedField(V8ZDialog* inDialog, int inPosition)
{
    if (!fFields || fSelectedField < 0)
        return;
    // fSelectedField counts from 0, with a negative value for no selection, unlike the sorted
    // rows, which count from 1.
    const VTreeItem* item = fFields->GetChildAt(size_t(fSelectedField));
    if (item == nullptr)
        return;
    auto* table = static_cast<VDB8ZTableProxy*>(item->GetObject());
    // The field number is the low 16 bits of the item's identifier: 0x00020005 gives field 5. The
    // table comes from the item's object.
    const short field = short(item->GetIdentifier() & 0xFFFF);
    // A field can be in the criteria once; adding it again does nothing. Items without a table or
    // field number are skipped as well.
    if (table == nullptr || field <= 0 || fTri->GetLines().FindField(table, field) > 0)
        return;
    (void)fTri->InsertField(table, field, inPosition, inDialog);
}

void VEditSortsDelegate::_AddFormula(V8ZDialog* inDialog)
{
    // Starting from null makes wEditCalc create an empty formula and dispose of it itself if the
    // dialog is cancelled.
    calcrec** formula = nullptr;
    const int16_t master = fTable != nullptr ? fTable->GetTableNumber() : 0;
    if (!wEditCalc(master, &formula, eCalcDialog_OrderBy, (fOptions & 8) | 2)) {
        if (formula != nullptr)
            DisposeFormula(formula);
        return;
    }
    (void)fTri->InsertFormula(ed_Database(fTable), formula, 0, inDialog);
}

// Edits the formula of the one selected row. With several rows, no row or a plain field line it
// does nothing.
void VEditSortsDelegate::_EditFormula(V8ZDialog* inDialog)
{
    const int row = _FirstSelectedRow();
    if (fSelectedRows.size() != 1 || row < 1)
        return;
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    calcrec** formula = nullptr;
    bool ascending = true;
    VString id;
    (void)fTri->GetLines().GetNth(row, &table, &field, &formula, &ascending, id, nullptr);
    // The dialog works on a copy, so cancelling leaves the line's own formula untouched.
    calcrec** copy = nullptr;
    if (formula == nullptr || !handle3handle(reinterpret_cast<char**>(formula), reinterpret_cast<char***>(&copy)))
        return;
    const int16_t master = fTable != nullptr ? fTable->GetTableNumber() : 0;
    if (!wEditCalc(master, &copy, eCalcDialog_OrderBy, (fOptions & 8) | 2)) {
        if (copy != nullptr)
            DisposeFormula(copy);
        return;
    }
    // The edited formula replaces the line in place, keeping its direction;
    // a formula the lines refuse removes the line.
    fTri->DeleteNth(row, inDialog);
    // InsertFormula makes every new line ascending, so the direction read before the edit is set
    // again afterwards.
    if (fTri->InsertFormula(ed_Database(fTable), copy, row, inDialog))
        (void)fTri->GetLines().SetNthAscending(row, ascending);
}

void VEditSortsDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    if (inDialog == nullptr || !fTri)
        return;
    auto is = [&inActionName](const char* inName) { return inActionName.EqualToString(VString(inName), false); };
    if (is("bOne")) {
        // Position 0 puts the chosen field after the existing lines.
        _AddSelectedField(inDialog, 0);
    } else if (is("bRemoveOne")) {
        if (!fSelectedRows.empty())
            fTri->DeleteNth(fSelectedRows.front(), inDialog);
        // Row numbers after the deleted line shift down by one, so the old selection would point
        // at other lines.
        fSelectedRows.clear();
    } else if (is("bRemoveAll")) {
        fTri->GetLines().Kill();
        // Kill empties the lines alone; the visible tree has to be rebuilt separately.
        fTri->ReinitList();
        fSelectedRows.clear();
    } else if (is("bAdd")) {
        _AddFormula(inDialog);
    } else if (is("bEdit")) {
        _EditFormula(inDialog);
    }
    // Runs after unknown actions too, which keeps list and buttons in step with the lines.
    _Refresh(inDialog);
}

// Selects the clicked row and, if the click is on its icon, also flips the direction. With
// inRowRight 200, an x from 184 to 200 counts as the icon.
void VEditSortsDelegate::ClickSortedRow(V8ZDialog* inDialog, int inRow, int32_t inX, int32_t inRowRight)
{
    if (!fTri || inRow < 1 || inRow > fTri->GetLines().Count())
        return;
    fSelectedRows = {inRow};
    // The direction icon takes the last 16 points of the row.
    if (inX >= inRowRight - 16 && inX <= inRowRight)
        (void)fTri->ToggleNth(inRow);
    _Refresh(inDialog);
}

// Acts as a press of bAdd and so opens the formula editor for a new line.
void VEditSortsDelegate::DoubleClickSortedList(V8ZDialog* inDialog) { DoUserAction(inDialog, nullptr, VString("bAdd")); }

void VEditSortsDelegate::DoubleClickFields(V8ZDialog* inDialog)
{
    if (!fTri)
        return;
    // The field's index in the list is its position among the lines: it
    // goes there when the lines are that long, at the end otherwise.
    _AddSelectedField(inDialog, fSelectedField + 1);
    _Refresh(inDialog);
}

// Serves two kinds of drop: a field from the field list is inserted, and a row of the sorted list
// itself is moved.
void VEditSortsDelegate::DropOnSortedList(V8ZDialog* inDialog, bool inFromFields, int inPosition)
{
    if (!fTri)
        return;
    if (inFromFields) {
        // Zero and negative positions both become 0, which adds the field at the end.
        _AddSelectedField(inDialog, inPosition <= 0 ? 0 : inPosition);
    } else if (!fSelectedRows.empty()) {
        const int from = fSelectedRows.front();
        // A negative position means the last row.
        const int to = inPosition < 0 ? fTri->GetLines().Count() : inPosition;
        fTri->MoveNth(from, to, inDialog);
        fSelectedRows = {std::min(std::max(to, 1), fTri->GetLines().Count())};
    }
    _Refresh(inDialog);
}

// Deletes the first selected row for key codes 46 and 12 and returns true. Other keys give false
// and change nothing, which leaves them to the caller.
bool VEditSortsDelegate::KeyInSortedList(V8ZDialog* inDialog, int inKeyCode)
{
    if (!fTri || (inKeyCode != 46 && inKeyCode != 12))
        return false;
    if (!fSelectedRows.empty())
        fTri->DeleteNth(fSelectedRows.front(), inDialog);
    fSelectedRows.clear();
    _Refresh(inDialog);
    if (inDialog != nullptr)
        inDialog->AskOutsideCall();
    // The key counts as handled even when no row was selected.
    return true;
}

// ioLines is replaced when the dialog is validated and otherwise stays as given, even though the
// delegate's own copy may have changed.
bool EditSorts(VDB8ZTableProxy* inTable, VSortLines& ioLines, uint32_t inOptions, void* inParentWindow)
{
    VEditSortsDelegate delegate(inTable, ioLines, inOptions);
    if (!delegate.RunModal(inParentWindow))
        return false;
    ioLines = delegate.GetWorkingLines();
    return true;
}

}  // namespace ovak::coreruntime::qed
