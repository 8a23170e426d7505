// The rows of the form the watched process shows: finding the current form
// from the shown frame, paths of subform object names, the current form
// objects category and the subform, list box and object value rows, and
// the form's drawing profile.
#include "design/debugger/watch/detail/AWatchForms.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <map>
#include <new>
#include <vector>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "values/ValueText8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormEventSource.h"
#include "values/datasources/VDataSource.h"

using namespace ovak;

namespace {

// Opens each name in a path of subform object names; nothing closes the last one. An inner form
// hosted by object Lines, inside a form hosted by object Detail, has the path "Detail"Lines.
constexpr UniChar kPathMark = u'"';

// The undefined value kind: objects showing it are not listed.
constexpr uint8_t kUndefinedKind = 5;

// Names in ascending order, as the language compares texts.
struct NameLess {
    // True just when the first name sorts strictly before the second. Equal names give false both
    // ways, which std::sort and the multimap need from their ordering.
    bool operator()(const VString& inA, const VString& inB) const
    {
        return inA.CompareToString(inB, true) == CR_SMALLER;
    }
};

// A null source counts as undefined, so callers can pass the result of GetDataSource straight in
// and skip the row on false.
bool HasDefinedValue(VDataSource* inSource)
{
    if (inSource == nullptr)
        return false;
    // The kind query wants somewhere to put a length; the value is not used here.
    int16_t length = 0;
    return inSource->GetValueKind(length) != kUndefinedKind;
}

// The title the rows give a form: its window title without decoration.
VString FormTitle(VFormContext* inForm)
{
    // Stays empty when the context yields no runtime form, so the row shows an empty title instead
    // of failing.
    VString title;
    if (VFormContext_runtime* form = VFormContext_runtime::From(inForm))
        VFormInfo::GetWindowTitle(form->GetTable(), form->GetFormName(), title, false);
    return title;
}

// Depth-first search that tests a form before the subforms of its objects and stops at the first
// match. An identifier of 0 finds nothing, because the rows use 0 for a context not resolved yet.
// The depth limit ends the recursion if contexts were nested in a loop: depth 64 is still
// examined, depth 65 is not.
VFormContext* FindContextByID(VFormContext* inForm, uint32_t inID, int32_t inDepth = 0)
{
    if (inForm == nullptr || inID == 0 || inDepth > 64)
        return nullptr;
    if (uint32_t(inForm->GetContextID()) == inID)
        return inForm;
    VFormObjectIterator objects(inForm);
    // The context of the object is passed on unchecked, because the test at the top of the call
    // turns a null form away.
    while (VFormObject* object = objects.Next())
        if (VFormContext* found = FindContextByID(inForm->GetSubformContextOf(object), inID, inDepth + 1))
            return found;
    return nullptr;
}

// The form context of an identifier among the data entry's contexts.
VFormContext* FindFormContextByID(AWatchContext& ioContext, uint32_t inID)
{
    // The search starts at the data entry's form and not at the current one, so a row of an outer
    // form is still found while code of a subform is running.
    return FindContextByID(AWatch_GetDataEntryForm(ioContext), inID);
}

VFormObject_runtime* FindObject(VFormContext* inForm, const VString& inName)
{
    // A null form, an unknown name and an object of another class all come back as null, so
    // callers need a single test.
    return inForm != nullptr ? dynamic_cast<VFormObject_runtime*>(inForm->FindObjectByName(inName)) : nullptr;
}

bool HasDataEntry(AWatchContext& ioContext) { return AWatch_GetDataEntryForm(ioContext) != nullptr; }

// A row that is expanded and asked for a forced refresh lists its children
// again; the refresh goes into them when the row is expanded.
bool ReloadWhenForced(AWatch& ioWatch, AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo)
{
    // The flag is read from the state passed in, which is the state of the row before its children
    // are touched.
    const bool expanded = (inInfo.flags & kWatchRow_Expanded) != 0;
    if (expanded && inForce) {
        // The old children go first, because Reload just adds rows: without this the list would
        // appear twice.
        TVDeleteChildren(ioContext.GetTree(), inRow);
        ioWatch.Reload(ioContext, inRow);
        // The children were listed a moment ago from current data, so false is returned although
        // the row is expanded.
        return false;
    }
    return expanded;
}

// Reads one text property. A missing property and one that is not a string are treated alike: the
// text is cleared, and the result is false if the property was required. So a row without
// "formName" still loads with an empty title, while one without "objectName" is refused.
bool ReadText(const VJSONObject* inObject, const char* inKey, VString& outText, bool inRequired)
{
    const VJSONValue value = inObject->GetProperty(VString(inKey));
    if (!value.IsString()) {
        outText.Clear();
        return !inRequired;
    }
    value.GetString(outText);
    return true;
}

}   // namespace

// ---------------------------------------------------------------------------
// The current form

VFormContext* AWatch_GetCurrentForm(AWatchContext& ioContext)
{
    // Without a link or a block there is no running code to take a form from, and the answer is
    // null.
    cctLink* link = ioContext.GetLink();
    calcblock* block = link != nullptr ? link->fBlock : nullptr;
    if (block == nullptr)
        return nullptr;
    // The form attached to the running block wins; the event source is asked just when the block
    // has none.
    if (VFormContext* form = block->GetFormContext())
        return form;
    IFormEventSource* source = GetFormEventSource();
    // The language context of the block is preferred, and that of the watch stands in when the
    // block has none. If neither exists, no running form can be looked up.
    VDBLanguageContext* language =
        block->GetLanguageContext() != nullptr ? block->GetLanguageContext() : ioContext.GetLanguageContext();
    return source != nullptr && language != nullptr ? source->GetRunningFormContext(language) : nullptr;
}

// Gives the form from which paths and identifiers are resolved. The current form may be a subform,
// so starting there would make the same path lead to different objects depending on the code being
// traced.
VFormContext* AWatch_GetDataEntryForm(AWatchContext& ioContext)
{
    VFormContext* form = AWatch_GetCurrentForm(ioContext);
    if (form == nullptr)
        return nullptr;
    // A cross cast: when the object returned by GetZ is itself a form context, it is the root and
    // no walk through the parents is needed.
    if (auto* entry = dynamic_cast<VFormContext*>(form->GetZ()))
        return entry;
    // A form without a window (loaded by the language): its outermost form.
    for (int32_t depth = 0; form->GetParentFormContext() != nullptr && depth < 64; ++depth)
        form = form->GetParentFormContext();
    return form;
}

// Builds the path from the inside out, starting at the context with this identifier and following
// host objects until a form has none. The outermost form therefore has an empty path, which
// AWatch_FindContextFromParentObjectNames turns back into the data entry's form.
VString AWatch_CollectParentObjectNames(AWatchContext& ioContext, uint32_t inContextID)
{
    VString path;
    VFormContext* form = FindFormContextByID(ioContext, inContextID);
    for (int32_t depth = 0; form != nullptr && depth < 64; ++depth) {
        // A form without a host object is the outermost one, and it adds no name of its own.
        auto* host = dynamic_cast<VFormObject_runtime*>(form->GetParentSubformObject());
        if (host == nullptr)
            break;
        // The new part is put before what has been gathered so far. With Lines found first and
        // Detail second, the path grows from "Lines to "Detail"Lines, which is the order the
        // lookup walks in.
        VString part;
        part.AppendUniChar(kPathMark);
        part.AppendString(host->GetName());
        part.AppendString(path);
        path = part;
        // Goes on with the form that contains the host, one level further out.
        form = host->GetFormContext();
    }
    return path;
}

// The reverse of AWatch_CollectParentObjectNames: walks down from the data entry's form, one
// subform per name. Null means that some name on the way is missing, is not a subform, or has no
// context at present. For "Detail"Lines the steps are an empty one at the first mark, Detail at
// the second and Lines after the loop.
VFormContext* AWatch_FindContextFromParentObjectNames(AWatchContext& ioContext, const VString& inPath)
{
    VFormContext* form = AWatch_GetDataEntryForm(ioContext);
    VString name;
    // Descends into the subform called name and clears the name for the next part. It changes both
    // form and name of the enclosing function.
    auto step = [&]() -> bool {
        // The mark at the start of a path arrives before any name has been read, so an empty name
        // must succeed without moving.
        if (name.IsEmpty())
            return true;
        VFormObject_runtime* object = FindObject(form, name);
        form = object != nullptr && object->IsSubform() ? form->GetSubformContextOf(object) : nullptr;
        name.Clear();
        return form != nullptr;
    };
    // Character positions in a VString count from 1, hence the start at 1 and the inclusive end.
    for (int32_t i = 1; form != nullptr && i <= inPath.GetLength(); ++i) {
        const UniChar c = inPath.GetUniChar(i);
        if (c == kPathMark) {
            if (!step())
                return nullptr;
        } else {
            name.AppendUniChar(c);
        }
    }
    // No mark follows the last name, so its step is taken here. For an empty path this step does
    // nothing and the data entry's form is returned.
    return form != nullptr && step() ? form : nullptr;
}

// ---------------------------------------------------------------------------
// AWatchCurrentFormObjectSources

void AWatchCurrentFormObjectSources::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    ioText = FormTitle(AWatch_GetCurrentForm(ioContext));
}

// The row is made expandable whether or not a form is running, so it can stay in the tree and fill
// up once a form appears.
void AWatchCurrentFormObjectSources::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    if (ioInfo->label != nullptr)
        GetLabelString(*ioInfo->label, ioContext, 0);
    ioInfo->value = nullptr;
    ioInfo->icon = ioInfo->expandedIcon = GetIconID();
    ioInfo->flags |= kWatchRow_Expandable;
}

// Remembers which form the children belong to, for UpdateContents to compare with. Without a
// current form nothing is added and fLoadedID keeps its value, so the caller has to reset it
// first.
void AWatchCurrentFormObjectSources::Reload(AWatchContext& ioContext, int32_t inRow)
{
    VFormContext* form = AWatch_GetCurrentForm(ioContext);
    if (form == nullptr)
        return;
    fLoadedID = uint32_t(form->GetContextID());
    AWatchFormObjectSources::LoadWithFormObjectSources(ioContext, form, inRow);
}

// Lists the children again when the refresh is forced or another form has become current. A
// collapsed row is left alone.
bool AWatchCurrentFormObjectSources::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce,
                                                    const TVItemInfo& inInfo)
{
    if ((inInfo.flags & kWatchRow_Expanded) == 0)
        return false;
    VFormContext* form = AWatch_GetCurrentForm(ioContext);
    // Having no form is expressed as 0, the same value fLoadedID has when nothing is listed.
    const uint32_t current = form != nullptr ? uint32_t(form->GetContextID()) : 0;
    if (inForce || current != fLoadedID) {
        TVDeleteChildren(ioContext.GetTree(), inRow);
        // Reset before Reload, which returns early without a form. If form 12 was listed and then
        // closed, 0 differs from 12, the children go and fLoadedID becomes 0; the next update
        // compares 0 with 0 and leaves the tree alone.
        fLoadedID = 0;
        Reload(ioContext, inRow);
    }
    return false;
}

// ---------------------------------------------------------------------------
// AWatchFormObjectSources

void AWatchFormObjectSources::LoadWithFormObjectSources(AWatchContext& ioContext, VFormContext* inForm, int32_t inRow)
{
    // Lists the named objects of one form as child rows. The current form category and the subform
    // rows share this method, and existing children must have been removed before the call.
    if (inForm == nullptr || ioContext.GetTree() == nullptr)
        return;
    // Several objects may share a name: each keeps its place in the form.
    std::multimap<VString, VFormObject_runtime*, NameLess> byName;
    // Objects without a name are left out, since rows are labelled with names and are found again
    // by them.
    VFormObjectIterator objects(inForm);
    while (VFormObject* object = objects.Next())
        if (auto* runtime = dynamic_cast<VFormObject_runtime*>(object); runtime != nullptr)
            if (!runtime->GetName().IsEmpty())
                byName.emplace(runtime->GetName(), runtime);
    const uint32_t id = uint32_t(inForm->GetContextID());
    // Redraw is off while rows are added and is turned on again at the end. An early return put
    // between the two calls would leave the tree frozen.
    TVSetRedraw(ioContext.GetTree(), false);
    // Each row goes first: going from the last name to the first leaves the
    // children in ascending name order.
    for (auto it = byName.rbegin(); it != byName.rend(); ++it) {
        // One object can give several rows, as the three tests are independent. Since a row is
        // inserted in front of those before it, a list box that has a value of its own shows its
        // value row above its list box row.
        VFormObject_runtime* object = it->second;
        // The subform row carries the identifier of the subform's own context, whereas the list
        // box and value rows carry that of the form containing the object. Their paths differ
        // accordingly: the path of a subform row ends with the name of the subform object itself.
        if (VFormContext* subform = object->IsSubform() ? inForm->GetSubformContextOf(object) : nullptr) {
            AWatchFormObjectSources row(uint32_t(subform->GetContextID()), object->GetName(), FormTitle(subform));
            (void)ioContext.AddWatch(inRow, -1, row);
        }
        if (dynamic_cast<VFormListBox*>(object) != nullptr) {
            AWatchSubFormObjectSources row(id, object->GetName());
            (void)ioContext.AddWatch(inRow, -1, row);
        }
        // Objects without a data source, or whose value is undefined at this moment, get no value
        // row.
        if (VDataSource* source = object->GetDataSource(); HasDefinedValue(source)) {
            AWatchFormObjectSource row(id, object->GetName(), VString(), source);
            (void)ioContext.AddWatch(inRow, -1, row);
        }
    }
    TVSetRedraw(ioContext.GetTree(), true);
}

// The path is enough to identify a subform, since it names the host objects from the outermost
// form inwards. InitTVItem fills it in, so a comparison says something just after that.
bool AWatchFormObjectSources::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchFormObjectSources*>(&inOther);
    return other != nullptr && other->fPath == fPath;
}

void AWatchFormObjectSources::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    // An identifier of 0 means the subform was not found, for example for a row read from a file
    // while its form is not shown.
    ioText = fContextID != 0 ? fFormName : VString("n/a");
}

// Completes the row in whichever direction is missing: a row made from a live form has the
// identifier and gains the path, one read from a file has the path and gains the identifier.
void AWatchFormObjectSources::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    ioInfo->label = nullptr;
    ioInfo->value = nullptr;
    ioInfo->icon = ioInfo->expandedIcon = GetIconID();
    // Without a data entry neither can be resolved, so the row gets no child flag and stays as it
    // is; a later call can complete it.
    if (!HasDataEntry(ioContext))
        return;
    ioInfo->flags |= kWatchRow_HasChildren;
    if (fContextID != 0) {
        // The path is worked out once and then kept, since it is what gets saved and what outlives
        // the context.
        if (fPath.IsEmpty())
            fPath = AWatch_CollectParentObjectNames(ioContext, fContextID);
        return;
    }
    // A row read from a file finds its subform again by its path.
    if (VFormContext* found = AWatch_FindContextFromParentObjectNames(ioContext, fPath)) {
        fContextID = uint32_t(found->GetContextID());
        fFormName = FormTitle(found);
        // Takes the name from the host actually found. If the form has no host, the name that was
        // read remains.
        if (auto* host = dynamic_cast<VFormObject_runtime*>(found->GetParentSubformObject()))
            fObjectName = host->GetName();
    }
}

void AWatchFormObjectSources::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    // The child rows are dropped and not kept hidden; Reload builds them from the live form again.
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

bool AWatchFormObjectSources::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce,
                                             const TVItemInfo& inInfo)
{
    return ReloadWhenForced(*this, ioContext, inRow, inForce, inInfo);
}

void AWatchFormObjectSources::Reload(AWatchContext& ioContext, int32_t inRow)
{
    // The context is looked up by its identifier on each reload instead of being held as a
    // pointer. Once the form has closed the lookup gives null, and the loading method then adds
    // nothing.
    LoadWithFormObjectSources(ioContext, FindFormContextByID(ioContext, fContextID), inRow);
}

// The three texts must be read in the order WriteToStream puts them, as nothing in the stream
// tells them apart. Reading stops at the first error.
VError AWatchFormObjectSources::ReadFromStream(VStream* ioStream, int32_t)
{
    VError err = ioStream->GetString(fObjectName);
    if (err == VE_OK)
        err = ioStream->GetString(fFormName);
    if (err == VE_OK)
        err = ioStream->GetString(fPath);
    // The identifier is not part of the saved data. Setting it to 0 makes InitTVItem find the
    // subform by its path.
    fContextID = 0;
    return err;
}

VError AWatchFormObjectSources::WriteToStream(VStream* ioStream) const
{
    VError err = ioStream->PutString(fObjectName);
    if (err == VE_OK)
        err = ioStream->PutString(fFormName);
    if (err == VE_OK)
        err = ioStream->PutString(fPath);
    return err;
}

bool AWatchFormObjectSources::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    // As after reading from a stream, 0 leaves it to InitTVItem to resolve the path.
    fContextID = 0;
    // The reads are chained, so a missing required text ends the load and the fields after it keep
    // their earlier values. The form name is optional because InitTVItem takes it anew from the
    // subform it finds.
    return ReadText(inObject, "objectName", fObjectName, true) && ReadText(inObject, "formName", fFormName, false) &&
           ReadText(inObject, "parentObjectNames", fPath, true);
}

bool AWatchFormObjectSources::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("objectName"), VJSONValue(fObjectName));
    (void)ioObject->SetProperty(VString("formName"), VJSONValue(fFormName));
    (void)ioObject->SetProperty(VString("parentObjectNames"), VJSONValue(fPath));
    return true;
}

// ---------------------------------------------------------------------------
// AWatchSubFormObjectSources

bool AWatchSubFormObjectSources::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchSubFormObjectSources*>(&inOther);
    return other != nullptr && other->fPath == fPath;
}

void AWatchSubFormObjectSources::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    ioText = fContextID != 0 ? VString("Listbox sub objects") : VString("n/a");
}

// Works like the subform row, except that the path leads to the form containing the list box. The
// list box itself is reached through fObjectName, which is therefore not changed here.
void AWatchSubFormObjectSources::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    ioInfo->label = nullptr;
    ioInfo->value = nullptr;
    ioInfo->icon = ioInfo->expandedIcon = GetIconID();
    if (!HasDataEntry(ioContext))
        return;
    ioInfo->flags |= kWatchRow_HasChildren;
    if (fContextID != 0) {
        if (fPath.IsEmpty())
            fPath = AWatch_CollectParentObjectNames(ioContext, fContextID);
    } else if (VFormContext* found = AWatch_FindContextFromParentObjectNames(ioContext, fPath)) {
        fContextID = uint32_t(found->GetContextID());
    }
}

void AWatchSubFormObjectSources::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

bool AWatchSubFormObjectSources::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce,
                                                const TVItemInfo& inInfo)
{
    return ReloadWhenForced(*this, ioContext, inRow, inForce, inInfo);
}

// Lists the parts of a list box that have a value. The chain of lookups gives null if the form has
// closed, the object is gone or it is no longer a list box, and then no rows are added.
void AWatchSubFormObjectSources::Reload(AWatchContext& ioContext, int32_t inRow)
{
    auto* grid = dynamic_cast<VFormListBox*>(FindObject(FindFormContextByID(ioContext, fContextID), fObjectName));
    if (grid == nullptr || ioContext.GetTree() == nullptr)
        return;
    std::vector<VString> names;
    grid->GetSubObjectNames(names);
    std::sort(names.begin(), names.end(), NameLess());
    TVSetRedraw(ioContext.GetTree(), false);
    // Insertion at the front reverses the order, so the sorted names are walked backwards: for A,
    // B, C the rows go in as C, B, A and read A, B, C.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // A part is addressed by a reference made from its name. The list box, not the part, is
        // asked for the source.
        const VFormObjectRef reference(*it);
        VDataSource* source = grid->GetDataSource(&reference);
        if (!HasDefinedValue(source))
            continue;
        // The row keeps both names, the list box's as object name and the part's as sub-object
        // name, because CollectDataSource needs the first to reach the second.
        AWatchFormObjectSource row(fContextID, fObjectName, *it, source);
        (void)ioContext.AddWatch(inRow, -1, row);
    }
    TVSetRedraw(ioContext.GetTree(), true);
}

// Reads the object name and then the path, the order in which they are written. There is no form
// name here, so this layout differs from that of the subform row.
VError AWatchSubFormObjectSources::ReadFromStream(VStream* ioStream, int32_t)
{
    VError err = ioStream->GetString(fObjectName);
    if (err == VE_OK)
        err = ioStream->GetString(fPath);
    fContextID = 0;
    return err;
}

VError AWatchSubFormObjectSources::WriteToStream(VStream* ioStream) const
{
    VError err = ioStream->PutString(fObjectName);
    if (err == VE_OK)
        err = ioStream->PutString(fPath);
    return err;
}

bool AWatchSubFormObjectSources::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    fContextID = 0;
    return ReadText(inObject, "objectName", fObjectName, true) && ReadText(inObject, "parentObjectNames", fPath, true);
}

bool AWatchSubFormObjectSources::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("objectName"), VJSONValue(fObjectName));
    (void)ioObject->SetProperty(VString("parentObjectNames"), VJSONValue(fPath));
    return true;
}

// ---------------------------------------------------------------------------
// AWatchFormObjectSource

AWatchFormObjectSource::AWatchFormObjectSource(uint32_t inContextID, const VString& inObjectName,
                                               const VString& inSubObject, VDataSource* inSource)
    : AWatchIndexable(eWatchType_FormObjectSource), fContextID(inContextID), fObjectName(inObjectName),
      fSubObjectName(inSubObject), fSource(inSource)
{}

bool AWatchFormObjectSource::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchFormObjectSource*>(&inOther);
    return other != nullptr && other->fObjectName == fObjectName && other->fSubObjectName == fSubObjectName;
}

// Finds the data source again from the names alone: path to form, object name to object, and
// sub-object name to list box part if there is one. fPath must be filled in beforehand for an
// object inside a subform, since an empty path means the data entry's form.
void AWatchFormObjectSource::CollectDataSource(AWatchContext& ioContext)
{
    // Cleared first, so that failing at any step below leaves no source instead of the previous
    // one.
    fSource = nullptr;
    auto* object = FindObject(AWatch_FindContextFromParentObjectNames(ioContext, fPath), fObjectName);
    if (object == nullptr)
        return;
    // An empty sub-object name means the value of the object itself. If a name is given but the
    // object is not a list box, the source stays null.
    if (fSubObjectName.IsEmpty()) {
        fSource = object->GetDataSource();
    } else if (auto* grid = dynamic_cast<VFormListBox*>(object)) {
        const VFormObjectRef reference(fSubObjectName);
        fSource = grid->GetDataSource(&reference);
    }
}

// Builds the label in the order name, index, then, when types are asked for, source pointer,
// separator and type. A list box part is labelled with its own name, not with that of the list
// box.
void AWatchFormObjectSource::GetLabelString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    ioText = fSubObjectName.IsEmpty() ? fObjectName : fSubObjectName;
    VString index;
    BuildIndexString(index, ioContext, inOptions);
    ioText.AppendString(index);
    if ((inOptions & kWatchText_Types) == 0)
        return;
    ioText.AppendUniChar(u' ');
    if (fSource) {
        // RetainSourcePointer hands over a reference, which is released below once the text has
        // been made. It can be null, hence the test before Release.
        V8ZPointer* pointer = fSource->RetainSourcePointer();
        VString text;
        V8ZPointer::ToString(pointer, ioContext.GetLanguageContext(), text);
        ioText.AppendString(text);
        if (pointer != nullptr)
            pointer->Release();
    }
    VString separator;
    gs(separator, 852, 10);
    // A plain colon and space stand in when the localized separator comes back empty, so the name
    // and the type do not run together.
    ioText.AppendString(separator.IsEmpty() ? VString(": ") : separator);
    int16_t length = 0;
    VString className;
    // Fills in the length as well, which TypeKindToString needs to name the type. For an object
    // with a known class, the class name is shown instead of the general type.
    const uint8_t kind = GetVarKind(ioContext, &length, &className);
    if (kind == CV_Object && !className.IsEmpty()) {
        ioText.AppendString(className);
    } else {
        VString type;
        TypeKindToString(kind, length, type);
        ioText.AppendString(type);
    }
}

void AWatchFormObjectSource::_aGetCV(champvar_template<256>* outValue, AWatchContext&) const
{
    // Set before anything can fail, so a missing source or a failed read leaves the caller with an
    // undefined value.
    outValue->fKind = CV_Undefined;
    if (!fSource)
        return;
    // Stays in scope for both the read and the copy, so that neither reports errors while the
    // debugger is just displaying a value.
    StSilentErrors silent;
    champvar_template<256> shallow;
    // The value is read into a local cell and then cloned, so the caller gets a copy of its own.
    // If the clone fails the kind is set to undefined again, whatever the clone had put there.
    if (fSource->GetValue(shallow) == kDS_OK && !copycv_clone(&shallow, outValue, false))
        outValue->fKind = CV_Undefined;
}

// Returns true just when the data source accepts the new value. A row without a source, or one
// that may not be edited at present, refuses at once.
bool AWatchFormObjectSource::SetValueString(const VString& inText, AWatchContext& ioContext)
{
    if (!fSource || !IsOKToEditValue(ioContext))
        return false;
    StSilentErrors silent;
    champvar_template<256> cell;
    cell.fKind = CV_Undefined;
    // The current value is loaded first because the text is put into it at the row's indexes, and
    // the whole cell is then written back.
    _aGetCV(&cell, ioContext);
    StringToChampVar(inText, &cell, GetIndex(), GetIndex2());
    return fSource->SetValue(cell, kDSOpt_HandOver | kDSOpt_Convert | kDSOpt_BoolsAsNumbers) == kDS_OK;
}

// The caller receives a reference of its own and has to release it; without a source it gets null.
VDataSource* AWatchFormObjectSource::RetainDataSourceForReload(AWatchContext&) const
{
    return fSource ? fSource.Retain() : nullptr;
}

void AWatchFormObjectSource::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    if (HasDataEntry(ioContext)) {
        // A row read from a file has no source and looks it up by path. A row just listed has its
        // source from the constructor and needs its path, which later lookups and saving rely on.
        if (!fSource)
            CollectDataSource(ioContext);
        else if (fPath.IsEmpty())
            fPath = AWatch_CollectParentObjectNames(ioContext, fContextID);
    }
    // Called last, and also without a data entry, so that the base class sees the source if one
    // was found.
    AWatchIndexable::InitTVItem(ioInfo, ioContext);
}

bool AWatchFormObjectSource::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce,
                                            const TVItemInfo& inInfo)
{
    // The object may be gone, or shown again by a new form: looked up anew.
    CollectDataSource(ioContext);
    // The base class refreshes the row after the lookup, so it works with the source just found
    // and not with one of a closed form.
    return AWatchIndexable::UpdateContents(ioContext, inRow, inForce, inInfo);
}

VError AWatchFormObjectSource::ReadFromStream(VStream* ioStream, int32_t)
{
    VError err = ioStream->GetString(fObjectName);
    if (err == VE_OK)
        err = ioStream->GetString(fSubObjectName);
    if (err == VE_OK)
        err = ioStream->GetString(fPath);
    // Neither the identifier nor the source is saved. Clearing both, even after a read error,
    // makes InitTVItem look the object up by its path.
    fContextID = 0;
    fSource = nullptr;
    return err;
}

VError AWatchFormObjectSource::WriteToStream(VStream* ioStream) const
{
    VError err = ioStream->PutString(fObjectName);
    if (err == VE_OK)
        err = ioStream->PutString(fSubObjectName);
    if (err == VE_OK)
        err = ioStream->PutString(fPath);
    return err;
}

bool AWatchFormObjectSource::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    fContextID = 0;
    fSource = nullptr;
    // The sub-object name is optional: when it is absent the row stands for the value of the
    // object itself.
    return ReadText(inObject, "objectName", fObjectName, true) &&
           ReadText(inObject, "subformObjectName", fSubObjectName, false) &&
           ReadText(inObject, "parentObjectNames", fPath, true);
}

bool AWatchFormObjectSource::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("objectName"), VJSONValue(fObjectName));
    (void)ioObject->SetProperty(VString("subformObjectName"), VJSONValue(fSubObjectName));
    (void)ioObject->SetProperty(VString("parentObjectNames"), VJSONValue(fPath));
    return true;
}

// ---------------------------------------------------------------------------
// The drawing profile

namespace {

// The data entry whose window shows the current form, or null.
saisierec_runtime* DataEntryOf(AWatchContext& ioContext)
{
    // Starts from the current form, which may be a subform. Both a form without a window and the
    // lack of any form end up as null.
    VFormContext* form = AWatch_GetCurrentForm(ioContext);
    return form != nullptr ? dynamic_cast<saisierec_runtime*>(form->GetZ()) : nullptr;
}

// Gives 0 when there are no durations or no average for the cycle, so the text built from it has a
// number in any case.
int32_t AverageMilliseconds(const VFormDurations* inDurations, int32_t inCycle)
{
    int32_t milliseconds = 0;
    if (inDurations == nullptr || !inDurations->GetAverageMilliseconds(inCycle, &milliseconds))
        return 0;
    return milliseconds;
}

}   // namespace

void AWatchFormObjectsPaintDurations::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    // Cleared before the data entry is looked for, so the row shows nothing when no form is on
    // screen.
    ioText.Clear();
    saisierec_runtime* entry = DataEntryOf(ioContext);
    if (entry == nullptr)
        return;
    VString name;
    VFormInfo::GetDecoratedName(entry->GetDatabase(), entry->GetTable(), entry->GetFormName(), name);
    // Read once, so that the paint and the resize averages refer to the same cycle.
    const int32_t cycle = entry->GetPaintCycle();
    // With the name F and averages of 12 and 3 the text is "F", Paint = 12 ms, Resize = 3 ms.
    const std::string text =
        "\"" + name.ToStdString() +
        "\", Paint = " + std::to_string(AverageMilliseconds(entry->GetDrawingDurations(), cycle)) +
        " ms, Resize = " + std::to_string(AverageMilliseconds(entry->GetResizeDurations(), cycle)) + " ms";
    ioText = VString(text.c_str());
}

void AWatchFormObjectsPaintDurations::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    if (ioInfo->label != nullptr)
        GetLabelString(*ioInfo->label, ioContext, 0);
    ioInfo->value = nullptr;
    ioInfo->icon = ioInfo->expandedIcon = GetIconID();
    // Drops the label-only flag, because this row has a value text as well, and leaves the other
    // flags as they came in.
    ioInfo->flags = (ioInfo->flags & ~uint32_t(kWatchRow_LabelOnly)) | kWatchRow_Expandable;
}

void AWatchFormObjectsPaintDurations::Reload(AWatchContext& ioContext, int32_t inRow)
{
    saisierec_runtime* entry = DataEntryOf(ioContext);
    if (entry == nullptr)
        return;
    // Remembers the cycle the children were listed for; UpdateContents compares it with the
    // running one.
    fCycle = entry->GetPaintCycle();
    ReloadFormContext(ioContext, inRow, fCycle, entry);
}

// Lists the children again when the form has been painted since. The force argument is ignored:
// within one cycle the measurements are taken as unchanged.
bool AWatchFormObjectsPaintDurations::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool,
                                                     const TVItemInfo& inInfo)
{
    if ((inInfo.flags & kWatchRow_Expanded) == 0)
        return true;
    saisierec_runtime* entry = DataEntryOf(ioContext);
    if (entry != nullptr && entry->GetPaintCycle() == fCycle)
        return true;
    TVDeleteChildren(ioContext.GetTree(), inRow);
    // Marks the list as belonging to no cycle. If there is no data entry now, Reload returns early
    // and this value stays, so the cycle of a form shown later is seen as different.
    fCycle = -1;
    Reload(ioContext, inRow);
    return true;
}

// Adds the objects of one form under a row, slowest first, and calls itself for subforms so that
// their objects appear beneath the subform's row. The cycle is passed down so that all levels are
// measured alike.
void AWatchFormObjectsPaintDurations::ReloadFormContext(AWatchContext& ioContext, int32_t inRow, int32_t inCycle,
                                                        VFormContext* inForm)
{
    if (inForm == nullptr || ioContext.GetTree() == nullptr)
        return;
    // By their sum over the recent cycles; of equal sums the first object.
    std::map<uint64_t, VFormObject_runtime*> bySum;
    for (int32_t i = 0; i < inForm->GetObjectCount(); ++i) {
        auto* object = dynamic_cast<VFormObject_runtime*>(inForm->GetObjectAt(i));
        VFormDurations* durations = object != nullptr ? object->GetPaintDurations(false) : nullptr;
        uint64_t sum = 0;
        // Objects without a sum for this cycle are left out, and a subform left out in this way
        // takes its own objects with it.
        if (durations != nullptr && durations->GetSum(inCycle, &sum, nullptr))
            (void)bySum.emplace(sum, object);
    }
    // Here rows are added one after another, unlike the lists sorted by name: -1 stands for the
    // first place, then each row follows the one before. Sums of 5, 40 and 12 give rows in the
    // order 40, 12, 5.
    int32_t previous = -1;
    for (auto it = bySum.rbegin(); it != bySum.rend(); ++it) {
        VFormObject_runtime* object = it->second;
        // Stays 0 for an object that has no record or whose record is not a lienobj.
        uint8_t controlKind = 0;
        if (obj** record = object->GetRecord(); record != nullptr)
            if (const auto* link = dynamic_cast<const lienobj*>(*record))
                controlKind = link->controlKind;
        AWatchFormObjectPaintDuration row(object->GetName(), object->GetType(), controlKind,
                                          object->GetPaintDurations(false));
        const int32_t added = ioContext.AddWatch(inRow, previous, row);
        // A row that could not be added is skipped along with its subform. The previous row is
        // kept, so the next one still has a valid place to follow.
        if (added == -1)
            continue;
        previous = added;
        if (VFormContext* subform = object->IsSubform() ? inForm->GetSubformContextOf(object) : nullptr)
            ReloadFormContext(ioContext, added, inCycle, subform);
    }
}

AWatchFormObjectPaintDuration::AWatchFormObjectPaintDuration(const VString& inName, uint8_t inType,
                                                             uint8_t inControlKind, VFormDurations* inDurations)
    : AWatch(eWatchType_PaintDuration), fName(inName), fObjectType(inType), fControlKind(inControlKind),
      fDurations(inDurations)
{}

bool AWatchFormObjectPaintDuration::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const auto* other = dynamic_cast<const AWatchFormObjectPaintDuration*>(&inOther);
    return other != nullptr && other->fName == fName;
}

// Type 9 takes its name from the control table by control kind; other types use the type table and
// ignore the kind. So 9 with 4 gives "checkbox", and 22 gives "listbox". The result is an empty
// text, not null, for a gap such as type 0 or kind 33 and for numbers past the end, so callers can
// build a VString from it directly.
const char* AWatchFormObjectPaintDuration::TypeName(uint8_t inType, uint8_t inControlKind)
{
    // The position in the table is the type value, so entries may not be moved or removed; unused
    // values need their null. Entry 9 is null because that type is answered from the other table.
    static const char* const kTypes[] = {
        nullptr, "field", "rectangle", "label",    "circle",     "text",    "line",      "icon",   "xpolyg",
        nullptr, "image", "subform",   "xcetexte", "znewlayout", "saisie2", "calczone2", "texte2", "debutpage",
        "group", "grid",  "groupObj",  "image",    "listbox",    "webview", "cplugin",   "write",  "view"};
    // Indexed by control kind in the same way, from 0 to 36. Some kinds share a name: 2 and 28
    // both read "push button".
    static const char* const kControls[] = {"textedit",
                                            "textedit",
                                            "push button",
                                            "radio button",
                                            "checkbox",
                                            "popup",
                                            "scrollable area",
                                            "invisible",
                                            "inbersable",
                                            "radio image",
                                            "graphic",
                                            "plugin",
                                            "thermo",
                                            "ruler",
                                            "dial",
                                            "oldvarvers3",
                                            "tab",
                                            "picture menu",
                                            "buttonFrame3D",
                                            "checkBoxFrame3D",
                                            "radioFrame3D",
                                            "dropDown",
                                            "buttonGrid",
                                            "tree list",
                                            "hierarchical popup",
                                            "combo box",
                                            "dropdown or combo",
                                            "flip flop picture",
                                            "push button",
                                            "splitter",
                                            "MenuForm",
                                            "ButtonAndMenu",
                                            "ScrollBar",
                                            nullptr,
                                            "listbox array",
                                            "listbox field",
                                            "listview"};
    if (inType == 9)
        return inControlKind < std::size(kControls) && kControls[inControlKind] != nullptr ? kControls[inControlKind]
                                                                                           : "";
    return inType < std::size(kTypes) && kTypes[inType] != nullptr ? kTypes[inType] : "";
}

// With types shown, an object Total of type 1 reads "Total : field". A type without a name leaves
// nothing after the colon.
void AWatchFormObjectPaintDuration::GetLabelString(VString& ioText, AWatchContext&, uint32_t inOptions) const
{
    ioText = fName;
    if ((inOptions & kWatchText_Types) == 0)
        return;
    ioText.AppendString(VString(" : "));
    ioText.AppendString(VString(TypeName(fObjectType, fControlKind)));
}

// Shows the average for the paint cycle running now, such as "7 ms". Unlike the row for the whole
// form, it stays empty instead of showing 0 when nothing was measured.
void AWatchFormObjectPaintDuration::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    ioText.Clear();
    saisierec_runtime* entry = DataEntryOf(ioContext);
    int32_t milliseconds = 0;
    if (entry == nullptr || !fDurations || !fDurations->GetAverageMilliseconds(entry->GetPaintCycle(), &milliseconds))
        return;
    ioText = VString((std::to_string(milliseconds) + " ms").c_str());
}

// Just the name is saved. A row read back has no durations, so its value text is empty.
VError AWatchFormObjectPaintDuration::ReadFromStream(VStream* ioStream, int32_t)
{
    fDurations = nullptr;
    return ioStream->GetString(fName);
}

VError AWatchFormObjectPaintDuration::WriteToStream(VStream* ioStream) const { return ioStream->PutString(fName); }

bool AWatchFormObjectPaintDuration::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    // Durations belong to a live object and cannot be restored from text, so a loaded row starts
    // without them.
    fDurations = nullptr;
    return ReadText(inObject, "objectName", fName, true);
}

bool AWatchFormObjectPaintDuration::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("objectName"), VJSONValue(fName));
    return true;
}
