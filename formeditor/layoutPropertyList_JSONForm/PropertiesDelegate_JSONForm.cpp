// The property list window of project forms: loading its commands and
// themes, the domain tabs, the object pop-up, which rows show and what
// they hold, row selection, closing.
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate_JSONForm.h"

#include <algorithm>
#include <cstdio>

#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "values/calling/VDialogPresenter.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Keeps the property list window in step with a project form's document and its selection.
// UpdateFromLayout is the centre: it rebuilds the object pop-up, settles which commands apply,
// lists them as rows, reads their values from the editor and fills the dialog's arrays, in that
// order because each step uses the one before. Events of the grid and the pop-up go to the editor
// and then come back through the same refresh. The commands and themes belong to one window, while
// the domain tabs and the display options are shared by all.
const VString kPL_Grid("propList"), kPL_Drop("dropObject"), kPL_DropRef("dropObjRef"), kPL_Tabs("onglet_domaine"),
    kPL_DomainName("PL_domaine_name"), kPL_ChkThemes("chkThemes"), kPL_Display("pl_option_affichage"),
    kPL_Sort("pl_option_tri"), kPL_Themes("array_theme"), kPL_Properties("array_property"), kPL_Values("array_value"),
    kPL_Disabled("disabled_value"), kPL_LineColor("array_linecolor"), kPL_FontStyle("array_fontstyle"),
    kPL_TextColor("array_textcolor");

// Each range includes both its ends. _UpdateStatus relies on them: the form's properties are asked
// of the editor, those from kPL_FirstObjectProp up of each selected object, and the lock range
// lies inside the latter and gets its own test.
constexpr int32_t kPL_FirstFormProp = 60, kPL_LastFormProp = 168, kPL_FirstEvent = 355, kPL_LastEvent = 415,
                  kPL_FirstLock = 470, kPL_LastLock = 483, kPL_FirstObjectProp = 170, kPL_DataSource = 241,
                  kPL_Kind = 200, kPL_Name = 201, kPL_GroupName = 206;

// The domains (tabs) of the definition, shared by every window.
struct PL_Domain {
    // Holds the localized name, or the resource key when no translation is found.
    VString fName;
    VString fIconPath;
    // The filter says which themes belong to the tab and how their properties are shown. It is
    // owned here, so a domain can be moved into the list but not copied.
    std::unique_ptr<VLayoutPropertyThemeFilter> fFilter;
};
// The list is made at the first call, so it does not depend on the order in which static objects
// are built.
std::vector<PL_Domain>& PL_Domains()
{
    static std::vector<PL_Domain> sDomains;
    return sDomains;
}
// Kept apart from the list's size, so a description without domains is not read again for each
// window.
bool sDomainsBuilt = false;

// Set once a window has really shown and cleared by that window's destructor; it owns nothing.
PropertiesDelegate_JSONForm* sOpenList = nullptr;

bool PL_InRange(int32_t inID, int32_t inFirst, int32_t inLast) { return inID >= inFirst && inID <= inLast; }

// Makes the text by which the pop-up refers to an object. It serves as a key in fPopupObjects and
// is compared as text, so it must be written the same way wherever it is made.
VString PL_Hex(const void* inPointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(inPointer)));
    return VString(text);
}

bool PL_IsSeparator(const VString& inText) { return inText.GetLength() == 1 && inText[0] == '-'; }

// Names with their references, sorted by name when asked.
void PL_SortPairs(std::vector<std::pair<VString, VString>>& ioPairs)
{
    // Stable, so entries with equal names keep the order in which they were collected. The
    // comparison is true just for a smaller name, which the sort needs to treat equal ones
    // correctly.
    std::stable_sort(ioPairs.begin(), ioPairs.end(), [](const auto& inA, const auto& inB) {
        return inA.first.CompareToString(inB.first, false) == CR_SMALLER;
    });
}

}   // namespace

// These options are static and so outlast a window: the next one opens with the same choices, and
// the pop-up reads them each time it is rebuilt.
bool PropertiesDelegate_JSONForm::sShowDataSource = false;
bool PropertiesDelegate_JSONForm::sSortObjects = false;
bool PropertiesDelegate_JSONForm::sUseThemes = false;

// Once this has run, the form editor manager makes its property lists through Make.
void PropertiesDelegate_JSONForm::Install() { VFormEditorMgr_JSON::SetPropertyListMaker(&Make); }

IFormPropertyList* PropertiesDelegate_JSONForm::Make()
{
    // A headless run shows no palette: nothing to make, nor to log as an
    // intercepted dialog each time a form window comes to the front.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // Null means that there is no list, so the manager's maker may yield nothing.
    if (gDatabase_dial8z == nullptr || presenter == nullptr || presenter->IsHeadless())
        return nullptr;
    auto* list = new PropertiesDelegate_JSONForm();
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("New_Property_List"), list, nullptr);
    if (dialog == nullptr) {
        delete list;
        return nullptr;
    }
    // The pointer takes a reference of its own, then the one from Create is given back; the list
    // holds the dialog from here.
    list->fDialog = VRefPtr<V8ZDialog>(dialog);
    dialog->Release();
    if (!dialog->Show(V8ZDialog::kWindow_Palette, 0) || dialog->IsDone()) {
        // Nobody sees it (a headless run logs it): it is not kept. Closing
        // it deletes the list.
        VRefPtr<V8ZDialog> keep(dialog);
        dialog->Close(false);
        return nullptr;
    }
    // Noted only after the window has shown, so a list that failed to show is not recorded as the
    // open one.
    sOpenList = list;
    return list;
}

void PropertiesDelegate_JSONForm::DeInit()
{
    // The list and its flag are reset together; with the flag left on, the next window would find
    // no tabs and would not read them again.
    PL_Domains().clear();
    sDomainsBuilt = false;
}

PropertiesDelegate_JSONForm::~PropertiesDelegate_JSONForm()
{
    // Another list may have become the open one since, so the pointer is cleared only if it is
    // this one.
    if (sOpenList == this)
        sOpenList = nullptr;
    // The panels are shared by the application and may still point here. DoDialogWillClose does
    // the same, but a list can also be deleted without it, as when Make gets no dialog.
    if (VColorPanel::Get()->GetDelegate() == this)
        VColorPanel::Get()->SetDelegate(nullptr);
    if (VFontPanel::Get()->GetDelegate() == this)
        VFontPanel::Get()->SetDelegate(nullptr);
    // The themes were handed over by InitFromJSON through fThemes and are deleted here. fRowThemes
    // and fCurrentTheme merely point to them.
    for (VLayoutPropertyTheme* theme : fThemes)
        delete theme;
}

// Looked up at each use and not stored, so it follows fDocument. Null when there is no document or
// when its questions are answered by something other than this kind of editor, so callers test it.
LayoutEditor_JSONForm* PropertiesDelegate_JSONForm::_Editor() const
{
    return fDocument != nullptr ? dynamic_cast<LayoutEditor_JSONForm*>(fDocument->GetQuestions()) : nullptr;
}

// Without a document this is false, so it does not replace the test for an editor.
bool PropertiesDelegate_JSONForm::_IsLocked() const { return fDocument != nullptr && fDocument->IsLocked(); }

VJSONLayoutCommand* PropertiesDelegate_JSONForm::FindCommand(int32_t inProperty) const
{
    return fManager ? fManager->FindJSONCommand(inProperty) : nullptr;
}

// Rows count from 1, as the grid's do: row 1 is fRows[0]. Row 0, which the grid gives for no row,
// and rows past the end give null.
VJSONLayoutCommand* PropertiesDelegate_JSONForm::GetRowCommand(int32_t inRow) const
{
    return inRow >= 1 && size_t(inRow) <= fRows.size() ? fRows[size_t(inRow - 1)] : nullptr;
}

VLayoutPropertyTheme* PropertiesDelegate_JSONForm::GetRowTheme(int32_t inRow) const
{
    // fRowThemes has one entry for each entry of fRows, so a row that has a command also has a
    // theme.
    return inRow >= 1 && size_t(inRow) <= fRowThemes.size() ? fRowThemes[size_t(inRow - 1)] : nullptr;
}

// Gives the row from 1, or 0 when the property is not listed. That 0 can be handed to the grid as
// no row.
int32_t PropertiesDelegate_JSONForm::FindRow(int32_t inProperty) const
{
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRows[i]->GetCommand() == inProperty)
            return int32_t(i + 1);
    return 0;
}

int32_t PropertiesDelegate_JSONForm::_GridInt(const char* inKey) const
{
    VJSONValue value;
    // A missing dialog, a missing attribute and one that is not a number all give 0, which the row
    // lookups refuse.
    if (!fDialog || !fDialog->GetObjectAttribute(kPL_Grid, false, VString(inKey), value) || !value.IsNumber())
        return 0;
    return int32_t(value.GetNumber());
}

// ---- Loading and showing

void PropertiesDelegate_JSONForm::_InitCommandMgr(V8ZDialog*)
{
    VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
    // An empty description stands in when there is no manager. It has to live to the end of the
    // method because description may point to it.
    const VJSONValue none;
    const VJSONValue* description = editors != nullptr ? &editors->GetPropertyListDescription() : &none;
    fManager = std::make_unique<VJSONLayoutCommandMgr>();
    fManager->SetLogError(false);
    VPropListErrorLogger log;
    // The control definitions are read first, then the commands and themes; the two are joined
    // only when both were obtained.
    std::unique_ptr<PropListControlMap> controls = PropList_InitControlsDefinition(description, nullptr, log);
    // The themes' icons are pictures of the application's resources.
    const bool read = fManager->InitFromJSON(description, &fThemes, gDatabase_dial8z);
    if (controls != nullptr && read)
        PropList_AttachControl(*fManager, *controls, GetApplicationLocalizationManager(), log);
}

void PropertiesDelegate_JSONForm::_BuildPropertiesTab(V8ZDialog* inDialog)
{
    if (!sDomainsBuilt) {
        // Set before the reading, so the description is gone through once whatever it yields,
        // until DeInit.
        sDomainsBuilt = true;
        VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
        const VJSONValue none;
        VJSONArray* domains = PropList_GetJSONArray(editors != nullptr ? &editors->GetPropertyListDescription() : &none,
                                                    VString("domains"));
        for (size_t i = 0; domains != nullptr && i < domains->GetCount(); ++i) {
            const VJSONObject* domain = domains->GetAt(i).GetObject();
            // Items that are not objects are skipped without leaving a gap, so tab n is element n
            // - 1 of the list.
            if (domain == nullptr)
                continue;
            PL_Domain entry;
            VString key;
            (void)domain->GetPropertyAsString(VString("resName"), key);
            // Without a translation the key itself becomes the tab's name, so the tab still has a
            // text.
            if (!PropList_LocalizeKey(key, entry.fName))
                entry.fName = key;
            (void)domain->GetPropertyAsString(VString("iconPath"), entry.fIconPath);
            double mode = 0;
            (void)domain->GetPropertyAsNumber(VString("disablingMode"), mode);
            entry.fFilter = std::make_unique<VLayoutPropertyThemeFilter>(entry.fName, int32_t(mode));
            const VJSONArray* themes = domain->GetProperty(VString("themIDs")).GetArray();
            // Theme numbers that are not numeric are passed over; the filter simply does not
            // include them.
            for (size_t t = 0; themes != nullptr && t < themes->GetCount(); ++t)
                if (themes->GetAt(t).IsNumber())
                    entry.fFilter->AppendTheme(int32_t(themes->GetAt(t).GetNumber()));
            PL_Domains().push_back(std::move(entry));
        }
    }
    std::vector<VString> names;
    for (const PL_Domain& domain : PL_Domains())
        names.push_back(domain.fName);
    inDialog->SetTextArray(kPL_Tabs, names);
    // Selects the first tab, or none when there are no domains. fDomain is 1 in both cases, which
    // is why its users compare it with the list's size before they index.
    inDialog->SetArraySelection(kPL_Tabs, names.empty() ? 0 : 1);
    fDomain = 1;
}

void PropertiesDelegate_JSONForm::DoDialogLoaded(V8ZDialog* inDialog)
{
    // The commands have to exist before their values can be built and before the themes can be
    // listed below.
    _InitCommandMgr(inDialog);
    BuildCommandValues();
    inDialog->SetTextArray(kPL_Drop, {});
    inDialog->SetTextArray(kPL_DropRef, {});
    inDialog->SetLong(kPL_ChkThemes, 0);
    _BuildPropertiesTab(inDialog);
    // Every row of every theme, until a document says which show.
    std::vector<VString> themes, properties;
    for (VLayoutPropertyTheme* theme : fThemes)
        for (int32_t i = 0; i < theme->GetCommandCount(); ++i) {
            VString name;
            theme->GetNthCommand(i)->GetName(name);
            themes.push_back(theme->GetName());
            properties.push_back(name);
        }
    inDialog->SetTextArray(kPL_Themes, themes);
    inDialog->SetTextArray(kPL_Properties, properties);
    // These arrays get as many elements as there are rows, so each row has a colour, a style and a
    // state from the start.
    const std::vector<double> none(themes.size(), double(kColorNone)), zero(themes.size(), 0.0);
    inDialog->SetNumberArray(kPL_LineColor, none);
    inDialog->SetNumberArray(kPL_TextColor, none);
    inDialog->SetNumberArray(kPL_FontStyle, zero);
    inDialog->SetNumberArray(kPL_Disabled, zero);
}

void PropertiesDelegate_JSONForm::DoDialogWillShow(V8ZDialog* inDialog)
{
    fCurrentProperty = -1;
    _LoadColorMenus();
    inDialog->SetLong(kPL_ChkThemes, 0);
    // The two menus count from 1: the first entry stands for false, the second for true.
    inDialog->SetLong(kPL_Display, sShowDataSource ? 2 : 1);
    inDialog->SetLong(kPL_Sort, sSortObjects ? 2 : 1);
    // The grid: row colours of the values, styles and colours of the
    // themes' titles, its lines.
    inDialog->SetObjectAttribute(kPL_Grid, false, VString("rowBackgroundColors"), VJSONValue(kPL_LineColor));
    inDialog->SetObjectAttribute(kPL_Grid, false, VString("rowExtraProperties"), VJSONValue(kPL_Disabled));
    inDialog->SetObjectAttribute(kPL_Grid, false, VString("gridColor"), VJSONValue(double(0xDFDFDF)));
    inDialog->SetObjectAttribute(kPL_Grid, false, VString("horizontalLineStroke"), VJSONValue::Bool(true));
    inDialog->SetObjectAttribute(VString("themes"), false, VString("rowFontStyles"), VJSONValue(kPL_FontStyle));
    inDialog->SetObjectAttribute(VString("themes"), false, VString("rowTextColors"), VJSONValue(kPL_TextColor));
    inDialog->SetObjectAttribute(VString("themes"), false, VString("fontStyle"), VJSONValue(1.0));
    // Called by hand once, so that the column has its share of the width before the window is ever
    // resized.
    DoDialogResized(inDialog);
    VString name;
    // The name stays empty when the current domain is outside the list.
    if (fDomain >= 1 && size_t(fDomain) <= PL_Domains().size())
        name = PL_Domains()[size_t(fDomain - 1)].fName;
    inDialog->SetString(kPL_DomainName, name, false);
    // The panels' colours go to the current colour row.
    VColorPanel::Get()->SetDelegate(this);
    VFontPanel::Get()->SetDelegate(this);
    // Set last: UpdateFromLayout does nothing until then, so no refresh meets a half prepared
    // window.
    fShown = true;
}

void PropertiesDelegate_JSONForm::DoDialogResized(V8ZDialog* inDialog)
{
    // The themes' column takes 40 % of the grid.
    VJSONValue width;
    // The width is cut to a whole number: a grid of 251 gives 100.4 and so 100. A width that is
    // not a number leaves the column alone.
    if (inDialog->GetObjectAttribute(kPL_Grid, false, VString("width"), width) && width.IsNumber())
        inDialog->SetObjectAttribute(VString("themes"), false, VString("width"),
                                     VJSONValue(double(int32_t(width.GetNumber() * 0.4))));
}

// Run at loading and again at each rebuild, so that the choices offered by the commands follow the
// manager's globals.
void PropertiesDelegate_JSONForm::BuildCommandValues()
{
    VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
    if (fManager && editors != nullptr)
        fManager->BuildCommandValue(editors->GetGlobals());
}

void PropertiesDelegate_JSONForm::BringToFront()
{
    if (fDialog)
        (void)fDialog->Show();
}

void PropertiesDelegate_JSONForm::Redraw()
{
    if (fDialog)
        fDialog->AskSynchronize();
}

void PropertiesDelegate_JSONForm::CloseWindow()
{
    if (!fDialog)
        return;
    // Closing deletes this list: nothing of it is read afterwards.
    VRefPtr<V8ZDialog> dialog = fDialog;
    dialog->Close(false);
}

// ---- Closing

void PropertiesDelegate_JSONForm::DoDialogWillClose(V8ZDialog* inDialog)
{
    // The editor is told that no property is current while fDocument can still lead to it.
    if (LayoutEditor_JSONForm* editor = _Editor())
        editor->ProplistCurrentPropChanged(-1);
    if (VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get())
        editors->PropertyListClosed(this);
    const VFormEditorMenuServices& menus = formeditor_GetMenuServices();
    // The menu service is optional, so its function is tested before the menu item is unchecked.
    if (menus.fSetChecked != nullptr)
        menus.fSetChecked(FourCC("foPL"), false);
    // The cells hold the control objects of the commands, so the array is emptied while those
    // commands still exist.
    inDialog->SetValue(kPL_Values, VJSONValue(JSON_null));
    if (VColorPanel::Get()->GetDelegate() == this)
        VColorPanel::Get()->SetDelegate(nullptr);
    if (VFontPanel::Get()->GetDelegate() == this)
        VFontPanel::Get()->SetDelegate(nullptr);
    fShown = false;
}

void PropertiesDelegate_JSONForm::DoUserCloseWindow(V8ZDialog* inDialog)
{
    // Closing by the user also turns off the manager's wish to show the list. CloseWindow leaves
    // that setting as it is.
    if (VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get())
        editors->SetShowPropertyList(false);
    inDialog->Close(false);
}

void PropertiesDelegate_JSONForm::DoDialogClosed(V8ZDialog* inDialog)
{
    // Detaching comes first, so that the dialog does not call the deleted list or reach the other
    // delete in DoDialogDestroyed.
    inDialog->DetachDelegate();
    // The dialog outlives this list while it closes (it holds itself).
    fDialog = VRefPtr<V8ZDialog>();
    delete this;
}

void PropertiesDelegate_JSONForm::DoDialogDestroyed(V8ZDialog*) { delete this; }

// ---- Refresh

void PropertiesDelegate_JSONForm::UpdateFromLayout(VJSONLayoutDocument* inDocument, bool inRebuild, bool inSelection)
{
    if (!fShown || !fDialog || VFormEditorMgr_JSON::Get() == nullptr)
        return;
    // Compared before fDocument is replaced below, as the answer is needed by several later steps.
    const bool changedDocument = inDocument != fDocument;
    // A cell being edited for another form is left.
    if (changedDocument)
        fDialog->SetObjectAttribute(VString("propList"), false, VString("editing"), VJSONValue(0.0));
    fDocument = inDocument;
    // The palettes are the database's and the application's.
    V8ZDatabase* database = fDocument != nullptr ? fDocument->GetDatabase() : nullptr;
    // Loading the colour menus again is kept for a change of database; two forms of the same one
    // share them.
    if (fDocument != nullptr && database != fPaletteDatabase) {
        fPaletteDatabase = database;
        _LoadColorMenus();
    }
    bool reread = false;
    if (fDocument != nullptr) {
        // Another form's objects are read anew whatever the caller asked.
        if (inRebuild || changedDocument) {
            // The access groups and the shared lists as the project has them
            // now.
            BuildCommandValues();
            // Rebuilding comes before _SelectPopupEntry, which looks for the selection in the new
            // entries.
            _RebuildObjectPopup();
            if (VJSONLayoutCommand* sizing = FindCommand(150))
                sizing->SynchronizeChoiceList();
        }
        if (inRebuild || inSelection || changedDocument) {
            _SelectPopupEntry();
            reread = true;
        }
        // The tables of the project, read again for another database or
        // after they changed.
        if (VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get())
            (void)editors->GetGlobals().Synchronize_TablesAndSubforms(database);
    } else {
        // The names, references and object pointers go together, so no entry can lead to an object
        // of the former document.
        fPopupNames.clear();
        fPopupRefs.clear();
        fPopupObjects.clear();
        fDialog->SetTextArray(kPL_Drop, {});
        fDialog->SetTextArray(kPL_DropRef, {});
        reread = true;
    }
    if (reread) {
        // The statuses come first because _FillVisiblePropsArray lists only commands that can be
        // handled.
        _UpdateStatus();
        _FillVisiblePropsArray();
    }
    // Values are read after the rows are chosen, since only the listed commands are asked for, and
    // before the cells are filled with them.
    _UpdateCommandValues();
    if (reread) {
        _FillJSONObjectArray();
        // Filling the rows may have dropped the current property, so the editor is told what is
        // current now, which can be -1.
        if (LayoutEditor_JSONForm* editor = _Editor())
            editor->ProplistCurrentPropChanged(fCurrentProperty);
    } else {
        // Values only: the rows stay, their cells show the new values.
        VJSONArray* values = fDialog->GetArrayForWriting(kPL_Values);
        // The loop stops at the shorter of the rows and the cells, so a cell array of another
        // length is not overrun.
        for (size_t i = 0; values != nullptr && i < fRows.size() && i < values->GetCount(); ++i)
            if (VJSONObject* control = fRows[i]->GetJSONObject())
                (void)values->SetAt(i, VJSONValue(control));
    }
    // A new stamp marks the outline as out of date before it is scheduled.
    ++fStamp;
    _ScheduleOutline();
    fDialog->AskSynchronize();
}

void PropertiesDelegate_JSONForm::DocumentGone(const VJSONLayoutDocument* inDocument)
{
    // Another document's end is no concern of this window, and a null one is ignored.
    if (inDocument == nullptr || inDocument != fDocument)
        return;
    // A window that shows goes through the usual refresh and is emptied; one that does not would
    // return from it at once, so its pointers are dropped by hand.
    if (fShown) {
        UpdateFromLayout(nullptr, true, true);
    } else {
        fDocument = nullptr;
        fRows.clear();
        fRowThemes.clear();
    }
    // The map's pointers lead to objects of the document and must not outlast it.
    fPopupObjects.clear();
}

// The order is the form, the objects with a data source, the objects listed by name, then the
// named selections, with separators between. Names and references run in parallel: "0" marks the
// form or a separator, "0x01" a named selection, "0x02" the separator before those, and any other
// text is an object's key.
void PropertiesDelegate_JSONForm::_RebuildObjectPopup()
{
    fPopupNames.clear();
    fPopupRefs.clear();
    fPopupObjects.clear();
    VString form;
    gs(form, 36, 3);
    VString file;
    fDocument->GetDocumentPath().GetFileName(file);
    form += file;
    fPopupNames.push_back(form);
    fPopupRefs.push_back(VString("0"));
    std::vector<std::pair<VString, VString>> sources, names;
    // Runs from 0 up to and including the page count, so page 0 is listed as well as the numbered
    // pages.
    for (int page = 0; page <= fDocument->GetPageCount(); ++page) {
        VJsonLayoutObjectIterator it(fDocument->GetFirstOfPage(page), false, true, false);
        for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance()) {
            auto* object = dynamic_cast<VJsonLayoutObject*>(o);
            if (object == nullptr)
                continue;
            const VString ref = PL_Hex(object);
            // The key leads back to the object when its entry is chosen, without reading an
            // address out of the text.
            fPopupObjects[ref.ToStdString()] = object;
            // An object that names no data source is listed by its name
            // (a kind the description gives no property list for answers
            // every property).
            VString text;
            // Any answer but 0 counts, so an object whose data source is shown but disabled is
            // listed by it too.
            if (sShowDataSource && object->CanHandleProperty(kPL_DataSource) != 0) {
                VJSONLayoutCommand source(kPL_DataSource);
                object->GetProperty(kPL_DataSource, &source);
                text = source.GetString();
            }
            // The object's name follows in brackets, as in "Field (Input1)", which tells apart
            // several objects on the same source.
            if (!text.IsEmpty()) {
                text += " (";
                text += object->GetName();
                text += ")";
                sources.emplace_back(text, ref);
            } else {
                names.emplace_back(object->GetName(), ref);
            }
        }
    }
    if (sSortObjects) {
        PL_SortPairs(sources);
        PL_SortPairs(names);
    }
    // No separator is added to a form without objects.
    if (!sources.empty() || !names.empty()) {
        fPopupNames.push_back(VString("-"));
        fPopupRefs.push_back(VString("0"));
    }
    for (const auto& entry : sources) {
        fPopupNames.push_back(entry.first);
        fPopupRefs.push_back(entry.second);
    }
    // The second separator is needed only when both kinds of entry exist.
    if (!sources.empty() && !names.empty()) {
        fPopupNames.push_back(VString("-"));
        fPopupRefs.push_back(VString("0"));
    }
    for (const auto& entry : names) {
        fPopupNames.push_back(entry.first);
        fPopupRefs.push_back(entry.second);
    }
    LayoutEditor_JSONForm* editor = _Editor();
    VLayoutNamedSelectionMgr* groups = editor != nullptr ? editor->GetNamedSelections() : nullptr;
    if (groups != nullptr && groups->GetCount() > 0) {
        std::vector<std::pair<VString, VString>> named;
        for (const auto& group : groups->GetGroups())
            named.emplace_back(group->GetName(), VString("0x01"));
        // The named selections are sorted whatever sSortObjects says, which applies to the objects
        // alone.
        PL_SortPairs(named);
        fPopupNames.push_back(VString("-"));
        fPopupRefs.push_back(VString("0x02"));
        for (const auto& entry : named) {
            fPopupNames.push_back(entry.first);
            fPopupRefs.push_back(entry.second);
        }
    }
    fDialog->SetTextArray(kPL_Drop, fPopupNames);
    fDialog->SetTextArray(kPL_DropRef, fPopupRefs);
}

void PropertiesDelegate_JSONForm::_SelectPopupEntry()
{
    if (fPopupNames.empty())
        _RebuildObjectPopup();
    // Stays 0, no entry, when several objects are selected that do not form exactly one named
    // selection.
    int32_t index = 0;
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, false);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* object = dynamic_cast<VJsonLayoutObject*>(o))
            selected.push_back(object);
    if (selected.size() == 1) {
        const VString ref = PL_Hex(selected.front());
        // The reference is compared, not the name, so two objects with the same name are not
        // confused.
        for (size_t i = 0; i < fPopupRefs.size(); ++i)
            if (fPopupRefs[i].EqualToStringRaw(ref))
                index = int32_t(i + 1);
    } else if (selected.size() > 1) {
        // The named selection that is exactly the selection.
        LayoutEditor_JSONForm* editor = _Editor();
        VLayoutNamedSelectionMgr* groups = editor != nullptr ? editor->GetNamedSelections() : nullptr;
        VLayoutNamedSelection* only = nullptr;
        int count = 0;
        for (size_t g = 0; groups != nullptr && g < groups->GetGroups().size(); ++g)
            if (groups->GetGroups()[g]->IsSelected()) {
                only = groups->GetGroups()[g].get();
                ++count;
            }
        // The match must be exact: one selected group, all its members selected, and no selected
        // object besides. A group of 3 with 4 objects selected is not shown.
        if (count == 1 && only->AllObjectsSelected() && only->GetMembers().size() == selected.size()) {
            // Names count only after the "0x02" separator, so an object that has the same name as
            // the group is not taken for it.
            bool pastSeparator = false;
            for (size_t i = 0; i < fPopupRefs.size(); ++i) {
                if (fPopupRefs[i].EqualToStringRaw(VString("0x02")))
                    pastSeparator = true;
                else if (pastSeparator && fPopupNames[i].EqualToStringRaw(only->GetName()))
                    index = int32_t(i + 1);
            }
        }
    } else {
        // Nothing is selected, so the form itself is shown, which is always the first entry.
        index = 1;
        if (LayoutEditor_Globals_JSONForm* globals =
                VFormEditorMgr_JSON::Get() != nullptr ? &VFormEditorMgr_JSON::Get()->GetGlobals() : nullptr) {
            // The objects that may anchor the form's size.
            std::vector<VString> anchors;
            for (int page = 0; page <= fDocument->GetPageCount(); ++page)
                for (::LayoutObject* o = fDocument->GetFirstOfPage(page); o != nullptr; o = o->GetNextObject())
                    anchors.push_back(o->GetName());
            // The names are handed to the globals before the sizing command reads its choices
            // again; the other way round it would offer the former names.
            globals->Synchronize_SizingNames(anchors);
            if (VJSONLayoutCommand* sizing = FindCommand(150))
                sizing->SynchronizeChoiceList();
        }
    }
    fDialog->SetArraySelection(kPL_Drop, index);
}

// Decides for each command whether it shows and whether it is enabled. With a selection, commands
// start as possible and each object can only take them away, so what remains is common to all.
// Without one, the editor answers for the form and its events.
void PropertiesDelegate_JSONForm::_UpdateStatus()
{
    if (!fManager)
        return;
    LayoutEditor_JSONForm* editor = _Editor();
    const int selected = fDocument != nullptr ? fDocument->CountSelectedObjects() : 0;
    // With nothing selected every command starts as not handled, and the loops for the form raise
    // those that apply.
    fManager->ResetCommandStatus(selected > 0 ? PropCanBeHandled : PropNeverHandled);
    for (int32_t id = kPL_FirstLock; id <= kPL_LastLock; ++id)
        fManager->SetCommandStatus(id, PropCanBeHandled);
    std::vector<int32_t> disabled;
    const int32_t last = fManager->GetHighestCommand();
    if (fDocument == nullptr || editor == nullptr) {
        // Undoes the lock range as well, so that without a document or editor no command is left
        // to show.
        fManager->ResetCommandStatus(PropNeverHandled);
    } else if (selected > 0) {
        for (int32_t id = kPL_FirstFormProp; id <= kPL_LastFormProp; ++id)
            fManager->SetCommandStatus(id, PropNeverHandled);
        LayoutEditor_JSONForm* e = editor;
        VLayoutNamedSelectionMgr* groups = e->GetNamedSelections();
        int selectedGroups = 0;
        for (size_t g = 0; groups != nullptr && g < groups->GetGroups().size(); ++g)
            if (groups->GetGroups()[g]->IsSelected())
                ++selectedGroups;
        VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
        for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance()) {
            auto* object = dynamic_cast<VJsonLayoutObject*>(o);
            if (object == nullptr)
                continue;
            for (int32_t id = kPL_FirstObjectProp; id <= last; ++id) {
                const int32_t status = fManager->GetCommandStatus(id);
                if (PL_InRange(id, kPL_FirstLock, kPL_LastLock)) {
                    // One object whose theme cannot be edited is enough to remove the lock for the
                    // whole selection.
                    if (status == PropCanBeHandled && !object->IsThemeEditable(id))
                        fManager->SetCommandStatus(id, PropNeverHandled);
                    continue;
                }
                // Once refused by one object, a command is not asked of the others. Answers of 1,
                // 0 and 1 from three objects hide it.
                if (status != PropCanBeHandled)
                    continue;
                // 0 hides the command, a negative answer shows it disabled, and a positive one
                // shows it enabled. Answers of 1, -1 and 1 leave it visible but disabled.
                int handled = 0;
                // A kind and a name belong to a single object, so with several selected these two
                // are hidden.
                if (id == kPL_Kind || id == kPL_Name)
                    handled = selected == 1 ? object->CanHandleProperty(id) : 0;
                else if (id == kPL_GroupName)
                    handled = object->GetNamedSelection() != nullptr && selectedGroups == 1 ? 1 : 0;
                else
                    handled = object->CanHandleProperty(id);
                if (handled == 0)
                    fManager->SetCommandStatus(id, PropNeverHandled);
                else if (handled < 0)
                    disabled.push_back(id);
            }
        }
    } else {
        for (int32_t id = kPL_FirstFormProp; id <= kPL_LastFormProp; ++id) {
            const int handled = editor->CanHandleProperty(id);
            // The range was reset to not handled, so each status is set in both directions here.
            fManager->SetCommandStatus(id, handled != 0 ? PropCanBeHandled : PropNeverHandled);
            if (handled < 0)
                disabled.push_back(id);
        }
        // Events exist for the form as well as for objects, so they are asked separately from the
        // form's own range.
        for (int32_t id = kPL_FirstEvent; id <= kPL_LastEvent; ++id) {
            const int handled = editor->CanHandleProperty(id);
            fManager->SetCommandStatus(id, handled != 0 ? PropCanBeHandled : PropNeverHandled);
            if (handled < 0)
                disabled.push_back(id);
        }
    }
    // Every command that shows is enabled, unless an object (or the form)
    // has it disabled.
    for (int32_t i = 0; i < fManager->GetCommandCount(); ++i)
        if (VLayoutCommand* command = fManager->GetNthCommand(i))
            command->SetEnabled(command->GetHandlerStatus() == PropCanBeHandled &&
                                    std::find(disabled.begin(), disabled.end(), command->GetCommand()) ==
                                        disabled.end(),
                                VLayoutCommand::kRedrawNone);
}

// Keeps the commands that can be handled, in the order of the themes, and fills both row arrays in
// step. The rows hold plain pointers to commands of fManager, so they are good as long as that
// manager is.
void PropertiesDelegate_JSONForm::_FillVisiblePropsArray()
{
    fRows.clear();
    fRowThemes.clear();
    // The lock colours show only while a form is edited by its developer
    // with user locks on; project forms keep no user-lock setting, so
    // their themes are shown without one.
    const bool lockColours = false;
    // Null when there are no domains or the current one is outside the list; every theme is then
    // looked at without a filter.
    VLayoutPropertyThemeFilter* filter = fDomain >= 1 && size_t(fDomain) <= PL_Domains().size()
                                             ? PL_Domains()[size_t(fDomain - 1)].fFilter.get()
                                             : nullptr;
    for (VLayoutPropertyTheme* theme : fThemes) {
        const int32_t lockID = theme->GetUserLockCommand();
        VJSONLayoutCommand* lock = lockID != 0 ? FindCommand(lockID) : nullptr;
        bool shown = true;
        if (filter != nullptr) {
            // Remember which commands are enabled: the visibility step
            // marks what it shows.
            std::vector<std::pair<VLayoutCommand*, bool>> enabled;
            for (int32_t i = 0; i < theme->GetCommandCount(); ++i)
                enabled.emplace_back(theme->GetNthCommand(i), theme->GetNthCommand(i)->IsEnabled());
            // The theme is looked up first, so the visibility step does not run on themes of other
            // tabs. The theme shows if that step leaves at least one property.
            shown = filter->FindTheme(theme->GetThemeID()) &&
                    fManager->MakePropsVisible(*theme, filter->GetOptions(), fDocument == nullptr) > 0;
            // A command gets its former state back only if the step left it visible; one that was
            // hidden ends up disabled.
            for (const auto& [command, on] : enabled)
                command->SetEnabled(on && command->GetHandlerStatus() == PropCanBeHandled, VLayoutCommand::kRedrawNone);
        }
        theme->SetVisible(shown);
        // 0 is locked, 1 is editable by the user and 2 means no lock display. With lockColours
        // false each theme gets 2, so its rows take the plain colour and clicks on its lock do
        // nothing.
        theme->SetLockState(lock == nullptr || !lockColours ? 2 : lock->GetHandlerStatus() == PropCanBeHandled ? 1 : 0);
        if (!shown)
            continue;
        for (int32_t i = 0; i < theme->GetCommandCount(); ++i) {
            auto* command = static_cast<VJSONLayoutCommand*>(theme->GetNthCommand(i));
            if (command->GetHandlerStatus() != PropCanBeHandled)
                continue;
            fRows.push_back(command);
            fRowThemes.push_back(theme);
        }
    }
}

void PropertiesDelegate_JSONForm::_UpdateCommandValues()
{
    LayoutEditor_JSONForm* editor = _Editor();
    if (editor == nullptr || fDocument == nullptr)
        return;
    // An empty list stands for the form: first is then null, and the editor's calls below are
    // about the form itself.
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, false, true);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* object = dynamic_cast<VJsonLayoutObject*>(o))
            selected.push_back(object);
    for (VJSONLayoutCommand* command : fRows) {
        const int32_t id = command->GetCommand();
        VJsonLayoutObject* first = selected.empty() ? nullptr : selected.front();
        // Several objects have no common kind to change, so the command is emptied and disabled
        // without asking the editor.
        if (selected.size() > 1 && id == kPL_Kind) {
            command->SetEnabled(false, VLayoutCommand::kRedrawNone);
            command->SetNull(false);
            continue;
        }
        // The two dynamic updates enclose the reading: one prepares the command for the first
        // object, the other adjusts it once the value and choices are known.
        editor->UpdateDynamicPropertyBefore(first, id, command);
        // A disabled command is normally left empty, but one whose value kind is 1 is read all the
        // same.
        if (command->IsEnabled() || command->GetJSONValueKind() == 1) {
            // One object answers for itself, several give their shared
            // value (null when they differ), the form its own.
            editor->GetProperty(id, command);
            const int32_t subID = command->GetSubCommandID();
            // A property can have a companion command, which is read too. For a control of the
            // kind tested below, its number is also written into the control's object as the unit.
            if (VJSONLayoutCommand* sub = subID > 0 ? FindCommand(subID) : nullptr) {
                editor->GetProperty(subID, sub);
                uint32_t kind = 0;
                int32_t control = 0;
                command->GetControlInfo(kind, control);
                if (kind == FourCC("XEST") && command->GetJSONObject() != nullptr)
                    (void)command->GetJSONObject()->SetPropertyAsNumber(VString("unitReference"),
                                                                        double(sub->GetLong()));
            }
        } else {
            command->SetNull(false);
        }
        // Narrowing comes after the value is read and before the last dynamic update, which then
        // sees the final choices.
        if (selected.size() > 1)
            _IntersectChoiceLists(command, selected);
        editor->UpdateDynamicPropertyAfter(first, id, command);
    }
}

// Reduces the offered choices to those that all selected kinds share. If the first kind offers A,
// B and C and another offers B, C and D, then B and C remain.
void PropertiesDelegate_JSONForm::_IntersectChoiceLists(VJSONLayoutCommand* ioCommand,
                                                        const std::vector<VJsonLayoutObject*>& inSelected)
{
    VChoiceListEx* offered = ioCommand->GetChoiceListEx(nullptr);
    // A command without a choice list needs no narrowing.
    if (offered == nullptr || inSelected.empty())
        return;
    const int kind = inSelected.front()->GetObjectKind();
    const int32_t id = ioCommand->GetCommand();
    const VJSONLayoutCommand::eChoiceListExMode mode = ioCommand->GetChoiceListMode();
    std::unique_ptr<VChoiceListEx> common;
    for (VJsonLayoutObject* object : inSelected) {
        // Objects of the first object's kind are taken to offer the same choices, so they are not
        // asked.
        if (object->GetObjectKind() == kind)
            continue;
        // Objects of other kinds may offer other choices: only the choices
        // every one has are offered.
        VJSONLayoutCommand probe(id);
        // A separate command receives the object's list, so the one shown in the window is not
        // changed by the question.
        object->UpdateChoiceList(id, &probe);
        const VChoiceListEx* theirs = probe.GetChoiceListEx(nullptr);
        // The copy is made when the first object of another kind is met. A selection of one kind
        // makes none and keeps its list untouched.
        if (!common)
            common.reset(offered->Clone());
        // An object without a list shares no choice with the others; the result is empty and no
        // later object can add to it.
        if (theirs == nullptr) {
            common->Clear();
            break;
        }
        // Choices are matched by position, by value or by displayed text, according to how this
        // command identifies them.
        switch (mode) {
            case VJSONLayoutCommand::eChoiceList_Positions:
                common->Intersect_Binary(*theirs, false);
                break;
            case VJSONLayoutCommand::eChoiceList_Values:
                common->Intersect_JSON(*theirs, false);
                break;
            default:
                common->Intersect_Display(*theirs, false);
                break;
        }
    }
    if (!common)
        return;
    // Counted now, because the list is given away on the next step.
    const bool empty = common->GetCount() == 0;
    // The command owns the list made for this selection.
    ioCommand->SetChoiceListEx(common.release(), mode, false, true);
    const VJSONObject* control = ioCommand->GetJSONObject();
    // A control that accepts nothing but listed values is useless with an empty list, so it is
    // disabled.
    if (empty && control != nullptr && control->HasProperty(VString("requiredList")))
        ioCommand->SetEnabled(false, VLayoutCommand::kRedrawNone);
}

void PropertiesDelegate_JSONForm::_FillJSONObjectArray()
{
    // The current property and theme are set aside and cleared, then taken back only if they are
    // still among the rows. Otherwise the window has no current property.
    const int32_t previous = fCurrentProperty;
    VLayoutPropertyTheme* previousTheme = fCurrentTheme;
    fCurrentProperty = -1;
    fCurrentTheme = nullptr;
    const bool locked = _IsLocked();
    std::vector<VString> themes, properties;
    std::vector<double> styles, colors, lines, disabled;
    fDialog->NewArray(kPL_Values);
    int32_t selectRow = 0;
    for (size_t i = 0; i < fRows.size(); ++i) {
        VJSONLayoutCommand* command = fRows[i];
        VLayoutPropertyTheme* theme = fRowThemes[i];
        themes.push_back(theme->GetName());
        properties.push_back(command->GetName());
        // Style 1 marks a value that was set, 0 one that is null or the default.
        styles.push_back(command->IsDefault() || command->IsNull() ? 0 : 1);
        colors.push_back(command->GetError() != 0 ? kColorError : kColorNone);
        const int32_t lock = theme->GetLockState();
        lines.push_back(lock == 0 ? kColorUserLocked : lock == 1 ? kColorUserEditable : kColorNone);
        const bool editable = command->IsEnabled() && !locked;
        VJSONValue cell;
        if (VJSONObject* control = command->GetJSONObject()) {
            // A disabled row of an unlocked form gets an empty cell, except for value kind 1. In a
            // locked form the real control is shown, and the disabled array keeps it from being
            // changed.
            if (!editable && !locked && command->GetJSONValueKind() != 1)
                cell = VJSONValue(AdoptRef(new VJSONObject()).Get());
            else
                cell = VJSONValue(control);
        } else {
            cell = VJSONValue(AdoptRef(new VJSONObject()).Get());
        }
        // Array elements count from 1, one more than the row's index.
        fDialog->SetArrayElement(kPL_Values, int32_t(i + 1), cell);
        disabled.push_back(editable ? 0 : 2);
        // Applies when a property, not a theme title, was current. The first row that has it is
        // taken, so a command listed twice selects one row.
        if (previousTheme == nullptr && previous >= 0 && command->GetCommand() == previous && selectRow == 0) {
            selectRow = int32_t(i + 1);
            fCurrentProperty = previous;
        }
    }
    fDialog->SetTextArray(kPL_Themes, themes);
    fDialog->SetTextArray(kPL_Properties, properties);
    fDialog->SetNumberArray(kPL_FontStyle, styles);
    fDialog->SetNumberArray(kPL_TextColor, colors);
    fDialog->SetNumberArray(kPL_LineColor, lines);
    fDialog->SetNumberArray(kPL_Disabled, disabled);
    if (previousTheme != nullptr && std::find(fRowThemes.begin(), fRowThemes.end(), previousTheme) != fRowThemes.end())
        fCurrentTheme = previousTheme;
    // The folded themes stay folded.
    std::vector<double> collapsed;
    // A folded theme is given by its first row, found where the theme differs from the row before.
    // For rows A, A, B, B, B with B folded the list holds 3.
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRowThemes[i]->IsCollapsed() && (i == 0 || fRowThemes[i - 1] != fRowThemes[i]))
            collapsed.push_back(double(i + 1));
    fDialog->SetObjectAttribute(kPL_Grid, false, VString("collapsedRows"), VJSONValue());
    VRefPtr<VJSONArray> rows = AdoptRef(new VJSONArray());
    for (double row : collapsed)
        (void)rows->Push(VJSONValue(row));
    fDialog->SetObjectAttribute(kPL_Grid, false, VString("collapsedRows"), VJSONValue(rows.Get()));
    // Set after the arrays, when the row exists. 0 leaves the grid without a selected row, as when
    // the former property is gone or a theme title was current.
    fDialog->SetObjectAttribute(kPL_Grid, false, VString("row"), VJSONValue(double(selectRow)));
}

// ---- Row selection and the object pop-up

void PropertiesDelegate_JSONForm::DoObjectSelectionChanged(V8ZDialog*, VFormObject*)
{
    const int32_t row = _GridInt("row");
    const int32_t column = _GridInt("column");
    int32_t property = -1;
    fCurrentTheme = nullptr;
    if (VJSONLayoutCommand* command = GetRowCommand(row)) {
        // The first column is the theme's title, so the current property becomes the theme's lock
        // command and not the row's own.
        if (column == 1) {
            fCurrentTheme = GetRowTheme(row);
            property = fCurrentTheme->GetUserLockCommand();
        } else {
            property = command->GetCommand();
        }
    }
    // Stops here when nothing changed, so the editor is not told again of a property it already
    // knows.
    if (property == fCurrentProperty)
        return;
    fCurrentProperty = property;
    if (LayoutEditor_JSONForm* editor = _Editor())
        editor->ProplistCurrentPropChanged(property);
}

bool PropertiesDelegate_JSONForm::SetCurrentSelectedProp(int32_t inProperty)
{
    // Already current counts as success here, without touching the grid or the editor.
    if (inProperty == fCurrentProperty)
        return true;
    fCurrentProperty = -1;
    fCurrentTheme = nullptr;
    const int32_t row = FindRow(inProperty);
    // For a property that is not listed the row is 0, which clears the grid's selection; the
    // method then answers false and no property is current.
    if (fDialog)
        fDialog->SetObjectAttribute(kPL_Grid, false, VString("row"), VJSONValue(double(row)));
    if (row == 0) {
        Redraw();
        return false;
    }
    fCurrentProperty = inProperty;
    if (LayoutEditor_JSONForm* editor = _Editor())
        editor->ProplistCurrentPropChanged(inProperty);
    return true;
}

void PropertiesDelegate_JSONForm::_ObjectPopupChosen()
{
    LayoutEditor_JSONForm* editor = _Editor();
    if (editor == nullptr)
        return;
    const int32_t index = fDialog->GetArraySelection(kPL_Drop);
    // Covers 0, no entry, and a position beyond the last rebuilt pop-up.
    if (index < 1 || size_t(index) > fPopupRefs.size())
        return;
    const VString& ref = fPopupRefs[size_t(index - 1)];
    if (index == 1) {
        // The first entry is the form, which is shown by having nothing selected.
        editor->DeselectObjects(nullptr);
    } else if (ref.EqualToStringRaw(VString("0x01"))) {
        editor->DeselectObjects(nullptr);
        // A named selection is found by its name, as all of them carry the same reference.
        editor->SelectNamedSelection(fPopupNames[size_t(index - 1)]);
    } else if (!ref.EqualToStringRaw(VString("0")) && !ref.EqualToStringRaw(VString("0x02"))) {
        // The reference names an object of the last pop-up: found in the
        // list the pop-up was made from, never taken as an address.
        auto found = fPopupObjects.find(ref.ToStdString());
        // An unknown reference leaves the present selection alone, because the test comes before
        // anything is deselected.
        if (found == fPopupObjects.end())
            return;
        editor->DeselectObjects(nullptr);
        editor->SelectObject(found->second);
    }
    // Reached for a chosen separator too; nothing was selected then, and the refresh puts the
    // pop-up back on the entry of the real selection.
    UpdateFromLayout(fDocument, false, true);
}

// Moves by one entry and jumps over a single separator. With the form, a separator, A and B, a
// step of 1 from the form meets the separator at 2 and goes on to A at 3.
void PropertiesDelegate_JSONForm::ChangeSelectedObject(int32_t inStep)
{
    if (!fDialog || _Editor() == nullptr)
        return;
    const int32_t count = int32_t(fPopupNames.size());
    int32_t index = fDialog->GetArraySelection(kPL_Drop);
    int32_t step = inStep;
    for (;;) {
        // Computed in 64 bits so that the sum cannot overflow. Past either end it beeps and the
        // selection stays.
        const int64_t next = int64_t(index) + step;
        if (next <= 0 || next > count) {
            VSound::Beep();
            return;
        }
        if (PL_IsSeparator(fPopupNames[size_t(next - 1)])) {
            // Twice the step from the old position lands just behind the separator. The new
            // position needs its own check against both ends, and a second separator there also
            // stops the move.
            step = inStep * 2;
            if (int64_t(index) + step <= 0 || int64_t(index) + step > count) {
                VSound::Beep();
                return;
            }
            if (PL_IsSeparator(fPopupNames[size_t(index + step - 1)])) {
                VSound::Beep();
                return;
            }
        }
        index += step;
        break;
    }
    // The new position must be stored first, because _ObjectPopupChosen reads it from the pop-up's
    // array.
    fDialog->SetArraySelection(kPL_Drop, index);
    _ObjectPopupChosen();
}

// ---- Themes and rows by the mouse

void PropertiesDelegate_JSONForm::DoObjectExpanded(V8ZDialog*, VFormObject*)
{
    // The theme itself remembers whether it is folded, and _FillJSONObjectArray uses that to fold
    // it again after the rows are rebuilt.
    if (VLayoutPropertyTheme* theme = GetRowTheme(_GridInt("row")))
        theme->SetCollapsed(false);
}

void PropertiesDelegate_JSONForm::DoObjectCollapsed(V8ZDialog*, VFormObject*)
{
    if (VLayoutPropertyTheme* theme = GetRowTheme(_GridInt("row")))
        theme->SetCollapsed(true);
}

void PropertiesDelegate_JSONForm::DoObjectMouseEvent(V8ZDialog*, VFormObject*, VMouseEvent& ioEvent)
{
    LayoutEditor_JSONForm* editor = _Editor();
    // Only single clicks on an unlocked form are handled here.
    if (editor == nullptr || _IsLocked() || ioEvent.GetClickCount() != 1)
        return;
    const int32_t row = _GridInt("row");
    const int32_t column = _GridInt("column");
    VLayoutPropertyTheme* theme = GetRowTheme(row);
    VJSONLayoutCommand* command = GetRowCommand(row);
    if (theme == nullptr || command == nullptr)
        return;
    // With this modifier held, a click on a value resets the property and one on a title folds or
    // unfolds all themes. It returns in either case, so such a click does not reach the lock.
    if ((ioEvent.GetModifiers() & 0x10) != 0) {
        if (column == 2 && command->IsEnabled() && ioEvent.GetSubKind() == kEventSub_MouseDown) {
            if (editor->ResetProperty(command->GetCommand()))
                UpdateFromLayout(fDocument, true, false);
        } else if (column == 1) {
            // All themes take the opposite of the clicked one's state, so themes that were mixed
            // end up alike.
            const bool fold = !theme->IsCollapsed();
            for (VLayoutPropertyTheme* each : fThemes)
                each->SetCollapsed(fold);
            Redraw();
        }
        return;
    }
    // What follows concerns the lock in a theme's title; state 2 means that there is none to
    // click.
    if (column != 1 || theme->GetLockState() == 2)
        return;
    if (ioEvent.IsContextualClick()) {
        _UserLockPopup(row);
        return;
    }
    const double h = ioEvent.GetPosition().x;
    // Just the strip between 20 and 31, both excluded, acts as the lock. The click turns state 1
    // into 0 and 0 into 1.
    if (h > 20 && h < 31)
        _SetThemeLock(theme, theme->GetLockState() == 1 ? 0 : 1);
}

void PropertiesDelegate_JSONForm::_SetThemeLock(VLayoutPropertyTheme* inTheme, int32_t inState)
{
    LayoutEditor_JSONForm* editor = _Editor();
    VJSONLayoutCommand* lock = inTheme != nullptr ? FindCommand(inTheme->GetUserLockCommand()) : nullptr;
    // A theme without a lock command has nothing to set.
    if (editor == nullptr || lock == nullptr)
        return;
    lock->SetLong(inState, true);
    bool refresh = false;
    // The theme takes the new state only when the editor accepted it. The refresh follows in both
    // cases, so the window shows what the form holds.
    if (editor->SetProperty(lock->GetCommand(), lock, refresh))
        inTheme->SetLockState(inState);
    UpdateFromLayout(fDocument, false, true);
}

void PropertiesDelegate_JSONForm::DoObjectPopupArrow(V8ZDialog* inDialog, VFormObject*)
{
    const int32_t row = _GridInt("row");
    const int32_t column = _GridInt("column");
    VJSONLayoutCommand* command = GetRowCommand(row);
    if (command == nullptr)
        return;
    if (column == kValueColumn) {
        const int32_t sub = command->GetSubCommandID();
        // The companion command is only noted here and carried out by DoDialogDelegateTimer, once
        // this event has returned. Rows without one do nothing.
        if (sub > 0 && FindCommand(sub) != nullptr) {
            fPendingSubCommand = sub;
            (void)inDialog->StartDelegateTimer(1);
        }
    } else if (column == 1) {
        if (VLayoutPropertyTheme* theme = GetRowTheme(row))
            theme->SetCollapsed(!theme->IsCollapsed());
    }
}

void PropertiesDelegate_JSONForm::DoDialogDelegateTimer(V8ZDialog* inDialog)
{
    const int32_t pending = fPendingSubCommand;
    // Copied and cleared before anything is carried out, so a timer that fires again meanwhile
    // does not run the same command twice.
    fPendingSubCommand = 0;
    inDialog->StopDelegateTimer();
    // One timer serves the outline and the noted command. It is stopped before this call, since
    // the call may need to start it again.
    _ScheduleOutline();
    LayoutEditor_JSONForm* editor = _Editor();
    VJSONLayoutCommand* command = pending > 0 ? FindCommand(pending) : nullptr;
    // With nothing noted the timer was for the outline alone, and the work ends here.
    if (editor == nullptr || command == nullptr)
        return;
    bool refresh = false;
    (void)editor->SetProperty(pending, command, refresh);
    if (refresh)
        UpdateFromLayout(fDocument, pending == kPL_Kind, true);
}

bool PropertiesDelegate_JSONForm::DoObjectUndo(V8ZDialog*, VFormObject*)
{
    LayoutEditor_JSONForm* editor = _Editor();
    // False leaves the undo unhandled, both for a locked form and when no editor is followed.
    if (editor == nullptr || _IsLocked())
        return false;
    editor->DoUndo(true);
    return true;
}

bool PropertiesDelegate_JSONForm::DoObjectRedo(V8ZDialog*, VFormObject*)
{
    LayoutEditor_JSONForm* editor = _Editor();
    // The same conditions as for undo; DoUndo with false goes forward instead of back.
    if (editor == nullptr || _IsLocked())
        return false;
    editor->DoUndo(false);
    return true;
}

}   // namespace ovak
