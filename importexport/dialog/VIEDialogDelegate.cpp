// The import and export dialogs: pages per format, the controls set from
// the model, the user's actions, settings documents and the private
// commands of the dialog forms.
#include "importexport/dialog/VIEDialogDelegate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "importexport/detail/IE.h"
#include "importexport/detail/IEBagMaps.h"
#include "importexport/dialog/detail/VIEDialogSettings.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VError.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VFileDialog.h"
#include "platform/xml/VXMLDom.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VDialogPresenter.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak::ie {

// The dialog on screen and its delegate, kept here because the private commands are static and
// receive no object. Show sets both and clears both once the event loop has ended, and the
// destructor clears them if they still belong to it. The commands therefore test for null first:
// called with no dialog open, they have no model to work on.
V8ZDialog* VIEDialogDelegate::sDialog = nullptr;
VIEDialogDelegate* VIEDialogDelegate::sDelegate = nullptr;

namespace {

// Null means that no check was installed, and MayChangeStructure then answers yes.
bool (*sStructureCheck)() = nullptr;

}   // namespace

void VIEDialogDelegate::SetStructureAccessCheck(bool (*inCheck)()) { sStructureCheck = inCheck; }

// Asked again on each call and not cached, so _ShowModeObjects follows the current answer when it
// shows or hides "ck_Create".
bool VIEDialogDelegate::MayChangeStructure() { return sStructureCheck == nullptr || sStructureCheck(); }

namespace {

constexpr const char* kDialogSettingsRoot = "settings-import-export";

// The settings pages offered for each format, import then export.
const std::vector<int32_t>& PagesOf(uint8_t inFormat, bool inImporting)
{
    // Indexed by format code 0 to 6, so a new format needs a row in both tables. The numbers are
    // the page numbers of the form and also the string indexes of the tab titles in
    // _UpdateRightSettingsTabs. Export format 5 has an empty row: it gets no tabs, and
    // GetAdvancedPage falls back to page 1.
    static const std::vector<int32_t> kImport[7] = {{1, 2, 3, 5}, {1, 2, 3, 4}, {1}, {1}, {1}, {1}, {1, 6, 5}};
    static const std::vector<int32_t> kExport[7] = {{1, 2, 3, 5}, {1, 2, 3, 5, 4}, {1, 5}, {1, 5}, {1, 5},
                                                    {},           {1, 6, 5}};
    // Static because the function returns a reference, which must stay valid after the return.
    static const std::vector<int32_t> kNone;
    // Guards the array index below: a format code above 6 has no row and gets the empty list.
    if (inFormat > 6)
        return kNone;
    return inImporting ? kImport[inFormat] : kExport[inFormat];
}

// In these tables "" is a real choice, meaning no delimiter, while null characters mark "Other",
// where the user types into the value field. The row with a null label ends the table and is not
// counted. "Other" has to stay the last real row, because ChoiceOf returns the last position when
// nothing matches.
constexpr VImpExpDelimiter kEndField[] = {{"ImpExp_Delimiter_Tab", "\t"},
                                          {"ImpExp_Delimiter_Semicolon", ";"},
                                          {"ImpExp_Delimiter_Comma", ","},
                                          {"ImpExp_Delimiter_Space", " "},
                                          {"ImpExp_Delimiter_None", ""},
                                          {"ImpExp_Delimiter_Other", nullptr},
                                          {nullptr, nullptr}};
constexpr VImpExpDelimiter kEndRec[] = {
    {"ImpExp_Delimiter_Return", "\r"},   {"ImpExp_Delimiter_Return_Linefeed", "\r\n"},
    {"ImpExp_Delimiter_Linefeed", "\n"}, {"ImpExp_Delimiter_None", ""},
    {"ImpExp_Delimiter_Other", nullptr}, {nullptr, nullptr}};
constexpr VImpExpDelimiter kPadAlpha[] = {
    {"ImpExp_Delimiter_Space", " "}, {"ImpExp_Delimiter_Other", nullptr}, {nullptr, nullptr}};
constexpr VImpExpDelimiter kPadNum[] = {{"ImpExp_Delimiter_Space", " "},
                                        {"ImpExp_Delimiter_Zero", "0"},
                                        {"ImpExp_Delimiter_Other", nullptr},
                                        {nullptr, nullptr}};

// The six character settings: their drop-down, their value field and the
// named choices of the drop-down.
struct VCharControl {
    // The form object names double as action names: DoUserAction recognizes either one through
    // CharControlOf. The drop-down's name also gives the name of its list variable, for example
    // "a_EndField" and "a_EndField_list".
    const char* fDrop;
    const char* fValue;
    const VImpExpDelimiter* fTable;
};
// The order of the rows is fixed by the enum below. _CharsOf and _ApplyCharControl use the row
// index as the setting, so a row added or moved here must be added or moved there too.
constexpr VCharControl kCharControls[] = {
    {"a_EndField", "v_EndField", kEndField}, {"a_EndRec", "v_EndRec", kEndRec}, {"a_EndFile", "v_EndFile", kEndRec},
    {"a_PadAlpha", "v_PadAlpha", kPadAlpha}, {"a_PadNum", "v_PadNum", kPadNum}, {"a_PadDate", "v_PadDate", kPadNum},
};
// The row indexes of kCharControls. The paddings come last on purpose of the code:
// _ApplyCharControl treats kCharPadAlpha and all later values as paddings of one character, and
// the ones before as delimiters of up to four.
enum { kCharEndField, kCharEndRec, kCharEndFile, kCharPadAlpha, kCharPadNum, kCharPadDate };

// Counts up to the null label, so "Other" is included: 6 for kEndField, 5 for kEndRec.
int32_t CountOf(const VImpExpDelimiter* inTable)
{
    int32_t n = 0;
    while (inTable[n].fLabel != nullptr)
        ++n;
    return n;
}

// The position (from 1) of the first choice holding these characters; the
// last ("Other") when none does.
int32_t ChoiceOf(const VImpExpDelimiter* inTable, const std::string& inChars)
{
    // The whole string must match, so the order of the rows does not matter: in kEndRec "\r\n"
    // gives 2 although "\r" stands before it. An empty string gives 5 ("None") in kEndField, but
    // in a padding table, which has no empty row, it gives the last position, "Other".
    const int32_t count = CountOf(inTable);
    for (int32_t i = 0; i < count; ++i)
        if (inTable[i].fChars != nullptr && inChars == inTable[i].fChars)
            return i + 1;
    return count;
}

// Returns a pointer into kCharControls itself, not to a copy; _ApplyCharControl subtracts the
// start of the array from it to get the row index.
const VCharControl* CharControlOf(const std::string& inName)
{
    for (const VCharControl& control : kCharControls)
        if (inName == control.fDrop || inName == control.fValue)
            return &control;
    return nullptr;
}

VRefPtr<VTree> NewList() { return VRefPtr<VTree>(new VTree(), false); }

void SetCustomPage(VTree::Item* ioItem, int32_t inPage)
{
    if (ioItem != nullptr)
        (void)ioItem->GetOrCreateCustomData()->SetLong(VValueBag::StKey("page"), inPage);
}

// The English fallback is used when the string list yields an empty text, so a missing resource
// still leaves a readable label in the list.
VString Localized(int inList, int inIndex, const char* inFallback)
{
    VString text;
    gs(text, inList, inIndex);
    if (text.IsEmpty())
        text = VString(inFallback);
    return text;
}

}   // namespace

// The lists are created once here and later emptied and refilled in place. The tree references
// handed to the form in DoDialogLoaded therefore keep naming the same lists through all the
// refills.
VIEDialogDelegate::VIEDialogDelegate(VIEDialogSettings* inModel, const char* inFormName)
    : fModel(inModel), fFormName(inFormName), fPages(NewList()), fModes(NewList()), fFields(NewList()),
      fForms(NewList()), fEntries(NewList()), fTables(NewList()), fFormats(NewList()), fPlatforms(NewList()),
      fEncodingList(NewList())
{}

VIEDialogDelegate::~VIEDialogDelegate()
{
    // Clears the shared pointers only when they are this object's own, so destroying another
    // delegate does not disconnect the one on screen.
    if (sDelegate == this) {
        sDelegate = nullptr;
        sDialog = nullptr;
    }
}

// Runs the dialog to its end and tells whether the user validated it. The delegate must outlive
// this call, since the dialog and the private commands use it throughout. False also covers the
// cases where no dialog appears: no model, no presenter, an intercepted dialog or a failed
// creation.
bool VIEDialogDelegate::Show()
{
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    VString text("Intercepted Dialog: [");
    (text += fFormName) += "]";
    if (fModel == nullptr || presenter == nullptr || presenter->InterceptDialog(text))
        return false;
    // Set before Create, so a private command that runs while the dialog is being made already
    // finds the model. A failed creation has to take it back.
    sDelegate = this;
    V8ZDialog* dialog = presenter->Create(fFormName, this, nullptr, false);
    if (dialog == nullptr) {
        sDelegate = nullptr;
        return false;
    }
    sDialog = dialog;
    dialog->Show(1, nullptr, 68);
    dialog->RunEventLoop();
    // Read while the dialog is still open, before it is closed, detached from this delegate and
    // released. After the release the pointer may not be used again, which is why all three copies
    // of it are cleared.
    const bool validated = dialog->IsValidated();
    dialog->Close();
    dialog->DetachDelegate();
    dialog->Release();
    sDialog = nullptr;
    sDelegate = nullptr;
    fDialog = nullptr;
    return validated;
}

// ---------------------------------------------------------------- loading

void VIEDialogDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    sDialog = inDialog;
    inDialog->SetString(VString("v_TableName"), fModel->GetTableName(), false);
    const VDialogFormInfo* form = inDialog->GetFormInfo();
    // The form's own methods reach the model through these three project method names. Without a
    // form or a database there is nowhere to register them, and the dialog then works without the
    // commands.
    if (V8ZDatabase* base = form != nullptr ? form->GetDatabase() : nullptr) {
        base->RegisterProjectMethodPatch(VString("C_GET_SETTINGS"), &C_GET_SETTINGS);
        base->RegisterProjectMethodPatch(VString("C_SET_SETTINGS"), &C_SET_SETTINGS);
        base->RegisterProjectMethodPatch(VString("C_BUILD_PREVIEW"), &C_BUILD_PREVIEW);
    }
    // A list is given to the form as a number, its tree reference, which is why real variables are
    // set here. The contents may still be empty at this point and are filled later through the
    // same reference.
    inDialog->SetReal(VString("t_Page"), fPages->GetTreeRef(), false);
    inDialog->SetReal(VString("t_Mode"), fModes->GetTreeRef(), false);
    inDialog->SetReal(VString("l_Fields"), fFields->GetTreeRef(), false);
    inDialog->SetReal(VString("l_Form"), fForms->GetTreeRef(), false);
    inDialog->SetReal(VString("a_Format_list"), fFormats->GetTreeRef(), false);
    inDialog->SetReal(VString("a_Platform_list"), fPlatforms->GetTreeRef(), false);
    inDialog->SetReal(VString("a_Encode_list"), fEncodingList->GetTreeRef(), false);
    for (const VCharControl& control : kCharControls)
        LoadCharDropDown(control.fDrop, control.fTable);
    // The two drop-downs for the way characters are displayed. Their elements 1, 2 and 3 are the
    // display codes that CharsToString and StringToChar switch on, so the order of the three
    // labels is fixed.
    for (const char* name : {"a_FormDel", "a_FormPad"}) {
        VRefPtr<VTree>& list = fCharLists[name];
        list = NewList();
        for (int32_t i = 1; i <= 3; ++i)
            (void)list->NewChild(Localized(434, i,
                                           i == 1   ? "Character"
                                           : i == 2 ? "Decimal"
                                                    : "Hexadecimal"),
                                 i, nullptr);
        inDialog->SetReal(VString((std::string(name) + "_list").c_str()), list->GetTreeRef(), false);
    }
    inDialog->SetBool(VString("ck_EncodePicture"), fModel->GetEncodePictureAsPNG(), false);
    inDialog->SetBool(VString("ck_EncodeBinary"), fModel->GetEncodeBinaryWithHeader(), false);
    // The preview rows of the form's own methods.
    inDialog->SetTextArray(VString("tTxt_preview"), {});
    _SetTablePopUp();
}

// Brings the model in line with its format before anything is drawn: the encoding and the platform
// may be replaced by ones the format accepts. The tabs are then built, and _FieldsToDlog fills the
// controls from the corrected model.
void VIEDialogDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    fDialog = inDialog;
    _ResetCurrentEncoding();
    _ResetCurrentPlatform();
    IE_GotoPage(1);
    _UpdateRightSettingsTabs();
    _FieldsToDlog();
}

// The general dialog has nothing to refuse; the import delegate overrides this to check the name
// of a new table.
bool VIEDialogDelegate::DoDialogCanValidate(V8ZDialog*) { return true; }

// Lists the visible tables and numbers them in two ways that must not be mixed. fTablePositions
// holds the rank by table number, while the pop-up is sorted by name. With tables 1, 3 and 4
// visible, table 4 has position 3, yet it may be the first element of the pop-up.
void VIEDialogDelegate::_SetTablePopUp()
{
    fTables->MakeEmpty();
    fTablePositions.clear();
    int32_t position = 0;
    const short last = GetLastTableNo();
    // The test for t > 0 ends the loop if the last table number is the largest short, where the
    // increment would wrap to a negative number and the loop would not stop.
    for (short t = 1; t <= last && t > 0; ++t) {
        VDB8ZTableProxy* proxy = GetCritHandle(t);
        if (proxy == nullptr || proxy->IsTrashed())
            continue;
        // The virtual structure has its own visibility, so the same setting picks both the test
        // here and the name shown below.
        if (fModel->UseVirtualStructure() ? !IsVirtualTableVisible(proxy, false) : !proxy->IsVisible())
            continue;
        VString name;
        if (fModel->UseVirtualStructure())
            GetVirtualTableName(proxy, name, false);
        else
            VDB8ZTableProxy::GetName(proxy, name);
        (void)fTables->NewChild(name, t, proxy);
        // Counted over listed tables only, so that the positions have no gaps; _SetFieldList uses
        // them as indexes into the table vector it builds.
        fTablePositions[t] = int16_t(++position);
    }
    // By name; each element keeps its table number.
    fTables->SortChildren(true);
    if (fDialog != nullptr) {
        fDialog->SetReal(VString("a_Table_list"), fTables->GetTreeRef(), false);
        std::vector<VString> numbers;
        // Built after the sort, so that element i of "a_C_TableID" is the table number of element
        // i of the pop-up.
        for (size_t i = 0; i < fTables->GetChildCount(); ++i)
            numbers.emplace_back(std::to_string(fTables->GetChildAt(i)->GetIdentifier()).c_str());
        fDialog->SetTextArray(VString("a_C_TableID"), numbers);
        // Selects the model's table by its number, since its place in the pop-up depends on the
        // names. With no table (0 or less) the selection is left alone.
        for (size_t i = 0; i < fTables->GetChildCount(); ++i)
            if (fModel->GetTable() > 0 && fTables->GetChildAt(i)->GetIdentifier() == fModel->GetTable())
                fDialog->SetLong(VString("a_Table"), int32_t(i + 1));
    }
}

// ------------------------------------------------------------------ pages

int32_t VIEDialogDelegate::GetAdvancedPage(int32_t inN) const
{
    // Turns the tab number into the form's page number and limits it to the last tab. For an
    // export in format 2 the pages are 1 and 5: tab 2 gives page 5, and tab 4 is cut to 2 and
    // gives page 5 as well. No tabs, or a number below 1, gives page 1.
    const std::vector<int32_t>& pages = PagesOf(fModel->GetFileFormat(), fModel->Importing());
    if (pages.empty() || inN < 1)
        return 1;
    return pages[size_t(std::min<int32_t>(inN, int32_t(pages.size())) - 1)];
}

void VIEDialogDelegate::IE_GotoPage(int32_t inPage)
{
    if (fDialog == nullptr)
        return;
    // The last argument is the state, so this enables the button. It is provisional: SetEnableOK
    // sets the state again from the entries when the user's action has been handled.
    fDialog->SetEnabled(VString("b_OK"), false, true);
    fDialog->GotoPage(inPage);
}

// Rebuilds the tabs for the model's format. fTabsFormat remembers the format they were last built
// for, so the dialog returns to page 1 when the format has changed and otherwise stays on its
// page.
void VIEDialogDelegate::_UpdateRightSettingsTabs()
{
    const uint8_t format = fModel->GetFileFormat();
    if (fTabsFormat != format) {
        IE_GotoPage(1);
        fTabsFormat = format;
    }
    fPages->MakeEmpty();
    if (format > 6) {
        // 255 is no valid format, so the next valid one differs from it and counts as a change.
        fTabsFormat = 255;
        IE_GotoPage(1);
        return;
    }
    for (int32_t page : PagesOf(format, fModel->Importing())) {
        VTree::Item* item =
            fPages->NewChild(Localized(432, page, ("Page " + std::to_string(page)).c_str()), page, nullptr);
        SetCustomPage(item, page);
    }
    if (fDialog != nullptr) {
        // The tab list is new, so its selection starts again at the first tab.
        fDialog->SetLong(VString("t_Page_selected"), 1);
        fDialog->SetBool(VString("ck_Advanced"), true, false);
        fDialog->SetEnabled(VString("t_Page"), false, true);
    }
}

// Does in code what a click on a tab does: the number is stored first, because the "t_Page" action
// reads "t_Page_selected" to find the page.
void VIEDialogDelegate::SelectPageTab(int32_t inN)
{
    if (fDialog == nullptr)
        return;
    fDialog->SetLong(VString("t_Page_selected"), inN);
    fDialog->DoObjectAction(VString("t_Page"));
}

// -------------------------------------------------------------- controls

bool VIEDialogDelegate::Flag(const char* inName)
{
    // Returns false also when there is no dialog or the variable has no boolean value, so callers
    // need no check of their own.
    bool on = false;
    return fDialog != nullptr && fDialog->GetBool(VString(inName), on) && on;
}

// Writes up to four characters and stops at the first zero byte. In the decimal and hexadecimal
// displays a slash separates the codes: "\r\n" becomes "13/10" in display 2 and "0D/0A" in display
// 3. An unknown display gives an empty text once there is a character to show.
VString VIEDialogDelegate::CharsToString(const std::string& inChars, uint8_t inDisplay)
{
    VString out;
    for (size_t i = 0; i < inChars.size() && i < 4 && inChars[i] != 0; ++i) {
        const uint8_t c = uint8_t(inChars[i]);
        switch (inDisplay) {
            case 1:
                out.AppendChar(char(c));
                break;
            case 2:
                if (i > 0)
                    out.AppendChar('/');
                // std::to_string promotes the byte to an integer, so this appends its number and
                // not the character.
                out.AppendString(VString(std::to_string(c).c_str()));
                break;
            case 3: {
                // Two digits and the terminating zero: a byte is at most FF, so the text fits.
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", c);
                if (i > 0)
                    out.AppendChar('/');
                out.AppendString(VString(hex));
                break;
            }
            default:
                return VString();
        }
    }
    return out;
}

// Reads typed text as up to four characters, one for each piece between slashes. In display 2
// "13/10" gives the pieces 13 and 10 and so "\r\n"; in display 3 "0D/0A" gives the same. An empty
// text or an unknown display gives no characters.
std::string VIEDialogDelegate::StringToChar(const VString& inText, uint8_t inDisplay)
{
    const std::string text = inText.ToStdString();
    std::string out;
    if (text.empty() || inDisplay < 1 || inDisplay > 3)
        return out;
    size_t pos = 0;
    // Four pieces at most, the same limit as in CharsToString and SetCharFromValue; whatever
    // follows the fourth is ignored.
    for (int n = 0; n < 4; ++n) {
        const size_t slash = text.find('/', pos);
        const std::string piece = text.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        uint32_t value = 0;
        if (inDisplay == 1) {
            value = piece.empty() ? 0 : uint8_t(piece[0]);
        } else if (inDisplay == 2) {
            // The integer value of the piece; letters count as nothing.
            value = uint32_t(std::atol(piece.c_str()));
        } else {
            // Hexadecimal; a character that is no digit counts as 0.
            for (char c : piece)
                value = value * 16 + uint32_t(std::max(vHexDigitValue(c), 0));
        }
        // Each piece yields one byte, the low eight bits of its value. An empty or unreadable
        // piece yields 0, which ends the characters in the step below.
        out.push_back(char(uint8_t(value & 0xFF)));
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    // The characters end at the first zero.
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return out;
}

// The model's characters for a row of kCharControls. A padding is stored as a single byte and is
// returned as a string of length 1, even when that byte is 0; SetCharFromValue then cuts it to an
// empty string.
std::string VIEDialogDelegate::_CharsOf(int inControl) const
{
    switch (inControl) {
        case kCharEndField:
            return fModel->GetEndField();
        case kCharEndRec:
            return fModel->GetEndRec();
        case kCharEndFile:
            return fModel->GetEndFile();
        case kCharPadAlpha:
            return std::string(1, char(fModel->GetPadAlpha()));
        case kCharPadNum:
            return std::string(1, char(fModel->GetPadNum()));
        default:
            return std::string(1, char(fModel->GetPadDate()));
    }
}

// Fills the drop-down with the table's labels in table order, so that element n is row n - 1 of
// the table; SetCharFromDrop relies on this to get back from the chosen element to its characters.
void VIEDialogDelegate::LoadCharDropDown(const char* inArrayName, const VImpExpDelimiter* inTable)
{
    VRefPtr<VTree>& list = fCharLists[inArrayName];
    if (!list)
        list = NewList();
    list->MakeEmpty();
    for (int32_t i = 0; inTable[i].fLabel != nullptr; ++i)
        (void)list->NewChild(gs(inTable[i].fLabel, inTable[i].fLabel), i + 1, nullptr);
    if (fDialog != nullptr)
        fDialog->SetReal(VString((std::string(inArrayName) + "_list").c_str()), list->GetTreeRef(), false);
}

// Shows characters in both controls of a setting: the drop-down takes the matching choice, or
// "Other", and the value field takes the text in the current display. The characters are first cut
// to four and at the first zero, so both controls are set from the same string.
void VIEDialogDelegate::SetCharFromValue(const char* inArrayName, const char* inValueName, const std::string& inChars,
                                         const VImpExpDelimiter* inTable)
{
    if (fDialog == nullptr)
        return;
    std::string chars = inChars.substr(0, std::min<size_t>(inChars.size(), 4));
    const size_t zero = chars.find('\0');
    if (zero != std::string::npos)
        chars.resize(zero);
    fDialog->SetLong(VString(inArrayName), ChoiceOf(inTable, chars));
    fDialog->SetString(VString(inValueName), CharsToString(chars, fModel->GetFormChar()), false);
}

// Takes the characters of the chosen element and repeats them in the value field. True with an
// empty outChars is a proper result, the choice "None"; false means that the drop-down decides
// nothing and outChars is untouched.
bool VIEDialogDelegate::SetCharFromDrop(const char* inArrayName, const char* inValueName, std::string& outChars,
                                        const VImpExpDelimiter* inTable)
{
    if (fDialog == nullptr)
        return false;
    const int32_t element = fDialog->GetLong(VString(inArrayName));
    // "Other", nothing chosen or beyond the list: the value field is typed.
    if (element < 1 || element > CountOf(inTable) || inTable[element - 1].fChars == nullptr)
        return false;
    outChars = inTable[element - 1].fChars;
    fDialog->SetString(VString(inValueName), CharsToString(outChars, fModel->GetFormChar()), false);
    return true;
}

// Reads the typed value, then writes it back through SetCharFromValue. The field is thereby
// brought into the standard form, and the drop-down moves to the named choice if there is one:
// typing "9" in the decimal display selects the tab. An empty field counts as not given.
bool VIEDialogDelegate::SetCharFromVar(const char* inArrayName, const char* inValueName, std::string& outChars,
                                       const VImpExpDelimiter* inTable)
{
    VString text;
    if (fDialog == nullptr || !fDialog->GetString(VString(inValueName), text) || text.IsEmpty())
        return false;
    outChars = StringToChar(text, fModel->GetFormChar());
    SetCharFromValue(inArrayName, inValueName, outChars, inTable);
    return true;
}

void VIEDialogDelegate::_ShowChars()
{
    if (fDialog == nullptr)
        return;
    // One display code serves delimiters and paddings, so both drop-downs show the same element,
    // whichever of them the user changed.
    const uint8_t display = fModel->GetFormChar();
    fDialog->SetLong(VString("a_FormDel"), display);
    fDialog->SetLong(VString("a_FormPad"), display);
    for (int i = 0; i < int(std::size(kCharControls)); ++i)
        SetCharFromValue(kCharControls[i].fDrop, kCharControls[i].fValue, _CharsOf(i), kCharControls[i].fTable);
}

// The characters of one of the six settings changed through its drop-down
// or its value field; true when the change reached the settings.
bool VIEDialogDelegate::_ApplyCharControl(const std::string& inName)
{
    const VCharControl* control = CharControlOf(inName);
    if (control == nullptr)
        return false;
    // The pointer comes from kCharControls, so the difference is the row index, which equals the
    // enum value.
    const int which = int(control - kCharControls);
    const bool fromDrop = inName == control->fDrop;
    std::string chars;
    const bool given = fromDrop ? SetCharFromDrop(control->fDrop, control->fValue, chars, control->fTable)
                                : SetCharFromVar(control->fDrop, control->fValue, chars, control->fTable);
    // Paddings end here, before the default fields are rebuilt at the end; a change of padding
    // thus leaves the user's entries as they are.
    if (which >= kCharPadAlpha) {
        // A padding keeps its character when none was given (first byte 0).
        const uint8_t pad = given && !chars.empty() ? uint8_t(chars[0]) : uint8_t(0);
        if (which == kCharPadAlpha)
            fModel->SetPadAlpha(pad);
        else if (which == kCharPadNum)
            fModel->SetPadNum(pad);
        else
            fModel->SetPadDate(pad);
        return given;
    }
    if (!given)
        return false;
    if (which == kCharEndField) {
        fModel->SetEndField(chars);
    } else if (which == kCharEndRec) {
        fModel->SetEndRec(chars);
        // The platform follows the record delimiter, as the delimiter follows the platform in the
        // "a_Platform" action. Both have to be updated together, or the pop-up would show a
        // platform that does not belong to the delimiter in use.
        fModel->SetPlatform(LineEndingToPlatform(chars));
        _SelectCurrentPlatformInPopup();
    } else {
        fModel->SetEndFile(chars);
    }
    // New delimiters split the data differently, so the entries are made again. This replaces what
    // the user had put together.
    _RebuildDefaultFields();
    return true;
}

// -------------------------------------------------------------- encodings

namespace {

// Our stand-ins for the sets the encoding rules name: the DOS set offered
// alone for DIF and dBASE files, the set left out for XML, and the
// fixed-width Unicode sets left out of the text formats.
constexpr CharSet kDOSCharSet = VTC_IBM437;
constexpr CharSet kNotForXML = VTC_UTF_7;

// Relies on the order of the CharSet values: everything from VTC_UTF_16 to VTC_UTF_32 is left out.
bool LeftOutOfText(CharSet inSet) { return inSet >= VTC_UTF_16 && inSet <= VTC_UTF_32; }

}   // namespace

// Fills the pop-up with the encodings the format accepts and sets fDefaultCharSet, the one to fall
// back on. fEncodings runs parallel to the list: index i is element i + 1. Formats not named here
// get an empty list, and their pop-up is hidden.
void VIEDialogDelegate::_FillEncodingPopup()
{
    fEncodingList->MakeEmpty();
    fEncodings.clear();
    const uint8_t format = fModel->GetFileFormat();
    // Adds to the vector and to the list together, which keeps the two parallel.
    // _ApplyEncodingChoice would otherwise pick the wrong set.
    auto add = [this](CharSet inSet, const VString& inLabel) {
        fEncodings.push_back(inSet);
        (void)fEncodingList->NewChild(inLabel, int32_t(inSet), nullptr);
    };
    fDefaultCharSet = VTC_UNKNOWN;
    if (format == kIE_Text || format == kIE_FixedText || format == kIE_SYLK) {
        add(VTC_UNKNOWN, gs("DefinedProgrammatically", "Defined programmatically"));
        // Tries the codes 1 to 63 and takes those for which the converters have a name.
        for (int32_t n = 1; n < 64; ++n)
            if (const char* name = VTextConverters::GetNameFromCharSet(CharSet(n)))
                if (!LeftOutOfText(CharSet(n)))
                    add(CharSet(n), VString(name));
    } else if (format == kIE_DIF || format == kIE_DBF) {
        fDefaultCharSet = kDOSCharSet;
        add(kDOSCharSet, VString(VTextConverters::GetNameFromCharSet(kDOSCharSet)));
    } else if (format == kIE_XML) {
        fDefaultCharSet = VTC_UTF_8;
        for (int32_t n = 1; n < 64; ++n)
            if (const char* name = VTextConverters::GetNameFromCharSet(CharSet(n)))
                if (CharSet(n) != kNotForXML && XML8ZUtils::isSupportedEncoding(VString(name)))
                    add(CharSet(n), VString(name));
    }
    // The lists above are filled even without a dialog, since _ResetCurrentEncoding needs them to
    // check the model.
    if (fDialog == nullptr)
        return;
    bool selectable = false, shown = false;
    GetSettingsEncodingInfo(!fModel->Importing(), format, &selectable, &shown);
    const bool any = !fEncodings.empty();
    fDialog->SetReal(VString("a_Encode_list"), fEncodingList->GetTreeRef(), false);
    fDialog->SetVisible(VString("a_Encode"), false, shown && any);
    fDialog->SetVisible(VString("encoding.label"), false, shown && any);
    // A pop-up with a single choice, such as the one for DIF, is shown but cannot be changed.
    fDialog->SetEnabled(VString("a_Encode"), false, selectable && fEncodings.size() > 1);
}

// The position counts from 1, as the pop-up does, and 0 says that the set is not offered.
int32_t VIEDialogDelegate::_EncodingPosition(CharSet inSet) const
{
    for (size_t i = 0; i < fEncodings.size(); ++i)
        if (fEncodings[i] == inSet)
            return int32_t(i + 1);
    return 0;
}

// Shows the model's encoding, or the format's default when it is not in the list. If neither is
// there, the selection is left alone. The model is not changed here; _ResetCurrentEncoding does
// that.
void VIEDialogDelegate::_SelectCurrentEncodingInPopup()
{
    if (fEncodings.empty() || fDialog == nullptr)
        return;
    const CharSet set = VTextConverters::GetCharSetFromName(fModel->GetEncodeString().ToStdString());
    int32_t position = _EncodingPosition(set);
    if (position == 0)
        position = _EncodingPosition(fDefaultCharSet);
    if (position != 0)
        fDialog->SetLong(VString("a_Encode"), position);
}

// The steps depend on their order: the list tells which sets are offered, the model is then moved
// to the default if its own set is not among them, and the selection comes last. An example is a
// change from text to DIF, which leaves one set in the list.
void VIEDialogDelegate::_ResetCurrentEncoding()
{
    _FillEncodingPopup();
    const CharSet set = VTextConverters::GetCharSetFromName(fModel->GetEncodeString().ToStdString());
    if (!fEncodings.empty() && _EncodingPosition(set) == 0) {
        const char* name = VTextConverters::GetNameFromCharSet(fDefaultCharSet);
        fModel->SetEncodeString(name != nullptr ? VString(name) : VString());
    }
    _SelectCurrentEncodingInPopup();
}

void VIEDialogDelegate::_ApplyEncodingChoice()
{
    if (fDialog == nullptr || fEncodings.empty())
        return;
    const int32_t element = fDialog->GetLong(VString("a_Encode"));
    // Checked against the vector before it is used as an index; no selection gives an element
    // below 1.
    if (element < 1 || element > int32_t(fEncodings.size()))
        return;
    const char* name = VTextConverters::GetNameFromCharSet(fEncodings[size_t(element - 1)]);
    fModel->SetEncodeString(name != nullptr ? VString(name) : VString());
    fDialog->AskOutsideCall();
}

// Lists the platforms valid for the format and direction. The platform code is the item's
// identifier and not its position: if code 0 is not valid, code 1 is the first element. The
// selection and the "a_Platform" action therefore go through the identifier.
void VIEDialogDelegate::_FillPlatformPopup()
{
    const uint8_t format = fModel->GetFileFormat();
    const bool exporting = !fModel->Importing();
    static const char* const kKeys[] = {"ImpExp_Platform_Automatic", "ImpExp_Platform_Mac", "ImpExp_Platform_Windows",
                                        "ImpExp_Platform_Unix", "ImpExp_Platform_Custom"};
    static const char* const kNames[] = {"Automatic", "Mac", "Windows", "Unix", "Custom"};
    fPlatforms->MakeEmpty();
    for (uint8_t p = 0; p <= 4; ++p)
        if (IsPlatformValidForFormat(exporting, format, p))
            (void)fPlatforms->NewChild(gs(kKeys[p], kNames[p]), p, nullptr);
    if (fDialog != nullptr) {
        const bool shown = format != kIE_DBF && format != kIE_8Z && (format != kIE_XML || exporting);
        for (const char* name : {"a_Platform", "destination.comment", "destination.label"})
            fDialog->SetVisible(VString(name), false, shown);
    }
}

// Looks for the item with the model's platform code and selects its position. A platform that is
// not in the list leaves the selection as it was.
void VIEDialogDelegate::_SelectCurrentPlatformInPopup()
{
    if (fDialog == nullptr)
        return;
    for (size_t i = 0; i < fPlatforms->GetChildCount(); ++i)
        if (fPlatforms->GetChildAt(i)->GetIdentifier() == fModel->GetPlatform())
            fDialog->SetLong(VString("a_Platform"), int32_t(i + 1));
}

// Replaces a platform that the format does not accept, preferring the automatic one and then
// kIE_PlatformCR. If neither is valid, the model keeps what it has.
void VIEDialogDelegate::_ResetCurrentPlatform()
{
    _FillPlatformPopup();
    const uint8_t format = fModel->GetFileFormat();
    const bool exporting = !fModel->Importing();
    if (!IsPlatformValidForFormat(exporting, format, fModel->GetPlatform())) {
        uint8_t platform = fModel->GetPlatform();
        if (IsPlatformValidForFormat(exporting, format, kIE_PlatformAuto))
            platform = kIE_PlatformAuto;
        else if (IsPlatformValidForFormat(exporting, format, kIE_PlatformCR))
            platform = kIE_PlatformCR;
        if (platform != fModel->GetPlatform()) {
            fModel->SetPlatform(platform);
            // The record delimiter has to follow the new platform. It is passed in with its
            // current value and written back, and its two controls are updated at once.
            std::string record = fModel->GetEndRec();
            PlatformToLineEnding(platform, record);
            fModel->SetEndRec(record);
            SetCharFromValue("a_EndRec", "v_EndRec", record, kEndRec);
        }
    }
    _SelectCurrentPlatformInPopup();
}

// Sets the four DTD buttons as one group from several flags of the model. The tests depend on
// their order: the choice "outside" sets both the generate and the refer flag, so generating must
// be tested before referring, or "r_ReferExternalDTD" would light up instead.
void VIEDialogDelegate::_SetDTDFields()
{
    if (fDialog == nullptr)
        return;
    if (fModel->GetNoDTD()) {
        fDialog->SetBool(VString("r_NoDTD"), true, false);
        fDialog->SetBool(VString("r_InsideDTD"), false, false);
        fDialog->SetBool(VString("r_OutsideDTD"), false, false);
        fDialog->SetBool(VString("r_ReferExternalDTD"), false, false);
    } else if (fModel->GetGenerateDTD()) {
        fDialog->SetBool(VString("r_NoDTD"), false, false);
        fDialog->SetBool(VString("r_InsideDTD"), fModel->GetInsideDTD(), false);
        fDialog->SetBool(VString("r_OutsideDTD"), !fModel->GetInsideDTD(), false);
        fDialog->SetBool(VString("r_ReferExternalDTD"), false, false);
    } else if (fModel->GetReferExternalDTD()) {
        fDialog->SetBool(VString("r_NoDTD"), false, false);
        fDialog->SetBool(VString("r_InsideDTD"), false, false);
        fDialog->SetBool(VString("r_OutsideDTD"), false, false);
        fDialog->SetBool(VString("r_ReferExternalDTD"), true, false);
    }
    // The name of an external DTD matters in two cases, a reference to one and a DTD generated
    // outside the document. In the others the field is shown empty, while the model keeps its
    // text.
    const bool external = fModel->GetReferExternalDTD() || (fModel->GetGenerateDTD() && !fModel->GetInsideDTD());
    fDialog->SetEnabled(VString("b_BrowseExternalDTD"), false, external);
    fDialog->SetString(VString("v_ReferExternalDTD"), external ? fModel->GetExternalDTDString() : VString(), false);
}

// The alternate DTD depends on validation: with validation off, the check box is disabled and
// shown unticked, though the model's own flag is kept and returns when validation is switched on
// again.
void VIEDialogDelegate::_SetAlternateDTDFields()
{
    if (fDialog == nullptr)
        return;
    const bool validation = fModel->GetValidation();
    const bool alternate = validation && fModel->GetReferAlternalDTD();
    fDialog->SetEnabled(VString("ck_ReferAlternalDTD"), false, validation);
    fDialog->SetBool(VString("ck_ReferAlternalDTD"), alternate, false);
    fDialog->SetEnabled(VString("b_BrowseAlternalDTD"), false, alternate);
    // Only the file name is shown; the model holds the whole path.
    VString shown;
    if (alternate)
        VFilePath(fModel->GetAlternalDTDString()).GetName(shown);
    fDialog->SetString(VString("v_ReferAlternalDTD"), shown, false);
}

// The filter uses the known file kind for DTDs if the system has one and otherwise adds a
// temporary kind for the extension "dtd". False when the user cancels or the choice is no file;
// callers then leave the model as it was.
bool VIEDialogDelegate::AskDTDFile(VFilePath& outFile)
{
    VRefPtr<VGetFileDialogFilter> filter = AdoptRef(new VGetFileDialogFilter());
    if (!filter->AddFileKind(VString("public.dtd")))
        filter->AddTransientFileKind(VString("public.dtd"), VString("DTD"), {VString("dtd")});
    VGetFileDialog dialog;
    dialog.SetMessage(gs("ImpExp_Browse_DTD", "Choose a DTD file"));
    dialog.SetFilter(filter.Get());
    return dialog.RunAndGetFilePath(outFile) && outFile.IsFile();
}

void VIEDialogDelegate::_SetFileFormatPopUp()
{
    if (fDialog == nullptr)
        return;
    const uint8_t format = fModel->GetFileFormat();
    // Elements count from 1 and format codes from 0. The import list has fewer elements, so its
    // delegate overrides this method.
    fDialog->SetLong(VString("a_Format"), format + 1);
    for (const char* name : {"a_Platform", "destination.comment", "destination.label"})
        fDialog->SetVisible(VString(name), false, format != kIE_DBF && format != kIE_8Z);
}

// Builds the tree of tables and fields. An item's identifier packs table and field into one
// number, table * 65536 + field: field 5 of table 3 is 196613, and the table item itself is
// 196608. The same numbers stand separately in the custom data, from which _FieldButton makes an
// entry.
void NewTableFieldHList(VTree& ioList, const VTableFieldListParams& inParams)
{
    ioList.MakeEmpty();
    // Kinds are kept in the string as bytes raised by one, so kind 7 is looked up as byte 8.
    // _ExcludedKinds builds the string the same way.
    const auto excluded = [&](uint8_t inKind) {
        return inParams.fExcluded.find(char(inKind + 1)) != std::string::npos;
    };
    // Kind 7 also drives a second test below, which asks the field itself whether it is a
    // subtable.
    const bool stopSubtables = excluded(7);
    // The fields of a table under an item; related tables under the fields
    // that lead to them, at most four levels down.
    std::function<void(VTree&, VDB8ZTableProxy*, int)> addFields = [&](VTree& ioItems, VDB8ZTableProxy* inTable,
                                                                       int inLevel) {
        std::vector<short> fields;
        GetVisibleFields(inTable, fields, false);
        const int16_t table = GetTableNo(inTable);
        for (short f : fields) {
            short length = 0;
            const uint8_t kind = uint8_t(VDB8ZTableProxy::GetFieldKind(inTable, f, &length, false));
            if (excluded(kind) || (stopSubtables && VDB8ZTableProxy::IsFieldSubTable(inTable, f)))
                continue;
            if (inParams.fVirtualStructure && !IsVirtualFieldValid(inTable, f))
                continue;
            VString name;
            if (inParams.fVirtualStructure)
                GetVirtualFieldName(inTable, f, name, false);
            else
                VDB8ZTableProxy::GetFieldName(inTable, f, name);
            VTree::Item* item = ioItems.NewChild(name, int32_t(table) * 65536 + f, inTable);
            VValueBag* data = item->GetOrCreateCustomData();
            (void)data->SetLong(VValueBag::StKey("table_id"), table);
            (void)data->SetLong(VValueBag::StKey("field_id"), f);
            (void)data->SetLong(VValueBag::StKey("field_type"), kind);
            VDB8ZTableProxy* related = nullptr;
            short relatedField = 0;
            // The level limit is what ends the recursion: tables may link to each other in a
            // circle, or to themselves, and would otherwise be followed forever. The first call
            // has level 1, so fields at level 4 get no children.
            if (inParams.fRelated && inLevel < 4 && GetFieldLinkDestination(inTable, f, &related, &relatedField) &&
                related != nullptr) {
                VRefPtr<VTree> children(new VTree(), false);
                addFields(*children, related, inLevel + 1);
                ioItems.GetChildAt(ioItems.GetChildCount() - 1)->SetChildren(children.Get());
            }
        }
    };
    std::vector<int16_t> tables;
    // A position from 1 picks a single table; 0 or a position beyond the list means all of them.
    // It is an index into fVisibleTables and neither a table number nor a pop-up element.
    if (inParams.fTablePosition >= 1 && size_t(inParams.fTablePosition) <= inParams.fVisibleTables.size())
        tables.push_back(inParams.fVisibleTables[size_t(inParams.fTablePosition - 1)]);
    else
        tables = inParams.fVisibleTables;
    // The names are gathered before the items are made, so that the sort can be done on plain
    // pairs. Tables that no longer exist are dropped here, and the proxy fetched again below
    // belongs to one that was found.
    std::vector<std::pair<VString, int16_t>> named;
    for (int16_t table : tables) {
        VDB8ZTableProxy* proxy = GetCritHandle(table);
        if (proxy == nullptr)
            continue;
        VString name;
        if (inParams.fVirtualStructure)
            GetVirtualTableName(proxy, name, false);
        else
            VDB8ZTableProxy::GetName(proxy, name);
        named.emplace_back(name, table);
    }
    // The sort compares the bytes of the names; tables with equal names keep the order they had in
    // the input.
    if (inParams.fSortTables)
        std::stable_sort(named.begin(), named.end(),
                         [](const auto& a, const auto& b) { return a.first.ToStdString() < b.first.ToStdString(); });
    for (const auto& [name, table] : named) {
        VDB8ZTableProxy* proxy = GetCritHandle(table);
        VTree::Item* item = ioList.NewChild(name, int32_t(table) * 65536, proxy);
        (void)item->GetOrCreateCustomData()->SetLong(VValueBag::StKey("table_id"), table);
        VRefPtr<VTree> children(new VTree(), false);
        addFields(*children, proxy, 1);
        ioList.GetChildAt(ioList.GetChildCount() - 1)->SetChildren(children.Get());
    }
}

// The kinds a list leaves out (kind + 1): text formats take no pictures,
// BLOBs or objects, XML exports no objects, and no format takes subtables.
std::string VIEDialogDelegate::_ExcludedKinds() const
{
    const uint8_t format = fModel->GetFileFormat();
    // Starts with subtables, kind 7 stored as 8, which all formats leave out; the others are added
    // by format and direction.
    std::string kinds(1, char(7 + 1));
    if (format == kIE_8Z)
        return kinds;
    if (format == kIE_XML)
        return fModel->Importing() ? kinds : kinds + char(38 + 1);
    kinds += char(3 + 1);
    kinds += char(30 + 1);
    if (!fModel->Importing())
        kinds += char(38 + 1);
    return kinds;
}

// Fills the field list from one of two sources. An import into a new table shows the model's own
// entries, numbered from 1 and editable; otherwise the existing fields of the chosen table are
// listed. Related tables appear for exports only.
void VIEDialogDelegate::_SetFieldList()
{
    if (fModel->Importing() && fModel->GetCreateMode()) {
        // The columns of the new table: the model's entries, editable.
        fFields->MakeEmpty();
        for (int32_t i = 1; i <= fModel->GetXMLFieldsCount(); ++i) {
            VString name;
            fModel->GetNthName(i, name);
            VTree::Item* item = fFields->NewChild(name, i, nullptr);
            item->fEditable = true;
            (void)item->GetOrCreateCustomData()->SetLong(VValueBag::StKey("field_type"), fModel->GetNthKind(i));
        }
    } else {
        VTableFieldListParams params;
        const auto position = fTablePositions.find(fModel->GetTable());
        // Position 0, for a table that is not among the visible ones, makes the list show all
        // visible tables.
        params.fTablePosition = position != fTablePositions.end() ? position->second : 0;
        params.fRelated = !fModel->Importing();
        params.fSortTables = true;
        params.fVirtualStructure = fModel->UseVirtualStructure();
        params.fExcluded = _ExcludedKinds();
        std::vector<std::pair<int16_t, int16_t>> order(fTablePositions.begin(), fTablePositions.end());
        // Sorted by position so that entry n - 1 is the table with position n, which is how
        // NewTableFieldHList reads fTablePosition. Another order would show the fields of the
        // wrong table.
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [table, pos] : order)
            params.fVisibleTables.push_back(table);
        NewTableFieldHList(*fFields, params);
        if (fFields->GetChildCount() > 0)
            fFields->GetChildAt(0)->SetCollapsedByDefault(false);
    }
    if (fDialog != nullptr) {
        fDialog->SetReal(VString("l_Fields"), fFields->GetTreeRef(), false);
        fDialog->SetEnabled(VString("l_Fields"), false, fModel->Importing());
    }
}

// Goes from a pop-up element to the table number through the item's identifier, because the pop-up
// is sorted by name. 0 stands for no table.
int16_t VIEDialogDelegate::_PopToTable(int32_t inElement) const
{
    const VTree::Item* item = inElement > 0 ? fTables->GetChildAt(size_t(inElement - 1)) : nullptr;
    return item != nullptr ? int16_t(item->GetIdentifier()) : int16_t(0);
}

namespace {

// The forms of a table, in the order and with the identifiers of its form
// list (from 1): read from the project's form folders, or from the table's
// own list in a binary database.
std::vector<VString> TableFormNames(int16_t inTable)
{
    std::vector<VString> names;
    // A number below 1 or an unknown table gives an empty list, which the callers treat as a table
    // without forms.
    VDB8ZTableProxy* proxy = inTable > 0 ? GetCritHandle(inTable) : nullptr;
    if (proxy == nullptr)
        return names;
    V8ZDatabase* database = proxy->GetDatabase();
    std::vector<VFormInfoMinimal> infos;
    // In a project the list is created for this call and deleted at the end of the block; in a
    // binary database it belongs to the table and is only read.
    if (database != nullptr && database->GetProject() != nullptr) {
        const std::unique_ptr<VFormList_json> list(VFormList_json::Create(database, inTable));
        list->GetFormInfos(infos, kFormInfos_Allowed);
    } else if (const VFormList* list = proxy->GetFormList()) {
        list->GetFormInfos(infos, kFormInfos_Allowed);
    }
    for (const VFormInfoMinimal& info : infos)
        names.push_back(info.fName);
    return names;
}

}   // namespace

// Lists the forms of the model's table, which may differ from the one in the pop-up. The
// identifiers count from 1 in the order of TableFormNames, and the custom data repeats table and
// form for each item.
void VIEDialogDelegate::_RebuildFormList()
{
    fForms->MakeEmpty();
    const int16_t table = fModel->GetTable();
    const std::vector<VString> names = TableFormNames(table);
    for (size_t i = 0; i < names.size(); ++i) {
        VTree::Item* item = fForms->NewChild(names[i], int32_t(i + 1), nullptr);
        if (item != nullptr) {
            VValueBag* data = item->GetOrCreateCustomData();
            (void)data->SetLong(VValueBag::StKey("table"), table);
            (void)data->SetLong(VValueBag::StKey("form"), int32_t(i + 1));
        }
    }
    if (fDialog != nullptr)
        fDialog->SetReal(VString("l_Form"), fForms->GetTreeRef(), false);
}

// Rebuilds the list, then finds the model's form again by name, since its position may have
// changed with the table.
void VIEDialogDelegate::_SetFormList()
{
    _RebuildFormList();
    const VString name = fModel->GetFormName();
    if (fDialog != nullptr && !name.IsEmpty())
        for (size_t i = 0; i < fForms->GetChildCount(); ++i)
            if (fForms->GetChildAt(i)->GetText().EqualToString(name, false))
                fDialog->SetLong(VString("l_Form_selected"), int32_t(i + 1));
    _FormPreview();
}

// Takes the table from the pop-up and the form from the list and binds them in the model. The list
// may still show the forms of the table chosen before, so the name is looked up among the forms of
// the new one: "Output" stays chosen only if the new table has a form of that name too.
void VIEDialogDelegate::InitFormPage()
{
    if (fDialog == nullptr)
        return;
    const int16_t table = _PopToTable(fDialog->GetLong(VString("a_Table")));
    const int32_t position = fDialog->GetLong(VString("l_Form_selected"));
    const VTree::Item* item = position > 0 ? fForms->GetChildAt(size_t(position - 1)) : nullptr;
    if (item != nullptr && table > 0) {
        const VString name = item->GetText();
        const std::vector<VString> names = TableFormNames(table);
        if (std::find_if(names.begin(), names.end(), [&](const VString& n) { return n.EqualToString(name, false); }) !=
            names.end()) {
            // The old entries are cleared before the binding, so that those of the former form or
            // field choice do not remain beside the new ones.
            fModel->ClearXMLFields();
            fModel->BindForm(table, name);
        }
    }
    _SetFormList();
    _FormPreview();
}

// Shows the controls of one mode and hides those of the other. "ck_Create" needs field mode and
// also the right to change the structure.
void VIEDialogDelegate::_ShowModeObjects(bool inFormMode)
{
    if (fDialog == nullptr)
        return;
    for (const char* name : {"l_Fields", "b_AddField", "b_AddAll", "b_DelField", "b_DelAll", "b_DefaultFields"})
        fDialog->SetVisible(VString(name), false, !inFormMode);
    fDialog->SetVisible(VString("ck_Create"), false, !inFormMode && MayChangeStructure());
    fDialog->SetVisible(VString("l_Form"), false, inFormMode);
    fDialog->SetVisible(VString("Preview"), false, inFormMode);
    fDialog->SetLong(VString("t_Mode_selected"), inFormMode ? 2 : 1);
}

// Replaces all entries of the model by the defaults for its table and then updates the field list.
// Callers must set the table, format and delimiters first.
void VIEDialogDelegate::_RebuildDefaultFields()
{
    if (fModel->Importing())
        fModel->InitToDefaultImportFields(fModel->GetTable());
    else
        fModel->InitToDefaultExportFields(fModel->GetTable());
    _SetFieldList();
}

void VIEDialogDelegate::SetEnableOK()
{
    // Without entries there is nothing to transfer, so the button is off. The import delegate
    // counts the items of the field list instead.
    if (fDialog != nullptr)
        fDialog->SetEnabled(VString("b_OK"), false, fModel->GetXMLFieldsCount() > 0);
}

// Copies the whole model into the controls. It is not purely a display step: the encoding may be
// reset to one the format accepts, and an XSL mode is chosen if none is set. It may be repeated
// freely, as Refresh does after most actions.
void VIEDialogDelegate::_FieldsToDlog()
{
    if (fDialog == nullptr)
        return;
    V8ZDialog* d = fDialog;
    const int16_t mode = fModel->GetModeRec();
    d->SetBool(VString("rb_Create"), mode == 0, false);
    d->SetBool(VString("rb_Replace"), mode == 1, false);
    d->SetBool(VString("rb_Update"), mode == 2, false);
    _ShowChars();
    d->SetBool(VString("r_all"), fModel->GetAllRecordsMode(), false);
    d->SetBool(VString("r_select"), !fModel->GetAllRecordsMode(), false);
    _SetFileFormatPopUp();
    d->SetBool(VString("ck_Index"), fModel->GetNeedRebuildIndex(), false);
    const bool xml = fModel->GetFileFormat() == kIE_XML;
    if (fModel->GetUseTitle()) {
        d->SetBool(VString("ck_Title"), true, false);
        d->SetVisible(VString("v_Title"), false, true);
        d->SetEnabled(VString("v_Title"), false, true);
        d->SetString(VString("v_Title"), fModel->GetTitleString(), false);
        if (xml)
            d->SetEnabled(VString("ck_ColumnTitle"), false, true);
    } else {
        d->SetBool(VString("ck_Title"), false, false);
        d->SetEnabled(VString("v_Title"), false, false);
        d->SetVisible(VString("v_Title"), false, false);
        d->SetString(VString("v_Title"), VString(), false);
        if (xml)
            d->SetEnabled(VString("ck_ColumnTitle"), false, false);
    }
    d->SetBool(VString("ck_ColumnTitle"), fModel->GetUseColumnTitle(), false);
    d->SetBool(VString("ck_LineNumber"), fModel->GetAddLineNumber(), false);
    d->SetLong(VString("v_FirstLine"), fModel->GetFirstLine());
    _ResetCurrentEncoding();
    d->SetBool(VString("ck_ReplaceSP"), fModel->GetReplaceSP(), false);
    d->SetBool(VString("ck_Indented"), fModel->GetWithIndentation(), false);
    _SetDTDFields();
    // One of the two XSL modes has to be on; applying is the default.
    if (!fModel->GetXSLInsert() && !fModel->GetXSLApply())
        fModel->SetXSLApply(true);
    d->SetBool(VString("ck_BOM"), fModel->GetGenerateBOM(), false);
    d->SetVisible(VString("ck_BOM"), false, fModel->GetFileFormat() <= kIE_FixedText);
    d->SetBool(VString("ck_EncodePicture"), fModel->GetEncodePictureAsPNG(), false);
    d->SetBool(VString("ck_EncodeBinary"), fModel->GetEncodeBinaryWithHeader(), false);
    d->SetBool(VString("ck_Validation"), fModel->GetValidation(), false);
    _SetAlternateDTDFields();
    for (size_t i = 0; i < fTables->GetChildCount(); ++i)
        if (fTables->GetChildAt(i)->GetIdentifier() == fModel->GetTable())
            d->SetLong(VString("a_Table"), int32_t(i + 1));
    // Fields or form; a new table takes its columns from fields only.
    fModes->MakeEmpty();
    (void)fModes->NewChild(Localized(433, 1, "Fields"), 1, nullptr);
    if (fModel->CanUseForm())
        (void)fModes->NewChild(Localized(433, 2, "Form"), 2, nullptr);
    const bool create = fModel->GetCreateMode();
    // Creating a table wins over a form: the field controls are shown and the mode tabs are
    // disabled, since a table that does not exist yet has no forms.
    _ShowModeObjects(fModel->GetUseForm() && !create);
    d->SetEnabled(VString("t_Mode"), false, !create);
    if (create) {
        const V8ZDatabase* host = db_GetHostDatabase();
        // The box is ticked unless the host database is compiled; a missing host counts as not
        // compiled.
        d->SetBool(VString("ck_Create"), host == nullptr || !host->IsCompiled(), false);
        for (const char* name : {"b_DefaultFields", "PictDfltField", "a_Table"})
            d->SetVisible(VString(name), false, false);
        d->SetVisible(VString("v_TableName"), false, true);
        d->SetString(VString("v_TableName"), fModel->GetTableName(), false);
    } else {
        d->SetBool(VString("ck_Create"), false, false);
        d->SetVisible(VString("a_Table"), false, true);
        d->SetVisible(VString("PictDfltField"), false, true);
        d->SetVisible(VString("v_TableName"), false, false);
    }
    if (fModel->GetUseForm() && !create)
        _SetFormList();
    else
        _SetFieldList();
    // After the lists, the entries are shown and OK is set last, because the import delegate's
    // test looks at the field list just built.
    _SetEntryList();
    d->SetString(VString("v_FileName"), fModel->GetFilePath(), false);
    SetEnableOK();
}

void VIEDialogDelegate::Refresh()
{
    if (fDialog != nullptr)
        fDialog->AskOutsideCall();
    _FieldsToDlog();
    SetEnableOK();
}

// Moves the model to another format and repairs what depends on it: the field delimiter, the
// encoding, the platform and the entries, in this order. When the format stays the same, the
// entries are kept and only the tabs are brought up to date.
void VIEDialogDelegate::ChangeFormat(uint8_t inOldFormat, uint8_t inNewFormat)
{
    if (inOldFormat != inNewFormat) {
        // Taken before SetFileFormat and put back for an import, where the platform describes an
        // existing file and should not follow the format. _ResetCurrentPlatform still replaces it
        // if the new format does not accept it.
        const uint8_t platform = fModel->GetPlatform();
        fModel->SetFileFormat(inNewFormat);
        // Fixed-width text has no field delimiter, as the widths separate the columns; delimited
        // text starts with a tab.
        if (inNewFormat == kIE_FixedText)
            fModel->SetEndField(std::string());
        else if (inNewFormat == kIE_Text)
            fModel->SetEndField("\t");
        if (fModel->Importing())
            fModel->SetPlatform(platform);
        _ResetCurrentEncoding();
        _ResetCurrentPlatform();
        _RebuildDefaultFields();
        if (fDialog != nullptr)
            fDialog->SetVisible(VString("ck_BOM"), false, inNewFormat <= kIE_FixedText);
    }
    _UpdateRightSettingsTabs();
}

// ------------------------------------------------- the forms' field buttons

// The entries of the settings as the dialog form shows them beside the
// field list: the field's name, or the entry's own name.
void VIEDialogDelegate::_SetEntryList()
{
    fEntries->MakeEmpty();
    for (int32_t i = 1; i <= fModel->GetXMLFieldsCount(); ++i) {
        // An entry with a table and a field shows the field's present name, and one without them,
        // such as a column of a new table, shows its own. The item number is the entry's position
        // in the model.
        const int16_t table = fModel->GetNthTableNo(i), field = fModel->GetNthFieldNo(i);
        VString name;
        if (VDB8ZTableProxy* proxy = table > 0 && field > 0 ? GetCritHandle(table) : nullptr)
            VDB8ZTableProxy::GetFieldName(proxy, field, name);
        else
            fModel->GetNthName(i, name);
        (void)fEntries->NewChild(name, i, nullptr);
    }
    if (fDialog != nullptr)
        fDialog->SetReal(VString("l_Entries"), fEntries->GetTreeRef(), false);
}

namespace {

// The item of a list and its sublists with that identifier.
const VTree::Item* FindItem(const VTree* inList, int32_t inIdentifier)
{
    // Depth first, so the first match wins. A field reached through two links appears twice with
    // the same identifier, but both items carry the same table and field numbers, and the result
    // is the same entry. The null test covers items without children.
    for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i) {
        const VTree::Item* item = inList->GetChildAt(i);
        if (item->GetIdentifier() == inIdentifier)
            return item;
        if (const VTree::Item* found = FindItem(item->GetChildren(), inIdentifier))
            return found;
    }
    return nullptr;
}

}   // namespace

// What the dialog forms' field buttons do: "b_AddField" adds an entry for
// the field chosen in the field list (its identifier the number
// "l_Fields_selected"), "b_AddAll" makes one entry per field of the listed
// table, "b_DelField" removes the entry chosen in "l_Entries" (its position
// "l_Entries_selected"), "b_DelAll" removes every entry. The entries then
// go back to the model as a settings text would ("C_SET_SETTINGS").
void VIEDialogDelegate::_FieldButton(const std::string& inAction)
{
    // While a table is being created the list holds the model's own columns, without table and
    // field numbers, so there is nothing to add from it.
    if (fDialog == nullptr || (fModel->Importing() && fModel->GetCreateMode()))
        return;
    // The work is done on a copy of the settings, which goes back to the model in one step at the
    // end. A return before that leaves the model untouched.
    VRefPtr<VValueBag> bag(new VValueBag(), false);
    *bag = *fModel->GetBag();
    // Adds one entry from an item's custom data. Table items have no "field_id" and are passed
    // over, so choosing a table instead of a field adds nothing.
    auto addEntry = [&bag](const VTree::Item& inItem) {
        const VValueBag* data = inItem.GetCustomData();
        int32_t table = 0, field = 0, type = 0;
        if (data == nullptr || !data->GetLong(VValueBag::StKey("table_id"), table) ||
            !data->GetLong(VValueBag::StKey("field_id"), field) || !data->GetLong(VValueBag::StKey("field_type"), type))
            return;
        VRefPtr<VValueBag> entry(new VValueBag(), false);
        (void)entry->SetLong(VValueBag::StKey("table_no"), table);
        (void)entry->SetLong(VValueBag::StKey("field_no"), field);
        // The field's kind is first converted to the dialog's own kinds, since the table of codes
        // used here knows those.
        WriteBagCode(entry.Get(), "kind", IEBagMap::kDialogFieldKind, DO_ConvertType(type));
        (void)bag->AddElement(VValueBag::StKey("field"), entry.Get());
    };
    if (inAction == "b_AddField") {
        const VTree::Item* item = FindItem(fFields.Get(), fDialog->GetLong(VString("l_Fields_selected")));
        if (item == nullptr)
            return;
        addEntry(*item);
    } else if (inAction == "b_AddAll") {
        bag->RemoveElements(VValueBag::StKey("field"));
        // The first item is the table and its children are the fields. Related fields lie deeper
        // and are not taken.
        const VTree::Item* table = fFields->GetChildAt(0);
        for (size_t i = 0;
             table != nullptr && table->GetChildren() != nullptr && i < table->GetChildren()->GetChildCount(); ++i)
            addEntry(*table->GetChildren()->GetChildAt(i));
    } else if (inAction == "b_DelField") {
        const int32_t position = fDialog->GetLong(VString("l_Entries_selected"));
        const VBagArray* fields = bag->GetElements(VValueBag::StKey("field"));
        if (fields == nullptr || position < 1 || position > int32_t(fields->GetCount()))
            return;
        // The remaining entries are collected before all are removed and are then added again in
        // their old order. The references in the vector keep them alive in between.
        std::vector<VRefPtr<VValueBag>> kept;
        for (VIndex i = 1; i <= fields->GetCount(); ++i)
            if (i != position)
                kept.emplace_back(fields->GetNth(i));
        bag->RemoveElements(VValueBag::StKey("field"));
        for (const auto& entry : kept)
            (void)bag->AddElement(VValueBag::StKey("field"), entry.Get());
        // The chosen entry is gone, so the selection is cleared; a second click would otherwise
        // remove the entry that moved into its place.
        fDialog->SetLong(VString("l_Entries_selected"), 0);
    } else {
        bag->RemoveElements(VValueBag::StKey("field"));
    }
    fModel->FromBag(*bag);
}

// --------------------------------------------------------------- actions

void VIEDialogDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    fDialog = inDialog;
    const std::string action = inActionName.ToStdString();
    if (action.empty())
        return;
    bool refresh = true;
    if (action == "r_All" || action == "r_Select" || action == "r_all" || action == "r_select") {
        fModel->SetAllRecordsMode(action == "r_All" || action == "r_all");
    } else if (action == "v_TableName") {
        VString name;
        (void)inDialog->GetString(VString("v_TableName"), name);
        fModel->SetTableName(name);
    } else if (action == "ck_Title") {
        VString title;
        (void)inDialog->GetString(VString("v_Title"), title);
        // Switching the title off also clears its text; switching it on takes what the field
        // holds.
        fModel->SetTitleString(Flag("ck_Title") ? title : VString());
        fModel->SetUseTitle(Flag("ck_Title"));
    } else if (action == "v_Title") {
        VString title;
        (void)inDialog->GetString(VString("v_Title"), title);
        fModel->SetTitleString(title);
    } else if (action == "ck_ColumnTitle") {
        const bool on = Flag("ck_ColumnTitle");
        fModel->SetUseColumnTitle(on);
        if (fModel->Importing()) {
            fModel->SetFirstLine(std::max(1, fModel->GetFirstLine() + (on ? 1 : -1)));
            fModel->InitToDefaultImportFields(0);
        }
    } else if (action == "ck_LineNumber") {
        fModel->SetAddLineNumber(Flag("ck_LineNumber"));
    } else if (action == "b_OK" || action == "bOK") {
        // The fields are read once more on OK, so text still being typed is not lost.
        VString title, name;
        (void)inDialog->GetString(VString("v_Title"), title);
        (void)inDialog->GetString(VString("v_TableName"), name);
        fModel->SetTitleString(title);
        fModel->SetTableName(name);
    } else if (action == "rb_Create" || action == "rb_Replace" || action == "rb_Update") {
        // A radio button that is being switched off must not set the mode; the one switched on
        // does.
        if (Flag(action.c_str()))
            fModel->SetModeRec(action == "rb_Create" ? 0 : action == "rb_Replace" ? 1 : 2);
    } else if (action == "t_Page") {
        const int32_t n = inDialog->GetLong(VString("t_Page_selected"));
        IE_GotoPage(GetAdvancedPage(n));
    } else if (action == "b_Browse") {
        // An import replaces the model's settings by those found for the file, so the chosen table
        // is remembered here and set again afterwards.
        const int16_t table = fModel->GetTable();
        if (BrowseFile()) {
            fModel->SetTable(table);
            // Form mode keeps the form's entries, as a format change does.
            if (fModel->GetUseForm())
                InitFormPage();
            else
                _RebuildDefaultFields();
        }
        IE_GotoPage(1);
        _UpdateRightSettingsTabs();
    } else if (action == "b_Load") {
        (void)LoadSettings();
        _UpdateRightSettingsTabs();
    } else if (action == "b_Save") {
        (void)SaveSettings();
        refresh = false;
    } else if (action == "b_AddField" || action == "b_AddAll" || action == "b_DelField" || action == "b_DelAll") {
        _FieldButton(action);
    } else if (action == "b_DefaultFields") {
        _RebuildDefaultFields();
    } else if (action == "ck_BOM") {
        fModel->SetGenerateBOM(Flag("ck_BOM"));
    } else if (action == "ck_Index") {
        fModel->SetNeedRebuildIndex(Flag("ck_Index"));
    } else if (action == "ck_Create") {
        const bool on = Flag("ck_Create");
        // A new table has number 0 until it exists. Switching back takes the table that the pop-up
        // still has selected.
        const int16_t table = on ? int16_t(0) : _PopToTable(inDialog->GetLong(VString("a_Table")));
        fModel->SetTable(table);
        fModel->SetCreateMode(on);
        if (on)
            fModel->SetFormName(VString());   // a new table has no forms
        fModel->InitToDefaultImportFields(table);
    } else if (action == "ck_ReplaceSP") {
        fModel->SetReplaceSP(Flag("ck_ReplaceSP"));
    } else if (action == "ck_Indented") {
        fModel->SetWithIndentation(Flag("ck_Indented"));
    } else if (action == "r_NoDTD") {
        fModel->SetNoDTD(Flag("r_NoDTD"));
        if (fModel->GetNoDTD()) {
            fModel->SetGenerateDTD(false);
            fModel->SetReferExternalDTD(false);
        }
    } else if (action == "r_InsideDTD") {
        // The DTD flags exclude one another, so each choice sets or clears the others as well.
        // _SetDTDFields later derives the buttons from them.
        fModel->SetReferExternalDTD(false);
        fModel->SetInsideDTD(true);
        fModel->SetGenerateDTD(true);
        fModel->SetNoDTD(false);
    } else if (action == "r_OutsideDTD") {
        // The refer flag is set along with the generate flag here, because the document points to
        // the DTD written beside it.
        fModel->SetReferExternalDTD(true);
        fModel->SetInsideDTD(false);
        fModel->SetGenerateDTD(true);
        fModel->SetNoDTD(false);
    } else if (action == "r_ReferExternalDTD") {
        fModel->SetReferExternalDTD(Flag("r_ReferExternalDTD"));
        if (fModel->GetReferExternalDTD()) {
            fModel->SetGenerateDTD(false);
            fModel->SetNoDTD(false);
        }
        _SetDTDFields();
    } else if (action == "v_ReferExternalDTD") {
        refresh = false;
    } else if (action == "ck_Validation") {
        fModel->SetValidation(Flag("ck_Validation"));
        _SetAlternateDTDFields();
    } else if (action == "v_FirstLine") {
        const int32_t line = inDialog->GetLong(VString("v_FirstLine"));
        // Compared first, because rebuilding the defaults throws away the user's entries; leaving
        // the field without a change should not do that.
        if (line != fModel->GetFirstLine()) {
            fModel->SetFirstLine(line);
            _RebuildDefaultFields();
        }
    } else if (action == "a_Table") {
        // In form mode the form has to be bound again for the new table; in field mode the table
        // is set and its default entries are made. Element 0 gives table 0, and nothing happens.
        if (fModel->GetUseForm()) {
            InitFormPage();
        } else if (const int16_t table = _PopToTable(inDialog->GetLong(VString("a_Table")))) {
            fModel->SetTable(table);
            _RebuildDefaultFields();
        }
    } else if (action == "a_Format") {
        const uint8_t format = FormatOfElement(inDialog->GetLong(VString("a_Format")));
        IE_GotoPage(1);
        ChangeFormat(fModel->GetFileFormat(), format);
        if (fModel->GetUseForm())
            InitFormPage();
        else
            _RebuildDefaultFields();
    } else if (action == "t_Mode") {
        if (inDialog->GetLong(VString("t_Mode_selected")) == 2 && fModel->CanUseForm()) {
            // The controls are switched and the forms listed before the first form is selected,
            // because InitFormPage reads the selection from that list. A table without forms
            // leaves an empty name.
            _ShowModeObjects(true);
            _RebuildFormList();
            VString first;
            if (fForms->GetChildCount() > 0) {
                inDialog->SetLong(VString("l_Form_selected"), 1);
                first = fForms->GetChildAt(0)->GetText();
            }
            fModel->SetFormName(first);
            InitFormPage();
        } else {
            fModel->SetFormName(VString());
            _ShowModeObjects(false);
            _RebuildDefaultFields();
        }
    } else if (action == "l_Form") {
        InitFormPage();
        _UpdateRightSettingsTabs();
    } else if (action == "a_Platform") {
        const int32_t element = inDialog->GetLong(VString("a_Platform"));
        if (const VTree::Item* item = element > 0 ? fPlatforms->GetChildAt(size_t(element - 1)) : nullptr) {
            fModel->SetPlatform(uint8_t(item->GetIdentifier()));
            // The record delimiter follows the platform. It is passed in with its current value,
            // and Refresh then shows the result in the delimiter's controls.
            std::string record = fModel->GetEndRec();
            PlatformToLineEnding(fModel->GetPlatform(), record);
            fModel->SetEndRec(record);
        }
    } else if (action == "a_FormDel" || action == "a_FormPad") {
        // Both drop-downs write the same display code; values outside 1 to 3 are ignored, and
        // _ShowChars puts the model's code back into both.
        const int32_t display = inDialog->GetLong(VString(action.c_str()));
        if (display >= 1 && display <= 3)
            fModel->SetFormChar(uint8_t(display));
        _ShowChars();   // both drop-downs and the six value fields
    } else if (CharControlOf(action) != nullptr) {
        (void)_ApplyCharControl(action);
    } else if (action == "a_Encode") {
        _ApplyEncodingChoice();
    } else if (action == "ck_EncodePicture" || action == "ck_EncodeBinary") {
        // Both flags are read whichever box was clicked, so they match the dialog afterwards.
        fModel->SetEncodePictureAsPNG(Flag("ck_EncodePicture"));
        fModel->SetEncodeBinaryWithHeader(Flag("ck_EncodeBinary"));
    } else if (action == "b_BrowseExternalDTD") {
        VFilePath chosen;
        if (AskDTDFile(chosen)) {
            VString name;
            // For the external DTD the model stores the file name only, whereas the alternate DTD
            // below is stored with its whole path and only shown by name.
            chosen.GetName(name);
            fModel->SetExternalDTDString(name);
            inDialog->SetString(VString("v_ReferExternalDTD"), name, false);
        }
    } else if (action == "ck_ReferAlternalDTD") {
        fModel->SetReferAlternalDTD(Flag("ck_ReferAlternalDTD"));
        if (!fModel->GetReferAlternalDTD())
            fModel->SetAlternalDTDString(VString());
        _SetAlternateDTDFields();
    } else if (action == "b_BrowseAlternalDTD") {
        VFilePath chosen;
        if (AskDTDFile(chosen)) {
            VString name;
            chosen.GetName(name);
            fModel->SetAlternalDTDString(chosen.GetPath());
            inDialog->SetString(VString("v_ReferAlternalDTD"), name, false);
        }
    } else if (action == "v_ReferAlternalDTD") {
        refresh = false;
    } else if (action == "b_DefaultDel") {
        fModel->SetDefaultDelimit();
        // The default delimiters bring their own record ending, so the platform is derived from it
        // before the pop-up and the entries are renewed.
        fModel->SetPlatform(LineEndingToPlatform(fModel->GetEndRec()));
        _SelectCurrentPlatformInPopup();
        _RebuildDefaultFields();
    } else {
        refresh = false;
    }
    if (refresh)
        Refresh();
    else
        SetEnableOK();
}

// ------------------------------------------------------ settings documents

bool VIEDialogDelegate::LoadSettings()
{
    VGetFileDialog dialog;
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
        return false;
    // Binary, so the bytes arrive unchanged and CreateBagFromSettingsBuffer gets their true count.
    std::ifstream in(chosen.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    VRefPtr<VValueBag> bag = AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(data.data(), data.size()));
    if (!bag) {
        // A document that gives no settings leaves the model as it was.
        VErrorContext::Current().Clear();
        return false;
    }
    fModel->FromBag(*bag);
    return true;
}

// Writes the model as an XML document. The title and the table name are taken from the dialog
// first, so the document matches what the user sees. A failed write shows an alert; cancelling the
// file dialog returns false without one.
bool VIEDialogDelegate::SaveSettings()
{
    if (fDialog != nullptr) {
        VString title;
        (void)fDialog->GetString(VString("v_Title"), title);
        fModel->SetTitleString(title);
        // The document names the chosen table (a new table keeps the name
        // the user typed).
        const int32_t element = fDialog->GetLong(VString("a_Table"));
        // The element is checked against the list, and a new table is left out because it is not
        // in the pop-up.
        if (!fModel->GetCreateMode() && element > 0 && size_t(element) <= fTables->GetChildCount())
            fModel->SetTableName(fTables->GetChildAt(size_t(element - 1))->GetText());
    }
    VPutFileDialog dialog;
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
        return false;
    std::string xml;
    MakeBagXMLDocument(*fModel->GetBag(), VString(kDialogSettingsRoot), VString(), xml);
    // Written beside the target, then renamed over it: never half a document.
    const std::string target = chosen.GetPath().ToStdString();
    const std::string temporary = target + ".part";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush is part of the test, since a full disk may show only when the buffered bytes
        // are written out. The end of the block closes the stream before the rename, which Windows
        // would refuse for an open file.
        written = out && out.write(xml.data(), std::streamsize(xml.size())) && out.flush();
    }
    std::error_code ec;
    if (written)
        std::filesystem::rename(temporary, target, ec);
    if (!written || ec) {
        // Removes the partial file; the target has not been touched by then and keeps its former
        // contents.
        std::filesystem::remove(temporary, ec);
        VErrorContext::Current().Clear();
        IE::IE_Alert(11, 0, VString());
        return false;
    }
    return true;
}

// ------------------------------------------------------- private commands

void VIEDialogDelegate::C_GET_SETTINGS(runtime8zLink* ioLink)
{
    // Returns the model's settings as XML text, under the same root name that SaveSettings uses.
    // With no dialog open the text is empty.
    VString text;
    if (sDelegate != nullptr) {
        std::string xml;
        sDelegate->fModel->GetBag()->DumpXML(xml, VString(kDialogSettingsRoot), true);
        text = VString(std::string_view(xml));
    }
    returnString(ioLink, text);
}

void VIEDialogDelegate::C_SET_SETTINGS(runtime8zLink* ioLink)
{
    VString text;
    // Without a text parameter the command ends before a result is set.
    if (!GetStringParam(ioLink, 1, text))
        return;
    returnLong(ioLink, 0);
    if (sDelegate == nullptr)
        return;
    // The pointer and size passed below refer to this string, so it must live until the bag has
    // been made.
    const std::string utf8 = text.ToStdString();
    VRefPtr<VValueBag> bag = AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(utf8.data(), utf8.size()));
    if (!bag) {
        VErrorContext::Current().Clear();   // the model stays as it was
        return;
    }
    // The model comes first; the dialog is then notified, and the field list and the OK button are
    // made from the new settings.
    sDelegate->fModel->FromBag(*bag);
    if (sDialog != nullptr)
        sDialog->AskOutsideCall();
    sDelegate->_SetFieldList();
    sDelegate->SetEnableOK();
}

// Builds the preview and, if a pointer to an array is given, copies it there. The result is 0 at
// first and becomes 2 only after the preview was built and the copying, if any, succeeded.
void VIEDialogDelegate::C_BUILD_PREVIEW(runtime8zLink* ioLink)
{
    returnLong(ioLink, 0);
    if (sDelegate == nullptr)
        return;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, 1));
    const bool changed = sDelegate->BuildPreview();
    if (target) {
        // The grid goes to the caller's array: a row per column, an element
        // per record.
        VDataSource_array array(target.Get());
        // The array is made two-dimensional and emptied before it is filled, so nothing of an
        // earlier preview remains. Each step runs only while no error has occurred, and the first
        // error is what gets reported.
        EDataSourceError err = array.Redefine2D(CV_StrUnicodeArray, 0);
        const VIEDialogSettings::Preview& preview = sDelegate->fPreview;
        // The first column gives the number of records. Three columns with ten records make three
        // rows of ten elements.
        const int32_t records = preview.empty() ? 0 : int32_t(preview[0].size());
        if (err == kDS_OK && array.GetCount() > 0)
            err = array.DeleteElements(1, array.GetCount());
        if (err == kDS_OK && !preview.empty())
            err = array.InsertElements(1, int32_t(preview.size()));
        if (err == kDS_OK)
            err = array.Resize2D(records, true);
        for (size_t c = 0; err == kDS_OK && c < preview.size(); ++c)
            for (size_t r = 0; err == kDS_OK && r < preview[c].size(); ++r)
                err = array.SetVValue(int32_t(c + 1), preview[c][r], 0, int32_t(r + 1));
        if (err == kDS_OK)
            err = array.Flush();
        if (!ReportDataSourceError(ioLink->fBlock, err, CV_Array2D))
            return;
    }
    if (changed)
        returnLong(ioLink, 2);
}

// Fills fPreview, column by column, from the file for an import or from the records for an export,
// which also reports its number of records to the form. After a success the controls are drawn
// again from the model.
bool VIEDialogDelegate::BuildPreview()
{
    bool built = false;
    if (fModel->Importing()) {
        built = fModel->BuildImportPreview(fPreview);
    } else {
        int32_t count = 0;
        built = fModel->BuildExportPreview(fPreview, count);
        if (fDialog != nullptr)
            fDialog->SetLong(VString("v_SelRec"), count);
    }
    if (built)
        _FieldsToDlog();
    return built;
}

// ----------------------------------------------------------------- import

VIEImportDelegate::VIEImportDelegate(VIEDialogSettings* inModel) : VIEDialogDelegate(inModel, "NEW_IMPORT") {}

bool VIEImportDelegate::Show(VIEDialogSettings* inModel)
{
    // The delegate lives on the stack, which suffices because the base method returns only when
    // the dialog is closed. The call is qualified because this Show hides the one of the base
    // class.
    VIEImportDelegate delegate(inModel);
    return delegate.VIEDialogDelegate::Show();
}

void VIEImportDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    VIEDialogDelegate::DoDialogLoaded(inDialog);
    // An import offers three formats, so element and format code differ: XML is element 3.
    // FormatOfElement and _SetFileFormatPopUp translate between the two and must follow any change
    // to this list.
    fFormats->MakeEmpty();
    (void)fFormats->NewChild(Localized(435, 1, "Text"), kIE_Text, nullptr);
    (void)fFormats->NewChild(Localized(435, 2, "Fixed-width text"), kIE_FixedText, nullptr);
    (void)fFormats->NewChild(VString("XML"), kIE_XML, nullptr);
}

uint8_t VIEImportDelegate::FormatOfElement(int32_t inElement) const
{
    return inElement == 2 ? kIE_FixedText : inElement == 3 ? kIE_XML : kIE_Text;
}

bool VIEImportDelegate::DoDialogCanValidate(V8ZDialog* inDialog)
{
    // Only a new table needs a check. Its name is read from the field once more and stored in the
    // model even if it is then refused, so the dialog keeps showing what was typed.
    if (!fModel->GetCreateMode())
        return true;
    VString name;
    (void)inDialog->GetString(VString("v_TableName"), name);
    fModel->SetTableName(name);
    return IsGoodTableName(name, true, nullptr);
}

bool VIEImportDelegate::BrowseFile()
{
    // Works on settings of its own and passes them to the model only at the end, so cancelling or
    // choosing an unreadable file changes nothing.
    IE_Settings settings(fModel->GetTable(), true);
    VGetFileDialog dialog;
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
        return false;
    settings.SetFilePath(chosen.GetPath());
    // The default delimiters are set before the engine is made, because it starts from these
    // settings when it examines the file.
    settings.SetDefaultDelimit(fModel->GetLanguageContext());
    IE* engine = settings.NewIEForFile(fModel->GetLanguageContext());
    if (engine == nullptr) {
        IE::IE_Alert(6, 0, chosen.GetPath());
        return false;
    }
    // For the text formats, what the engine found in the file replaces the assumed encoding and
    // record delimiter. The encoding is written only if it differs from the setting and has a
    // name.
    if (settings.GetFormat() <= kIE_FixedText) {
        const CharSet found = engine->GetActualCharSet();
        if (found != engine->GetSettingsCharSet())
            if (const char* name = VTextConverters::GetNameFromCharSet(found))
                settings.SetEncoding(VString(name));
        settings.SetRecordDelimiter(engine->GetActualEndRec());
    }
    VRefPtr<VValueBag> bag(new VValueBag(), false);
    settings.SaveSettingsToBag(bag.Get());
    fModel->FromBag(*bag);
    return true;
}

void VIEImportDelegate::SetEnableOK()
{
    // Counts the items shown in the field list, which in create mode are the new columns and
    // otherwise the listed tables.
    if (fDialog != nullptr)
        fDialog->SetEnabled(VString("b_OK"), false, fFields->GetChildCount() > 0);
}

void VIEImportDelegate::_FieldsToDlog()
{
    if (fDialog != nullptr && fModel->GetCreateMode())
        fDialog->SetString(VString("v_TableName"), fModel->GetTableName(), false);
    // The base method does the main work; "ck_ColumnTitle" is set after it and is offered only
    // when a table is created, where the titles can name the columns.
    VIEDialogDelegate::_FieldsToDlog();
    if (fDialog != nullptr)
        fDialog->SetVisible(VString("ck_ColumnTitle"), false, fModel->GetCreateMode());
}

void VIEImportDelegate::_SetFileFormatPopUp()
{
    if (fDialog == nullptr)
        return;
    const uint8_t format = fModel->GetFileFormat();
    // The pop-up knows three formats. The model may hold another one, for instance from a loaded
    // document; its name is then shown as plain text in "v_Format" in place of the pop-up.
    const bool popup = format == kIE_Text || format == kIE_FixedText || format == kIE_XML;
    fDialog->SetVisible(VString("a_Format"), false, popup);
    fDialog->SetVisible(VString("v_Format"), false, !popup);
    if (popup)
        fDialog->SetLong(VString("a_Format"), format == kIE_XML ? 3 : format + 1);
    else
        fDialog->SetString(VString("v_Format"), Localized(435, format + 1, ""), false);
    for (const char* name : {"a_Platform", "destination.comment", "destination.label"})
        fDialog->SetVisible(VString(name), false, format != kIE_DBF && format != kIE_8Z && format != kIE_XML);
}

// ----------------------------------------------------------------- export

VIEExportDelegate::VIEExportDelegate(VIEDialogSettings* inModel) : VIEDialogDelegate(inModel, "NEW_EXPORT") {}

bool VIEExportDelegate::Show(VIEDialogSettings* inModel)
{
    VIEExportDelegate delegate(inModel);
    return delegate.VIEDialogDelegate::Show();
}

void VIEExportDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    VIEDialogDelegate::DoDialogLoaded(inDialog);
    fFormats->MakeEmpty();
    // The order is that of the format codes 0 to 6, so element n is format n - 1 and no
    // translation table is needed, unlike for the import.
    static const char* const kNames[] = {"Text", "Fixed-width text", "DIF", "SYLK", "dBASE", "Binary records", "XML"};
    for (int i = 0; i < 7; ++i)
        (void)fFormats->NewChild(Localized(435, i + 1, kNames[i]), i, nullptr);
}

void VIEExportDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    VIEDialogDelegate::DoDialogWillShow(inDialog);
    _UpdateRightSettingsTabs();
    _FieldsToDlog();
}

uint8_t VIEExportDelegate::FormatOfElement(int32_t inElement) const
{
    // The counterpart of the list above; an element outside 1 to 7 gives delimited text.
    return inElement >= 1 && inElement <= 7 ? uint8_t(inElement - 1) : uint8_t(kIE_Text);
}

bool VIEExportDelegate::BrowseFile()
{
    VPutFileDialog dialog;
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
        return false;
    // An export only needs the path of the file to write, so the other settings stay as they are.
    fModel->SetFilePath(chosen.GetPath());
    if (fDialog != nullptr)
        fDialog->SetString(VString("v_FileName"), chosen.GetPath(), false);
    return true;
}

}   // namespace ovak::ie
