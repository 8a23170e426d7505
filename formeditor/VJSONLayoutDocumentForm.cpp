// A form document and its form list: the form's identifier, its name and
// file following a rename, its edit lock, and the inherited form whose
// objects show beneath the form's and whose bounds it measures.
#include <algorithm>
#include <cstdlib>

#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "database/V8ZDatabase.h"
#include "platform/graphics/VPrintSettings.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDesignNotices.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "forms/model/VJSONForm.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "values/VLocalizedStrings.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VFile.h"

namespace ovak {

namespace {

// A null table gives 0, the number used here for a form that belongs to no table.
short FormTableNumber(VDB8ZTableProxy* inTable) { return inTable != nullptr ? inTable->GetTableNo() : short(0); }

// The first object of the page, into groups, not containers, named so
// (case aside).
const ::LayoutObject* FormFindOnPage(::LayoutObject* inFirst, const VString& inName)
{
    // The second flag is off so that unselected objects are searched too; GetPreviewBounds passes
    // its selection-only choice in the same place. When several objects share the name, the first
    // in iteration order wins.
    VJsonLayoutObjectIterator it(inFirst, false, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (object->GetName().EqualToString(inName, false))
            return object;
    return nullptr;
}

// Grows ioBounds in place to cover both rectangles. Nothing is treated as empty: an all-zero
// inOther pulls the result to the origin, so callers must leave such a rectangle out themselves.
void FormUnion(Rect& ioBounds, const Rect& inOther)
{
    ioBounds.top = std::min(ioBounds.top, inOther.top);
    ioBounds.left = std::min(ioBounds.left, inOther.left);
    ioBounds.bottom = std::max(ioBounds.bottom, inOther.bottom);
    ioBounds.right = std::max(ioBounds.right, inOther.right);
}

}   // namespace

// Delegates to the file-based constructor with an empty path, then fills in the form's identity
// from its list. Each early return leaves a usable but less complete document: with an unknown
// identifier the name stays empty, and without a project or file the name and identifier are set
// but no path is.
VJSONLayoutDocument::VJSONLayoutDocument(VDB8ZTableProxy* inTable, int32_t inFormID, V8ZDatabase* inDatabase)
    : VJSONLayoutDocument(inDatabase, VFilePath())
{
    // Must be set before GetFormList is called, which picks the list by fTable.
    fTable = inTable;
    fName.Clear();
    VFormList* list = GetFormList();
    VString name;
    if (list == nullptr || inFormID == 0 || !list->GetFormNameFromID(inFormID, name))
        return;
    fFormID = inFormID;
    fName = name;
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return;
    // A trashed form is looked up with the trashed flag on. The file's existence is not checked
    // here, so the path can be set for a form whose file is not there.
    VRefPtr<VFile> file =
        AdoptRef(project->RetainFormFile(FormTableNumber(inTable), name, eCheckNone, list->IsFormTrashed(inFormID)));
    if (!file)
        return;
    fFormFile = file->GetPath();
    (void)fFormFile.GetFolder(fFolder);
}

VFormList* VJSONLayoutDocument::GetFormList() const
{
    return fDatabase != nullptr ? fDatabase->GetFormListOf(fTable) : nullptr;
}

// Caches its answer in fFormID although the method is const. A result of 0 means the list does not
// know the form, and the lookup is tried again on the next call. A dynamic document returns
// fFormID as it is, with no lookup.
int32_t VJSONLayoutDocument::GetResourceID() const
{
    if (fDynamic || fFormID != 0)
        return fFormID;
    // A document made from its file finds its identifier by the name of
    // its folder.
    if (const VFormList* list = GetFormList())
        fFormID = list->GetFormIDFromName(DecodeReservedFileCharacters(fName));
    return fFormID;
}

// Reads the form's name back from the list, which must already have the new one, and brings fName,
// fFormFile and fFolder into line with it. If no file exists under the new name the paths stay as
// they were, but fName still changes.
void VJSONLayoutDocument::FormNameChanged()
{
    const VFormList* list = GetFormList();
    const int32_t id = GetResourceID();
    VString name;
    if (list == nullptr || id == 0 || !list->GetFormNameFromID(id, name))
        return;
    if (const V8ZProject* project = fDatabase->GetProject()) {
        VRefPtr<VFile> file =
            AdoptRef(project->RetainFormFile(FormTableNumber(fTable), name, eCheckExists, list->IsFormTrashed(id)));
        if (file && !(file->GetPath() == fFormFile)) {
            fFormFile = file->GetPath();
            (void)fFormFile.GetFolder(fFolder);
        }
    }
    fName = name;
}

// Checks a new name and keeps it in fNewName; nothing is renamed until _SaveNewName runs. Returns
// false if the name is refused, and true without recording anything when there is no form list.
bool VJSONLayoutDocument::_SetFormName(const VString& inName)
{
    VFormList* list = GetFormList();
    if (list == nullptr)
        return true;
    const int32_t id = GetResourceID();
    VString saved;
    if (id == 0 || !list->GetFormNameFromID(id, saved))
        return false;
    // An empty name, or the one the list already has, withdraws a rename that was still waiting,
    // so the next save moves nothing.
    if (inName.IsEmpty() || inName.EqualToStringRaw(saved)) {
        fNewName.Clear();
        return true;
    }
    // Another form's name, or a folder of that name beside the form's (one
    // the list does not know), is refused now: the save could not move the
    // folder there. The name taken by another form is told only in an
    // editor.
    const int32_t other = list->GetFormIDFromName(inName);
    // A match on the form's own identifier does not count as taken, because the list may find this
    // same form under the new spelling.
    bool taken = other != 0 && other != id;
    if (!taken && fDatabase != nullptr)
        if (const V8ZProject* project = fDatabase->GetProject()) {
            VRefPtr<VFolder> folder = AdoptRef(
                project->RetainFormFolder(FormTableNumber(fTable), inName, eCheckExists, list->IsFormTrashed(id)));
            taken = folder && !(folder->GetPath() == fFolder);
        }
    if (taken) {
        if (fQuestions != nullptr) {
            VString message;
            gs(message, 91, 114);
            attention(message, nullptr);
        }
        return false;
    }
    fNewName = inName;
    return true;
}

// Refuses an empty name, which _SetFormName would accept as a request to drop the waiting rename.
bool VJSONLayoutDocument::SetName(const VString& inName) { return !inName.IsEmpty() && _SetFormName(inName); }

// Carries out the rename kept by _SetFormName. On failure fNewName is left in place, so a later
// call tries again. On success the list is changed first, and FormNameChanged then takes the name
// and paths from it.
bool VJSONLayoutDocument::_SaveNewName()
{
    if (fNewName.IsEmpty())
        return true;
    // The folder moves with everything in it (the form's methods, its
    // pictures); the file is written where the form now is.
    if (!UpdateFormName(fTable, GetResourceID(), fNewName, fQuestions == nullptr))
        return false;
    fNewName.Clear();
    FormNameChanged();
    return true;
}

// Renames a form in its list and tells the lists that show it. It works on the table and
// identifier passed in and leaves this document's own name and paths alone; a caller renaming its
// own form must call FormNameChanged afterwards, as _SaveNewName does. The names are checked again
// here because other forms may have changed since the name was entered.
bool VJSONLayoutDocument::UpdateFormName(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inName,
                                         bool inNoAlert)
{
    VFormList* list = fDatabase != nullptr ? fDatabase->GetFormListOf(inTable) : nullptr;
    VString old;
    if (list == nullptr || inFormID == 0 || !list->GetFormNameFromID(inFormID, old) || inName.IsEmpty())
        return false;
    // Another form's name is refused (the list compares names as its
    // lookups do).
    const int32_t other = list->GetFormIDFromName(inName);
    if (other != 0 && other != inFormID) {
        if (!inNoAlert) {
            VString message;
            gs(message, 91, 114);
            attention(message, nullptr);
        }
        return false;
    }
    // The list gets this document's edit lock, which is null if none has been acquired.
    if (!list->SetFormName(inFormID, inName, fLock.Get()))
        return false;
    // The Explorer's list, and the editors' lists of forms to show in
    // subforms, follow the new name.
    UpdateFormInList(inTable, inFormID, 0, 0, 1);
    PropList_GetState().fSubformsHaveChanged = true;
    if (VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get())
        editors->GetGlobals().ForgetSubformTable();
    return true;
}

// ---- The edit lock

bool VJSONLayoutDocument::Lock(bool inInteractive, bool inReloadWhenLocked)
{
    // Without a database nobody else can edit the form.
    if (fDatabase == nullptr) {
        fLockHeld = true;
        fEditable = fFileWritable;
        return false;
    }
    // A lock already held is kept: there is no second request and no reload, and only fEditable is
    // worked out again below.
    if (!fLock) {
        V8ZUserLockManager* manager = fDatabase->GetUserLockManager();
        const int32_t id = GetResourceID();
        // A database that keeps no edit locks: nobody else can hold the
        // form. (A form its list does not know stays read-only.)
        if (manager == nullptr) {
            fLockHeld = true;
            fEditable = fFileWritable;
            return false;
        }
        {
            VString name;
            VFormInfo::GetDecoratedName(fDatabase, fTable, fName, name);
            const uint32_t options =
                inInteractive ? V8ZUserLockManager::kLockOption_AskUser : V8ZUserLockManager::kLockOption_OneAttempt;
            fLock = AdoptRef(manager->AcquireForm(id, &name, options, nullptr, "LOCKED_CS_ExplainCantEdit"));
        }
        fLockHeld = bool(fLock);
        // What others changed meanwhile is read again.
        if (fLockHeld && inReloadWhenLocked && !fFormFile.GetPath().IsEmpty()) {
            // The second reference keeps the lock alive while the document is read again. The lock
            // and fLockHeld are then put back, whatever the reload did to them.
            VRefPtr<V8ZUserLock> keep = fLock;
            (void)RevertToSaved();
            fLock = keep;
            fLockHeld = true;
        }
    }
    // Holding the lock is not enough to edit: the file must be writable too. The result is true
    // when the lock was not obtained, so a held lock on a read-only file returns false while
    // fEditable is also false.
    fEditable = fLockHeld && fFileWritable;
    return !fLockHeld;
}

void VJSONLayoutDocument::Unlock()
{
    // Lock asks the manager only while fLock is null, so clearing it makes the next call acquire
    // the lock afresh.
    fLock = nullptr;
    fLockHeld = true;
}

// ---- The inherited form

VFormInfo* VJSONLayoutDocument::RetainInheritedFormInfo() const
{
    const VString& name = fProps->fInheritedForm.Get();
    if (name.IsEmpty() || fDatabase == nullptr)
        return nullptr;
    const VJSONValue& tableValue = fProps->fInheritedFormTable.Get();
    // Table 0 means a form that belongs to no table. It is the result for an absent or null
    // property and for an empty table name.
    short table = 0;
    if (const VString* tableName = tableValue.GetStringPtr()) {
        if (!tableName->IsEmpty())
            table = fDatabase->FindTableNoByName(*tableName);
        // A table name the database does not know ends the search; going on with 0 would look for
        // the form among those without a table.
        if (!tableName->IsEmpty() && table <= 0)
            return nullptr;
    } else if (tableValue.IsNumber()) {
        table = short(tableValue.GetNumber());
    } else if (!tableValue.IsUndefined() && !tableValue.IsNull()) {
        return nullptr;
    }
    VDB8ZTableProxy* proxy = nullptr;
    if (table != 0) {
        proxy = table > 0 ? fDatabase->GetCritHandle(table) : nullptr;
        if (proxy == nullptr)
            return nullptr;
    }
    const VFormList* list = fDatabase->GetFormListOf(proxy);
    return list != nullptr ? list->RetainFormInfo(name) : nullptr;
}

// Loads the inherited form on first need and keeps it in fBaseForm. A failed load is not
// remembered, so the next call tries again.
void VJSONLayoutDocument::xLoadBaseForm()
{
    if (fBaseForm)
        return;
    VRefPtr<VFormInfo> info = AdoptRef(RetainInheritedFormInfo());
    if (!info || info->GetFormID() == 0)
        return;
    // A form already in the chain (this one, the forms it is inherited or
    // shown in) is never loaded again beneath itself.
    for (const VJSONLayoutDocument* document = this; document != nullptr; document = document->fParentDocument)
        if (document->fDatabase == fDatabase && document->fTable == info->GetTable() &&
            document->GetResourceID() == info->GetFormID())
            return;
    auto base = std::make_unique<VJSONLayoutDocument>(info->GetTable(), info->GetFormID(), fDatabase);
    base->SetShowAlertOnParsingError(false);
    // The parent link must be in place before anything asks the base for its own inherited form,
    // since the loop above follows it. If A inherits B and B inherits A, B finds A among its
    // parents and stops there.
    base->SetParentDocument(this);
    if (!base->ReadLayout(unsigned(-1), false))
        return;
    fBaseForm = std::move(base);
}

bool VJSONLayoutDocument::GetBaseFormSize(Rect* outBounds)
{
    if (outBounds == nullptr)
        return false;
    *outBounds = Rect{0, 0, 0, 0};
    xLoadBaseForm();
    if (!fBaseForm)
        return false;
    // Measures page 1 of the base together with the base's own inherited form, so the call works
    // its way up the whole chain.
    fBaseForm->GetPreviewBounds(false, 1, true, outBounds);
    return true;
}

// Measures a page, or the selection, in form coordinates. The size comes from the first of three
// sources that applies: the anchor object, the objects' extent if width and height are both
// default, or the fixed width and height. The inherited form's bounds are joined last. The result
// is all zeros when there is nothing to measure.
void VJSONLayoutDocument::GetPreviewBounds(bool inSelectionOnly, int inPage, bool inWithBase, Rect* outBounds)
{
    if (outBounds == nullptr)
        return;
    *outBounds = Rect{0, 0, 0, 0};
    if (!fPages)
        return;
    if (inPage < 0)
        inPage = fCurrentPage;
    // Page 0 is valid besides pages 1 to the count: its objects show with every other page, which
    // is why they are measured as a second chain below.
    if (inPage > fPages->GetCount())
        return;
    ::LayoutObject* first = inSelectionOnly ? GetFirstObject() : fPages->GetFirst(inPage);
    ::LayoutObject* firstOfBase = nullptr;
    Rect base{0, 0, 0, 0};
    bool hasBase = false;
    if (inWithBase && !inSelectionOnly) {
        if (inPage != 0)
            firstOfBase = fPages->GetFirst(0);
        hasBase = GetBaseFormSize(&base);
    }
    if (first == nullptr && firstOfBase == nullptr && !hasBase)
        return;
    const VLayoutDocumentProps& props = *fProps;
    const int16_t rightMargin = int16_t(std::abs(props.fRightMargin.Get()));
    const int16_t bottomMargin = int16_t(std::abs(props.fBottomMargin.Get()));
    Rect r{0, 0, 0, 0};
    // A measured line without height or width still shows its thickness.
    int16_t extra = 0;
    const VString& anchorName = props.Get_FormSizeAnchor();
    if (!anchorName.IsEmpty()) {
        const ::LayoutObject* anchor = nullptr;
        for (int page = 0; anchor == nullptr && page <= fPages->GetCount(); ++page)
            anchor = FormFindOnPage(fPages->GetFirst(page), anchorName);
        // GetBaseFormSize above may just have loaded the base. Its pages 0 and 1 are searched only
        // when the form itself has no object of that name.
        if (anchor == nullptr && fBaseForm && fBaseForm->fPages) {
            for (int page = 0; anchor == nullptr && page <= std::min(1, fBaseForm->fPages->GetCount()); ++page)
                anchor = FormFindOnPage(fBaseForm->fPages->GetFirst(page), anchorName);
        }
        if (anchor != nullptr) {
            const Rect& a = anchor->GetBounds();
            // The larger of the two edges is used, so an object whose edges are reversed gives the
            // same size. Left and top stay 0: an anchor ending at 300 with a right margin of 20
            // gives a width of 320.
            r.right = int16_t(std::max(a.left, a.right) + rightMargin);
            r.bottom = int16_t(std::max(a.top, a.bottom) + bottomMargin);
        }
    } else if (props.fWidth.IsDefault() && props.fHeight.IsDefault()) {
        // Starts inside out, so the first object replaces every edge: one from 20 to 120 across
        // turns left 32000 and right -32000 into 20 and 120.
        Rect united{32000, 32000, -32000, -32000};
        bool any = false;
        for (::LayoutObject* chain : {first, firstOfBase}) {
            VJsonLayoutObjectIterator it(chain, inSelectionOnly, true, false);
            for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
                FormUnion(united, object->GetBounds());
                any = true;
                // With several selected objects, the last one visited sets the thickness.
                if (object->IsSelected())
                    if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
                        extra = json->GetDrawingSpec().GetLineWidth();
            }
        }
        // Without an object the inside-out rectangle must not be used, so r stays all zeros.
        if (any) {
            r = united;
            if (!inSelectionOnly) {
                r.right = int16_t(r.right + rightMargin);
                r.bottom = int16_t(r.bottom + bottomMargin);
            }
        }
    } else {
        // Reached when either dimension is set; the other then counts with the value its property
        // returns.
        r.bottom = int16_t(std::abs(props.fHeight.Get()));
        r.right = int16_t(std::abs(props.fWidth.Get()));
    }
    // A selected horizontal line with top and bottom at 40 and a thickness of 3 gets a bottom of
    // 43. Bounds that already have height are left alone.
    if (r.top == r.bottom)
        r.bottom = int16_t(r.bottom + extra);
    if (r.left == r.right)
        r.right = int16_t(r.right + extra);
    // Limits the width to 4000 from the left edge, so left 10 and right 5000 become 10 and 4010.
    // The inherited form is joined afterwards and can still widen the result.
    if (r.right - r.left > 4000)
        r.right = int16_t(r.left + 4000);
    // An all-zero base is skipped, as joining it would stretch bounds starting at 20, 10 back to
    // the origin.
    if (hasBase && !(base.top == 0 && base.left == 0 && base.bottom == 0 && base.right == 0))
        FormUnion(r, base);
    *outBounds = r;
}

// ---- Print settings

VPrintSettings* VJSONLayoutDocument::ReadPrintSettings() const
{
    // The key as the form has it: its initial value is no page format.
    VJSONValue format;
    // Null when the form has no page format object. Otherwise the caller owns the new settings,
    // which RetainPrintSettings adopts.
    if (!fProps->GetJSONProperty(VString("pageFormat"), format, false) || !format.IsObject())
        return nullptr;
    auto* settings = new VPrintSettings();
    VJSONForm::GetPrintPageFormatFromJSON(format, settings);
    return settings;
}

// Keeps the settings and writes them to the form's page format property; null settings are written
// as a JSON null.
void VJSONLayoutDocument::SetPrintSettings(VPrintSettings* inSettings)
{
    fPrintSettings = VRefPtr<VPrintSettings>(inSettings);
    VJSONValue format;
    format.SetNull();
    if (inSettings != nullptr)
        VJSONForm::ConvertPrintPageFormatToJSON(inSettings, format);
    fProps->fPageFormat.Set(format, fProps->GetAccessor(), nullptr);
    // The kept settings now match the property, so RetainPrintSettings returns them without
    // reading the JSON again.
    fPrintSettingsStale = false;
    fDirty = true;
}

// Returns the settings with a reference the caller must release, or null if the form has none.
VPrintSettings* VJSONLayoutDocument::RetainPrintSettings()
{
    if (fPrintSettingsStale) {
        fPrintSettings = AdoptRef(ReadPrintSettings());
        // Cleared even when nothing was read, so a form without a page format is not looked up
        // again on each call.
        fPrintSettingsStale = false;
    }
    if (fPrintSettings)
        fPrintSettings->Retain(nullptr);
    return fPrintSettings.Get();
}

}   // namespace ovak
