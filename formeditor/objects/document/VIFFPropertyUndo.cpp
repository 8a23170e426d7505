// The undo records of property changes in a binary form, and the choice of
// the records for a property by its family.
#include "formeditor/objects/document/detail/VIFFPropertyUndo.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"

namespace {

using Id = LayoutObject::ObjectProperty;

// Two nulls are equal and a null never equals a value. Otherwise both the kind and the text must
// agree, so values of different kinds differ even when they read the same.
bool SameValue(const ovak::VJSONLayoutCommand& inA, const ovak::VJSONLayoutCommand& inB)
{
    if (inA.IsNull() || inB.IsNull())
        return inA.IsNull() == inB.IsNull();
    return inA.GetJSONValueKind() == inB.GetJSONValueKind() && inA.GetString().EqualToString(inB.GetString(), true);
}

// The ids of a family: single ids and inclusive ranges.
struct IdRange {
    Id first, last;
};

// Both ends count: {218, 218} gives one id and {222, 226} gives five. The order of the ranges is
// kept, and it becomes the order in which a record reads its values and puts them back.
std::vector<Id> Expand(std::initializer_list<IdRange> inRanges)
{
    std::vector<Id> out;
    for (const IdRange& r : inRanges)
        for (Id id = r.first; id <= r.last; ++id)
            out.push_back(id);
    return out;
}

bool Contains(const std::vector<Id>& inIDs, Id inID)
{
    return std::find(inIDs.begin(), inIDs.end(), inID) != inIDs.end();
}

}   // namespace

// ---- The values of a family

VIFFPropertyValuesCmd::VIFFPropertyValuesCmd(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects,
                                             Ids inIDs, Kept inKept)
    : fDocument(ioDocument), fIDs(std::move(inIDs)), fKept(inKept)
{
    // The values are read now, so a record has to be made before the property is changed. Null
    // objects are passed over.
    for (const LayoutObject* o : inObjects)
        if (o != nullptr)
            Read(fDocument.PlaceOf(o), *o);
}

// Adds one entry for the object, with the values it can give for the ids of the family. The entry
// is added even when it stays empty.
void VIFFPropertyValuesCmd::Read(const VIFFLayoutContent::ObjectPlace& inPlace, const LayoutObject& inObject)
{
    Entry entry;
    entry.place = inPlace;
    for (Id id : fIDs) {
        // Ids that this object does not handle are left out, which lets one family list serve
        // objects of different classes.
        if (VIFFLayoutContent::ObjectCanHandleProperty(inObject, id) == 0)
            continue;
        ovak::VJSONLayoutCommand value(id);
        if (fDocument.GetObjectValue(inObject, id, &value))
            entry.values.emplace_back(id, std::move(value));
    }
    // hasDescription is set even if the description itself is null. Run can then tell an object
    // that had none, and must get null back, from one whose description was not recorded.
    if (const VIFFDescriptions* kept = VIFFDescriptionsOf(const_cast<LayoutObject*>(&inObject));
        kept != nullptr && GetKept() != kValuesOnly) {
        // Descriptions are copied on write and shared by the objects that
        // have the same: the one in force is kept as it is.
        entry.hasDescription = true;
        entry.description = GetKept() == kFontDescription ? kept->font : kept->drawing;
    }
    fEntries.push_back(std::move(entry));
}

// BuildPropertyUndo drops records for which this is false. A recorded description counts as
// something to undo, even a null one.
bool VIFFPropertyValuesCmd::HasValues() const
{
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [](const Entry& e) { return !e.values.empty() || e.hasDescription; });
}

// Puts the kept state back and returns the record that does the opposite, which the caller owns.
// Null means that an object was not found, and then nothing has been changed.
ovak::VUndoCmd* VIFFPropertyValuesCmd::Run()
{
    std::unique_ptr<VIFFPropertyValuesCmd> reverse(NewEmpty());
    std::vector<LayoutObject*> objects;
    // Every place is looked up and its present state read before the first change. A missing
    // object can thus still end the run cleanly, and the reverse record sees no half restored
    // state.
    for (const Entry& entry : fEntries) {
        LayoutObject* o = fDocument.ObjectAt(entry.place);
        if (o == nullptr)
            return nullptr;
        objects.push_back(o);
        reverse->Read(entry.place, *o);
    }
    for (size_t i = 0; i < fEntries.size(); ++i)
        for (auto& [id, saved] : fEntries[i].values) {
            ovak::VJSONLayoutCommand now(id);
            // Values that are already right are not set again, which spares the object whatever
            // setting them would bring with it.
            if (fDocument.GetObjectValue(*objects[i], id, &now) && SameValue(now, saved))
                continue;
            // SetObjectValue gets a pointer through which it could change the command, so it is
            // handed a copy and the record keeps its own value.
            ovak::VJSONLayoutCommand value(saved);
            (void)fDocument.SetObjectValue(*objects[i], id, &value);
        }
    // Descriptions go back after all the values, because setting a value may itself alter the
    // description. In the other order the kept one could be changed again.
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (VIFFDescriptions* kept = VIFFDescriptionsOf(objects[i]); kept != nullptr && fEntries[i].hasDescription)
            (GetKept() == kFontDescription ? kept->font : kept->drawing) = fEntries[i].description;
    fDocument.Touch(true);
    return reverse.release();
}

// ---- Names

VUndoObjectNameCmd::VUndoObjectNameCmd(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects)
    : fDocument(ioDocument)
{
    // Unlike the records of values, this one does not test for null: the caller must pass real
    // objects.
    for (const LayoutObject* o : inObjects)
        fNames.emplace_back(fDocument.PlaceOf(o), o->GetName());
}

ovak::VUndoCmd* VUndoObjectNameCmd::Run()
{
    std::unique_ptr<VUndoObjectNameCmd> reverse(new VUndoObjectNameCmd(fDocument));
    // This pass only looks up and reads, so a missing object ends the run before any name has
    // changed.
    for (const auto& [place, name] : fNames) {
        LayoutObject* o = fDocument.ObjectAt(place);
        if (o == nullptr)
            return nullptr;
        reverse->fNames.emplace_back(place, o->GetName());
    }
    // A reference into the header, so that assigning to it below renames the anchor in the form
    // itself.
    ovak::VString& anchor = fDocument.GetHeader().sizeAnchor;
    for (const auto& [place, name] : fNames) {
        LayoutObject* o = fDocument.ObjectAt(place);
        // The anchor refers to an object by name and has to follow it. If the object is now "B"
        // and was "A", an anchor "B" becomes "A". The comparison needs the present name and so
        // must come before SetName.
        if (!anchor.IsEmpty() && anchor.EqualToString(o->GetName()))
            anchor = name;
        o->SetName(name);
    }
    fDocument.Touch(true);
    return reverse.release();
}

// ---- Bounds

VUndoChangeBounds::VUndoChangeBounds(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects)
    : fDocument(ioDocument)
{
    for (const LayoutObject* o : inObjects)
        fBounds.emplace_back(fDocument.PlaceOf(o), o->GetBounds());
}

ovak::VUndoCmd* VUndoChangeBounds::Run()
{
    std::unique_ptr<VUndoChangeBounds> reverse(new VUndoChangeBounds(fDocument));
    // As with names, all places are checked and the present bounds read before anything moves.
    for (const auto& [place, bounds] : fBounds) {
        LayoutObject* o = fDocument.ObjectAt(place);
        if (o == nullptr)
            return nullptr;
        reverse->fBounds.emplace_back(place, o->GetBounds());
    }
    // ObjectAt is not tested again, since the pass above has found each of these places and moving
    // an object leaves the order of the page alone.
    for (const auto& [place, bounds] : fBounds)
        fDocument.ObjectAt(place)->SetBounds(bounds);
    fDocument.Touch(true);
    return reverse.release();
}

// ---- A list box's view

VUndoListBoxColumnsCountCmd::VUndoListBoxColumnsCountCmd(VIFFLayoutContent& ioDocument, VLayoutGrid& inGrid)
    : fDocument(ioDocument), fPlace(ioDocument.PlaceOf(&inGrid))
{
    Read(inGrid);
}

void VUndoListBoxColumnsCountCmd::Read(const VLayoutGrid& inGrid)
{
    // fBag is set only if the grid could be saved. It stays null otherwise, and Run then refuses
    // to work.
    auto bag = ovak::AdoptRef(new ovak::VValueBag());
    ovak::VString element;
    if (inGrid.SaveToBag(*bag, element))
        fBag = bag;
}

ovak::VUndoCmd* VUndoListBoxColumnsCountCmd::Run()
{
    // The place may now hold nothing or an object of another class; the cast gives null for both.
    auto* grid = dynamic_cast<VLayoutGrid*>(fDocument.ObjectAt(fPlace));
    if (grid == nullptr || fBag == nullptr)
        return nullptr;
    std::unique_ptr<VUndoListBoxColumnsCountCmd> reverse(new VUndoListBoxColumnsCountCmd(fDocument, fPlace));
    // The present columns must be saved before they are removed below. If that fails, the run
    // stops while the grid is still whole, as there would be no way back.
    reverse->Read(*grid);
    if (!reverse->IsKept())
        return nullptr;
    // The view is emptied of its columns and takes the kept ones back, its
    // parts made again from them.
    if (const int32_t columns = grid->GetGridColumnCount(); columns > 0)
        grid->RemoveColumns(1, columns);
    // The columns in the bag would otherwise join those already there. Removal counts from 1, so a
    // grid with three columns is emptied with RemoveColumns(1, 3).
    grid->LoadFromBag(*fBag);
    fDocument.Touch(true);
    return reverse.release();
}

// ---- Events

VUndoScriptFlagsCmd::VUndoScriptFlagsCmd(VIFFLayoutContent& ioDocument, LayoutObject& inObject)
    : fDocument(ioDocument), fPlace(ioDocument.PlaceOf(&inObject))
{
    // An object without script flags leaves fFlags at its initial value; BuildPropertyUndo makes
    // this record only for objects that have them.
    if (const uint64_t* flags = VIFFScriptFlagsOf(&inObject))
        fFlags = *flags;
}

ovak::VUndoCmd* VUndoScriptFlagsCmd::Run()
{
    uint64_t* flags = VIFFScriptFlagsOf(fDocument.ObjectAt(fPlace));
    if (flags == nullptr)
        return nullptr;
    // The reverse record takes the present flags by value, so it has to be made before the next
    // line overwrites them.
    auto* reverse = new VUndoScriptFlagsCmd(fDocument, fPlace, *flags);
    *flags = fFlags;
    fDocument.Touch(true);
    return reverse;
}

// ---- The form's settings

VUndoFormPropCmd::VUndoFormPropCmd(VIFFLayoutContent& ioDocument)
    : fDocument(ioDocument), fHeader(ioDocument.GetHeader())
{}

ovak::VUndoCmd* VUndoFormPropCmd::Run()
{
    // The constructor copies the whole header as it is now, so this must come before the header is
    // replaced.
    auto* reverse = new VUndoFormPropCmd(fDocument);
    // A reference to the live header, not a copy. The two comparisons have to be made before the
    // assignment below, after which they would find no difference.
    const VIFFFormProperties& now = fDocument.GetHeader().properties;
    // The form list's record follows the access groups put back, as it
    // followed their change.
    const bool use = now.codepass != fHeader.properties.codepass,
               edition = now.modifpass != fHeader.properties.modifpass;
    // The whole header goes back, not only its properties, so the size anchor returns with it.
    fDocument.GetHeader() = fHeader;
    if (use)
        (void)fDocument.SetFormListAccess(int16_t(fHeader.properties.codepass), false);
    if (edition)
        (void)fDocument.SetFormListAccess(int16_t(fHeader.properties.modifpass), true);
    fDocument.Touch(false);
    return reverse;
}

// ---- Places

VIFFLayoutContent::ObjectPlace VIFFLayoutContent::PlaceOf(const LayoutObject* inObject) const
{
    // Pages are counted from 0 and searched up to the last one. A null object, or one on no page,
    // gives a default ObjectPlace.
    for (int16_t page = 0; inObject != nullptr && page <= GetLastPage(); ++page) {
        // The rank is the object's position in the walk of its page, so {1, 2} is the third object
        // met on page 1. Records keep places because a pointer would not outlive an object that is
        // made again. A place holds as long as the order of the page is the same.
        int32_t rank = 0;
        for (LayoutObjectIterator it(GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
             it.Advance(), ++rank)
            if (it.GetCurrent() == inObject)
                return ObjectPlace{page, rank};
    }
    return ObjectPlace{};
}

LayoutObject* VIFFLayoutContent::ObjectAt(const ObjectPlace& inPlace) const
{
    // The page is checked before it is used to fetch the first object. A rank past the end needs
    // no check, as the walk then runs out and gives null.
    if (inPlace.page < 0 || inPlace.page > GetLastPage() || inPlace.rank < 0)
        return nullptr;
    int32_t rank = 0;
    // The iterator must get the same flags as in PlaceOf; with others the ranks would count
    // different objects.
    for (LayoutObjectIterator it(GetFirstObject(inPlace.page), false, true, true); it.GetCurrent() != nullptr;
         it.Advance(), ++rank)
        if (rank == inPlace.rank)
            return it.GetCurrent();
    return nullptr;
}

bool VIFFLayoutContent::GetObjectValue(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                       ovak::VJSONLayoutCommand* ioCommand) const
{
    // The database properties are asked first, and the object's own are tried only if those do not
    // answer. False means that neither has a value for the id.
    if (GetDatabaseProperty(inObject, inID, ioCommand))
        return true;
    return ObjectGetProperty(inObject, inID, ioCommand);
}

// ---- The records of a property change

std::vector<std::unique_ptr<ovak::VUndoCmd>> VIFFLayoutContent::BuildPropertyUndo(LayoutObject::ObjectProperty inID)
{
    // An empty result tells the caller to keep the change in packed form. The records read their
    // values as they are built, so this has to run before the change.
    std::vector<std::unique_ptr<ovak::VUndoCmd>> out;
    const std::vector<LayoutObject*> selected = GetSelection();
    // With nothing selected the property belongs to the form, and one record of its settings
    // serves for any id.
    if (selected.empty()) {
        out.push_back(std::make_unique<VUndoFormPropCmd>(*this));
        return out;
    }
    // The selected objects and what they hold, in the walk's order.
    std::vector<LayoutObject*> objects;
    for (LayoutObjectIterator it(GetFirstObject(fCurrentPage), false, true, true); it.GetCurrent() != nullptr;
         it.Advance()) {
        LayoutObject* top = it.GetCurrent();
        // Selection is tested on the outermost parent, so an object inside a selected group is
        // taken although it is not selected itself. Only the current page is walked.
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        if (top->IsSelected())
            objects.push_back(it.GetCurrent());
    }
    // A field object's table and field are set by name one after the
    // other (a table takes a field of its own): they keep the packed form.
    if (inID == 240 || inID == 251)
        return {};
    // What a change reaches: the objects, a list box itself, or while its
    // columns are edited the parts selected (columns, headers, footers).
    // The parts a list box's colours and fonts have are all kept.
    std::vector<LayoutObject*> reached, everyPart;
    for (LayoutObject* o : objects) {
        // The walk also meets the parts of list boxes. They are set aside here, since a change to
        // the box does not count as one to its parts unless the branch below adds them.
        if (o->GetSubObjectKind() != 0) {
            everyPart.push_back(o);
            continue;
        }
        const auto* grid = dynamic_cast<const VLayoutGrid*>(o);
        if (grid == nullptr || !grid->IsBeingBuilt()) {
            reached.push_back(o);
            continue;
        }
        // While its columns are edited, the box itself is not added: only its selected parts are.
        for (VGridSubObject* part : grid->SelectedSubObjects())
            reached.push_back(part);
    }
    // The reached objects come first, then the parts not yet among them. The search keeps a
    // selected part from being listed twice.
    std::vector<LayoutObject*> withParts = reached;
    for (LayoutObject* part : everyPart)
        if (std::find(withParts.begin(), withParts.end(), part) == withParts.end())
            withParts.push_back(part);
    objects = reached;

    const auto editable = [](const LayoutObject* o) { return dynamic_cast<const EditableObject*>(o) != nullptr; };
    const auto any = [](const LayoutObject*) { return true; };
    // One record of a family per object that passes the test.
    const auto each = [&]<class Record>(const std::vector<Id>& inIDs,
                                        const std::function<bool(const LayoutObject*)>& inTest, Record*) {
        // The unnamed pointer argument of this lambda is always null and serves only to tell the
        // compiler which record class to make.
        for (LayoutObject* o : objects)
            if (inTest(o))
                out.push_back(std::make_unique<Record>(*this, std::vector<LayoutObject*>{o}, inIDs));
    };
    // One record of a family for all the objects.
    const auto all = [&]<class Record>(const std::vector<Id>& inIDs, Record*) {
        // Reads objects by reference at the time of the call, so a branch may replace the list
        // first, as the graphics one does.
        out.push_back(std::make_unique<Record>(*this, objects, inIDs));
    };
    const auto partOf = [](std::initializer_list<int> inKinds) {
        // The kinds are copied into a vector because the returned test outlives the call, and the
        // array behind an initializer_list does not.
        return [inKinds = std::vector<int>(inKinds)](const LayoutObject* o) {
            return std::find(inKinds.begin(), inKinds.end(), o->GetSubObjectKind()) != inKinds.end();
        };
    };
    const auto whole = [](const LayoutObject* o) { return o->GetSubObjectKind() == 0; };
    const auto grid = [](const LayoutObject* o) { return dynamic_cast<const VLayoutGrid*>(o) != nullptr; };

    // The lists of the families are built once, on the first call. A record made with a whole list
    // also puts back the neighbours of the changed property, in case the change moved them too.
    static const std::vector<Id> display = Expand({{170, 178},
                                                   {182, 182},
                                                   {202, 202},
                                                   {204, 204},
                                                   {252, 252},
                                                   {290, 298},
                                                   {300, 307},
                                                   {310, 311},
                                                   {320, 323},
                                                   {512, 512},
                                                   {514, 514},
                                                   {524, 525}});
    static const std::vector<Id> booleans =
        Expand({{183, 183}, {238, 238}, {247, 250}, {255, 255}, {260, 260}, {270, 272}, {436, 436}});
    static const std::vector<Id> looks = {181, 221};
    static const std::vector<Id> graphics = Expand({{218, 218}, {222, 226}, {236, 236}, {442, 443}});
    static const std::vector<Id> fonts = Expand({{230, 235}, {237, 237}});
    static const std::vector<Id> subform = Expand({{261, 261}, {340, 343}, {345, 349}});
    static const std::vector<Id> images = Expand({{350, 352}, {460, 461}});
    static const std::vector<Id> listBox =
        Expand({{431, 431}, {433, 433}, {437, 440}, {444, 448}, {498, 498}, {539, 539}, {567, 568}});
    static const std::vector<Id> columnSizing = Expand({{451, 454}});

    const auto picture = [](const LayoutObject* o) { return dynamic_cast<const ImageObject*>(o) != nullptr; };
    const auto text = [](const LayoutObject* o) { return dynamic_cast<const TextObject*>(o) != nullptr; };
    const std::vector<Id> just{inID};

    const auto editableWhole = [&](const LayoutObject* o) { return editable(o) && whole(o); };
    if (Contains(display, inID)) {
        // Id 174, for instance, lies in 170 to 178 and comes here. Whole objects and list box
        // parts of kinds 1 and 2 get different record classes, and editableWhole keeps an editable
        // part from getting both.
        each(display, editableWhole, (VUndoDisplayFormatCmd*)nullptr);
        each(display, partOf({1, 2}), (VUndoListBoxSubObjectDisplayCmd*)nullptr);
    } else if (inID == 242) {
        each(display, editableWhole, (VUndoDisplayFormatCmd*)nullptr);
        // A header's display includes its title.
        std::vector<Id> partDisplay = display;
        partDisplay.push_back(242);
        each(partDisplay, partOf({1, 2}), (VUndoListBoxSubObjectDisplayCmd*)nullptr);
        each(just, text, (VUndoTextChangeCmd*)nullptr);
    } else if (Contains(looks, inID)) {
        all(looks, (VUndoChangeAppearance*)nullptr);
    } else if (Contains(booleans, inID)) {
        each(just, editable, (VUndoBooleanPropertyCmd*)nullptr);
    } else if (inID == 201) {
        out.push_back(std::make_unique<VUndoObjectNameCmd>(*this, objects));
    } else if (inID >= 210 && inID <= 215) {
        out.push_back(std::make_unique<VUndoChangeBounds>(*this, objects));
    } else if (inID == 216 || inID == 217) {
        // The two sizing options are kept as a pair, whichever of them changes.
        each({216, 217}, any, (VUndoObjSizingOptionsCmd*)nullptr);
    } else if (Contains(graphics, inID)) {
        // A graphics change to a list box also reaches parts that are not selected, so the list is
        // widened before all reads it.
        objects = withParts;
        all(graphics, (VUndoChangeGraphics*)nullptr);
    } else if (inID == 227) {
        // The two tests exclude each other, so no object gets two records for this id.
        each(just, picture, (VUndoImageCmd*)nullptr);
        each(
            just, [&](const LayoutObject* o) { return !picture(o) && editable(o); }, (VUndoBooleanPropertyCmd*)nullptr);
    } else if (Contains(fonts, inID)) {
        // A list box keeps its fonts and its parts' as grid fonts, which
        // their values do not give back whole (a style sheet and the font
        // it names): the packed form then.
        if (withParts.size() != reached.size() ||
            std::any_of(reached.begin(), reached.end(), [&](const LayoutObject* o) { return grid(o) || !whole(o); }))
            return {};
        // Only whole objects other than list boxes are left here, and their fonts fit in one
        // common record.
        all(fonts, (VUndoFontCmd*)nullptr);
    } else if (inID == 241) {
        each(
            just, [](const LayoutObject* o) { return dynamic_cast<const VarObject*>(o) != nullptr; },
            (VUndoVarNameCmd*)nullptr);
    } else if (inID == 246) {
        each(just, editable, (VUndoTipsIDCmd*)nullptr);
    } else if (Contains(subform, inID)) {
        each(
            subform, [](const LayoutObject* o) { return dynamic_cast<const SubformObject*>(o) != nullptr; },
            (VUndoSubFormCmd*)nullptr);
    } else if (inID == 273) {
        each(just, editable, (VUndoEntryFilterCmd*)nullptr);
    } else if (inID == 274) {
        each(just, editable, (VUndoDefaultValueCmd*)nullptr);
    } else if (inID == 275) {
        each(just, editable, (VUndoMinValueCmd*)nullptr);
    } else if (inID == 276) {
        each(just, editable, (VUndoMaxValueCmd*)nullptr);
    } else if (inID >= 277 && inID <= 279) {
        each({277, 278, 279}, editable, (VUndoChoiceListsCmd*)nullptr);
    } else if (inID == 283) {
        each(just, editable, (VUndoDialectCodeCmd*)nullptr);
    } else if (Contains(images, inID)) {
        // Pictures and list box parts of kind 2 share these ids but need different record classes.
        each(images, picture, (VUndoImageCmd*)nullptr);
        each(images, partOf({2}), (VUndoListBoxHeaderImageCmd*)nullptr);
    } else if (Contains(listBox, inID)) {
        each(listBox, grid, (VUndoListBoxMainCmd*)nullptr);
    } else if (inID == 434) {
        // A grid that could not be saved gives no record. If no other grid gives one either, the
        // result is empty and the packed form is used.
        for (LayoutObject* o : objects)
            if (auto* box = dynamic_cast<VLayoutGrid*>(o))
                if (auto record = std::make_unique<VUndoListBoxColumnsCountCmd>(*this, *box); record->IsKept())
                    out.push_back(std::move(record));
    } else if (Contains(columnSizing, inID)) {
        each(columnSizing, partOf({1}), (VUndoListBoxColumnSizingCmd*)nullptr);
    } else if (inID == 353 || inID == 354) {
        each(
            {353, 354}, [](const LayoutObject* o) { return dynamic_cast<const MatrixObject*>(o) != nullptr; },
            (VUndoMatrixCmd*)nullptr);
    } else if (inID == 537 || inID == 538) {
        each({537, 538}, editable, (VUndoSetScrollBarModeCmd*)nullptr);
    } else if (inID >= 355 && inID <= 415) {
        // A record holds the object's whole 64-bit word of flags, so one is enough whichever id
        // from 355 to 415 changes.
        for (LayoutObject* o : objects)
            if (VIFFScriptFlagsOf(o) != nullptr)
                out.push_back(std::make_unique<VUndoScriptFlagsCmd>(*this, *o));
    } else if (inID == 614 || inID == 615) {
        each(
            {614, 615}, [](const LayoutObject* o) { return dynamic_cast<const VarObject*>(o) != nullptr; },
            (VUndoStandardActionCmd*)nullptr);
    }
    // Records that keep no value would undo nothing: the packed form then.
    std::erase_if(out, [](const std::unique_ptr<ovak::VUndoCmd>& r) {
        // The test applies only to records of values; for other classes the cast gives null and
        // the record stays.
        const auto* values = dynamic_cast<const VIFFPropertyValuesCmd*>(r.get());
        return values != nullptr && !values->HasValues();
    });
    // An id that belongs to no branch, such as 200, arrives here with an empty list.
    return out;
}
