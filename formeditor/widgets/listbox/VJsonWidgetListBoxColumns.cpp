// The columns of the list box widget: the triples of the child chain found
// by position and kind, the canonical order, inserting, removing (with the
// columns' method files), duplicating and moving columns, the selection
// arrays, the grid's own column changes, and the undo record that gives
// the columns back as they were.
#include <algorithm>
#include <string>

#include "formeditor/detail/VJSONFormPropsAccessor.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/VJSONFormKeys.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

namespace KLC = VJSONFormKeys::Listbox;

// The columns of a list box as they were: run, it puts them back and gives
// the record of the state it replaced.
class ListBoxColumnsUndo : public VUndoCmd {
public:
    explicit ListBoxColumnsUndo(VJsonWidgetListBox* inListBox)
        : fListBox(inListBox), fState(inListBox->SaveColumnsState())
    {}
    VUndoCmd* Run() override
    {
        auto* reverse = new ListBoxColumnsUndo(fListBox);
        fListBox->RestoreColumnsState(fState);
        return reverse;
    }
    // The parts it keeps: the chain's, put in order.
    size_t CountParts() const { return fState.fParts.size(); }

private:
    VJsonWidgetListBox* fListBox;
    VJsonWidgetListBox::ColumnsState fState;
};

// The name a new part of a kind (1 column, 2 header, 3 footer) takes at a
// position, before it is made unique in the form.
VString NewPartName(int inKind, int inPosition)
{
    static const char* const kBases[] = {"Column", "Header", "Footer"};
    return VString(std::string(kBases[inKind - 1]) + std::to_string(std::max(1, inPosition)));
}

// The parts are found among the children that are sub-objects.
VJsonGridSubObject* AsPart(::LayoutObject* inChild)
{
    return inChild != nullptr && inChild->IsSubObject() ? static_cast<VJsonGridSubObject*>(inChild) : nullptr;
}

}   // namespace

VJsonGridSubObject* VJsonWidgetListBox::_GetSubObject(int inPosition, int inKind) const
{
    for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject()))
        if (part->GetPos() == inPosition && part->GetSubObjectKind() == inKind)
            return part;
    return nullptr;
}

VJsonGridSubObjectColumn* VJsonWidgetListBox::GetSubObjectColumn(int inPosition) const
{
    return static_cast<VJsonGridSubObjectColumn*>(_GetSubObject(inPosition, 1));
}

VJsonGridSubObject* VJsonWidgetListBox::GetHeader(int inPosition) const { return _GetSubObject(inPosition, 2); }

VJsonGridSubObject* VJsonWidgetListBox::GetFooter(int inPosition) const { return _GetSubObject(inPosition, 3); }

int VJsonWidgetListBox::_GetColumnCount() const
{
    int count = 0;
    for (::LayoutObject* child = GetFirst(); child != nullptr; child = child->GetNextObject())
        if (child->IsSubObject() && child->GetSubObjectKind() == 1)
            ++count;
    return count;
}

bool VJsonWidgetListBox::IsChainCanonical() const
{
    int expected = 0;
    for (::LayoutObject* child = GetFirst(); child != nullptr; child = child->GetNextObject(), ++expected) {
        if (!child->IsSubObject())
            return false;
        auto* part = static_cast<VJsonGridSubObject*>(child);
        if (part->GetPos() != expected / 3 + 1 || part->GetSubObjectKind() != expected % 3 + 1)
            return false;
    }
    return expected % 3 == 0;
}

void VJsonWidgetListBox::_ReOrderSubObject()
{
    // The usual case, one pass: nothing to move.
    if (IsChainCanonical())
        return;
    // Filed by position, one place per kind, in one pass: the first of a
    // kind at a position stands, a second one is put aside.
    std::vector<VJsonGridSubObject*> parts;
    for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject()))
        parts.push_back(part);
    int last = 0;
    for (VJsonGridSubObject* part : parts)
        last = std::max(last, part->GetPos());
    std::vector<VJsonGridSubObject*> slots(size_t(last + 1) * 3, nullptr);
    std::vector<VJsonGridSubObject*> dropped;
    // What follows the parts (nothing, in a list box) stays after them.
    ::LayoutObject* rest = parts.empty() ? GetFirst() : parts.back()->GetNextObject();
    std::vector<::LayoutObject*> others;
    for (::LayoutObject* o = rest; o != nullptr; o = o->GetNextObject())
        others.push_back(o);
    (void)TakeChildren();
    for (VJsonGridSubObject* part : parts) {
        const int kind = part->GetSubObjectKind();
        if (part->GetPos() < 1 || kind < 1 || kind > 3) {
            dropped.push_back(part);
            continue;
        }
        VJsonGridSubObject*& slot = slots[size_t(part->GetPos()) * 3 + size_t(kind - 1)];
        if (slot == nullptr)
            slot = part;
        else
            dropped.push_back(part);
    }
    for (int pos = 1; pos <= last; ++pos) {
        VJsonGridSubObject** triple = &slots[size_t(pos) * 3];
        if (triple[0] == nullptr) {
            // A header or footer whose column went is left out.
            for (int k = 1; k < 3; ++k)
                if (triple[k] != nullptr)
                    dropped.push_back(triple[k]);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            if (triple[k] != nullptr)
                AddSubObject(triple[k]);
    }
    for (::LayoutObject* o : others)
        AddSubObject(o);
    for (VJsonGridSubObject* part : dropped)
        Retire(part);
}

void VJsonWidgetListBox::NameNewPart(VJsonGridSubObject& ioPart)
{
    // The base name of the kind with the part's position: in the usual
    // case of columns added at the end the first name tried is free.
    const int kind = ioPart.GetSubObjectKind();
    if (GetDocument() == nullptr || kind < 1 || kind > 3) {
        ioPart.NameObject();
        return;
    }
    VString name = NewPartName(kind, ioPart.GetPos());
    GetDocument()->AcceptObjectName(name, &ioPart, nullptr);
}

std::vector<bool>& VJsonWidgetListBox::SelectionOf(int inKind)
{
    return inKind == 2 ? fHeadersSelection : inKind == 3 ? fFootersSelection : fColumnsSelection;
}

const std::vector<bool>& VJsonWidgetListBox::SelectionOf(int inKind) const
{
    return inKind == 2 ? fHeadersSelection : inKind == 3 ? fFootersSelection : fColumnsSelection;
}

bool VJsonWidgetListBox::IsSubObjectSelected(int inPosition, int inKind) const
{
    const std::vector<bool>& selection = SelectionOf(inKind);
    return inPosition >= 1 && size_t(inPosition) <= selection.size() && selection[size_t(inPosition - 1)];
}

void VJsonWidgetListBox::SetSubObjectSelected(int inPosition, int inKind, bool inSelected)
{
    std::vector<bool>& selection = SelectionOf(inKind);
    if (inPosition >= 1 && size_t(inPosition) <= selection.size())
        selection[size_t(inPosition - 1)] = inSelected;
}

size_t VJsonWidgetListBox::CountSelectionEntries(int inKind) const { return SelectionOf(inKind).size(); }

void VJsonWidgetListBox::InsertSelectionEntries(int inPosition, int inCount)
{
    for (int kind = 1; kind <= 3; ++kind) {
        std::vector<bool>& selection = SelectionOf(kind);
        const size_t at = std::min(selection.size(), size_t(std::max(1, inPosition) - 1));
        selection.insert(selection.begin() + long(at), size_t(inCount), false);
    }
}

void VJsonWidgetListBox::EraseSelectionEntries(int inPosition, int inCount)
{
    for (int kind = 1; kind <= 3; ++kind) {
        std::vector<bool>& selection = SelectionOf(kind);
        const size_t from = std::min(selection.size(), size_t(std::max(1, inPosition) - 1));
        const size_t to = std::min(selection.size(), from + size_t(inCount));
        selection.erase(selection.begin() + long(from), selection.begin() + long(to));
    }
}

void VJsonWidgetListBox::ShiftPositions(int inFrom, int inDelta)
{
    for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject()))
        if (part->GetPos() >= inFrom)
            part->SetPosByOffset(inDelta);
}

VJsonGridSubObjectColumn* VJsonWidgetListBox::AddNewTriple(int inPosition, bool inWithUndo)
{
    VJSONLayoutDocument* document = GetDocument();
    VJsonGridSubObject* parts[3] = {new VJsonGridSubObjectColumn(document, nullptr, this, inPosition),
                                    new VJsonGridSubObjectHeader(document, nullptr, this, inPosition),
                                    new VJsonGridSubObjectFooter(document, nullptr, this, inPosition)};
    for (VJsonGridSubObject* part : parts) {
        AddSubObject(part);
        part->ReadFromJson();
        part->SetNameWritten(true);
    }
    // The three names in one look at the form's names.
    if (document != nullptr) {
        std::vector<std::pair<VString, ::LayoutObject*>> names;
        for (VJsonGridSubObject* part : parts)
            names.emplace_back(NewPartName(part->GetSubObjectKind(), part->GetPos()), part);
        document->AcceptObjectNames(names);
    } else {
        for (VJsonGridSubObject* part : parts)
            NameNewPart(*part);
    }
    // A new header shows its name as its title.
    static_cast<VJsonGridSubObjectHeader*>(parts[1])->_InitTitle();
    (void)inWithUndo;   // the columns' record of the operation gives them back
    // The grid column already stands at the position: it takes their
    // settings.
    for (VJsonGridSubObject* part : parts)
        UpdateGridPart(*part);
    return static_cast<VJsonGridSubObjectColumn*>(parts[0]);
}

void VJsonWidgetListBox::InsertColumns_Silent(int inPosition, int inCount, bool inWithUndo)
{
    if (fGridView == nullptr || inCount <= 0)
        return;
    const bool silent = fSilent;
    fSilent = true;
    size_t keptParts = 0;
    if (inWithUndo && GetDocument() != nullptr) {
        auto* record = new ListBoxColumnsUndo(this);
        keptParts = record->CountParts();
        GetDocument()->AddUndoCommand(record);
    }
    const int n = fColumnCount;
    const int first = inPosition >= 1 && inPosition <= n ? inPosition : n + 1;
    // The grid lays its frames out once, when the new columns have their
    // widths.
    fGridView->BeginSkipReset();
    fGridView->InsertColumns(first, inCount);
    if (n > 0 && first <= n)
        ShiftPositions(first, inCount);
    int automatic = 0;
    for (int i = 0; i < inCount; ++i)
        if (AddNewTriple(first + i, inWithUndo)->HasAutomaticRowHeight())
            ++automatic;
    fGridView->EndSkipReset();
    fGridView->DoColsWidthChanged(1);
    // Appended after a chain the undo record has just put in order (its
    // triples as many as the columns counted), the new triples keep it in
    // order and only add to the counts.
    const bool ordered = inWithUndo && GetDocument() != nullptr && first == n + 1 && keptParts == size_t(n) * 3;
    if (ordered) {
        fColumnCount = n + inCount;
        fAutoRowHeightColumnCount += automatic;
    } else {
        _ReOrderSubObject();
        fColumnCount = _GetColumnCount();
        UpdateAutoWidthColumnCount();
    }
    InsertSelectionEntries(first, inCount);
    // The columns that were there moved with their grid columns: only the
    // new ones had settings to give the grid, which they gave.
    fSilent = silent;
}

bool VJsonWidgetListBox::HandleRemovedMethod(VJsonGridSubObject& ioPart, UserActionRequestCtx& ioContext,
                                             bool inWithUndo)
{
    VJSONLayoutDocument* document = GetDocument();
    if (document == nullptr)
        return true;
    VLayoutMethodInfo info;
    const int kind = ioPart.GetObjectMethodInfo(&info);
    const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
    bool remove = false;
    if (kind == 2 && exists && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0) {
        document->RequestUserAction_DeleteOrKeep(ioPart.GetName(), info.fText, ioContext);
        remove = ioContext.fAnswer == 1;
    } else if (kind == 1 && exists) {
        remove = true;
    }
    if (!remove)
        return true;
    if (inWithUndo)
        document->AddUndoCommand(new VJSONUndo_File(document, info.fText));
    // The answer allowed another file of "ObjectMethods/" to go too.
    return ioPart.DeleteObjectMethod(true) == VE_OK;
}

void VJsonWidgetListBox::RemoveColumns_Silent(int inPosition, int inCount, bool inWithUndo)
{
    const int n = fColumnCount;
    if (fGridView == nullptr || inPosition < 1 || inPosition > n)
        return;
    const int removed = inPosition + inCount - 1 <= n ? inCount : n - inPosition + 1;
    if (removed <= 0)
        return;
    const bool silent = fSilent;
    fSilent = true;
    UserActionRequestCtx question;
    question.fOfferApplyToAll = removed > 1;
    if (inWithUndo && GetDocument() != nullptr)
        GetDocument()->AddUndoCommand(new ListBoxColumnsUndo(this));
    fGridView->RemoveColumns(inPosition, removed);
    const int last = inPosition + removed - 1;
    ::LayoutObject* child = GetFirst();
    bool failed = false;
    while (VJsonGridSubObject* part = AsPart(child)) {
        child = part->GetNextObject();
        if (part->GetPos() > last) {
            part->SetPosByOffset(-removed);
            continue;
        }
        if (part->GetPos() < inPosition)
            continue;
        if (!failed && !HandleRemovedMethod(*part, question, inWithUndo))
            failed = true;   // the document's error stands; the rest goes without its file
        RemoveSubObject(part, false);
        Retire(part);   // the undo record of the operation may bring it back
    }
    _ReOrderSubObject();
    EraseSelectionEntries(inPosition, removed);
    fColumnCount = _GetColumnCount();
    UpdateAutoWidthColumnCount();
    fSilent = silent;
}

void VJsonWidgetListBox::DuplicateColumn_Silent(int inPosition, bool inWithUndo)
{
    VJSONLayoutDocument* document = GetDocument();
    VJsonGridSubObjectColumn* source = GetSubObjectColumn(inPosition);
    if (fGridView == nullptr || source == nullptr)
        return;
    const bool silent = fSilent;
    fSilent = true;
    if (document != nullptr)
        document->AddUndoCommand(new ListBoxColumnsUndo(this));
    // Deep copies of the source's parts, as they are now.
    VJsonGridSubObject* sources[3] = {source, GetHeader(inPosition), GetFooter(inPosition)};
    VRefPtr<VJSONObject> copies[3];
    for (int i = 0; i < 3; ++i) {
        if (sources[i] == nullptr)
            continue;
        copies[i] = VRefPtr<VJSONObject>(sources[i]->GetAccessor().CloneLoadedSettings(), false);
        if (i == 0 && copies[0].Get() != nullptr) {
            copies[0]->RemoveProperty(KLC::header);
            copies[0]->RemoveProperty(KLC::footer);
        }
    }
    VLayoutMethodInfo info;
    const int methodKind = source->GetObjectMethodInfo(&info);
    fGridView->InsertColumns(inPosition, 1);
    ShiftPositions(inPosition, 1);   // the source moves one place right
    auto* column = new VJsonGridSubObjectColumn(document, copies[0].Get(), this, inPosition);
    column->ReadFromJson();
    column->SetNameWritten(true);
    VString name = source->GetName();
    bool copyMethod = methodKind == 1;
    if (!copyMethod && methodKind == 2 && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0 &&
        document != nullptr) {
        UserActionRequestCtx question;
        document->RequestUserAction_UseOrDuplicate(name, info.fText, question);
        copyMethod = question.fAnswer == 1;
    }
    VString path;
    if (copyMethod && document != nullptr) {
        // False only says that the name had to change.
        (void)document->MakeUniqueObjectName(name, true, nullptr);
        column->SetName(name);
        if (VJsonLayoutObject::MakeStdObjectMethodPath(name, path)) {
            if (inWithUndo)
                document->AddUndoCommand(new VJSONUndo_File(document, path));
            if (document->DuplicateMethod(info.fText, path) == VE_OK)
                column->PropSet_ObjectMethod(path);
        }
    } else if (document != nullptr) {
        document->AcceptObjectName(name, column, nullptr);
        column->SetName(name);
    }
    AddSubObject(column);
    for (int i = 1; i < 3; ++i) {
        VJsonGridSubObject* part =
            i == 1 ? (VJsonGridSubObject*)new VJsonGridSubObjectHeader(document, copies[1].Get(), this, inPosition)
                   : (VJsonGridSubObject*)new VJsonGridSubObjectFooter(document, copies[2].Get(), this, inPosition);
        part->ReadFromJson();
        part->SetNameWritten(true);
        VString partName = part->GetName();
        if (document != nullptr && !partName.IsEmpty()) {
            document->AcceptObjectName(partName, part, nullptr);
            part->SetName(partName);
        }
        AddSubObject(part);
        if (partName.IsEmpty())
            NameNewPart(*part);
    }
    _ReOrderSubObject();
    fColumnCount = _GetColumnCount();
    UpdateAutoWidthColumnCount();
    InsertSelectionEntries(inPosition, 1);
    UpdateGridColumn(inPosition);
    fSilent = silent;
}

void VJsonWidgetListBox::AppendColumns(bool)
{
    if (GetDocument() != nullptr)
        GetDocument()->StartUndoCommand(200);
    InsertColumns_Silent(fColumnCount + 1, 1, true);
}

void VJsonWidgetListBox::_MoveColumn(int inFrom, int inTo)
{
    if (fGridView == nullptr || inFrom < 1 || inTo < 1 || inFrom > fColumnCount || inTo > fColumnCount)
        return;
    if (inFrom == inTo)
        return;
    const bool silent = fSilent;
    fSilent = true;
    VJsonGridSubObject* moving[3] = {GetSubObjectColumn(inFrom), GetHeader(inFrom), GetFooter(inFrom)};
    if (moving[0] != nullptr && moving[1] != nullptr && moving[2] != nullptr) {
        for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject())) {
            const int pos = part->GetPos();
            if (inFrom > inTo && pos >= inTo && pos < inFrom)
                part->SetPosByOffset(1);
            else if (inFrom < inTo && pos > inFrom && pos <= inTo)
                part->SetPosByOffset(-1);
        }
        for (VJsonGridSubObject* part : moving)
            part->SetPos(inTo);
    }
    fGridView->MoveColumn(inFrom, inTo);
    _ReOrderSubObject();
    fSilent = silent;
}

// ---- The list box duplicated

VJsonLayoutObject* VJsonWidgetListBox::Duplicate(bool inWithUndo, UserActionRequestCtx& ioContext, VError* outError)
{
    VJsonLayoutObject* result = VJsonLayoutObject::Duplicate(inWithUndo, ioContext, outError);
    auto* copy = dynamic_cast<VJsonWidgetListBox*>(result);
    VJSONLayoutDocument* document = GetDocument();
    if (copy == nullptr || document == nullptr)
        return result;
    std::vector<VString> taken{copy->GetName()};
    for (VJsonGridSubObject* part = AsPart(copy->GetFirst()); part != nullptr; part = AsPart(part->GetNextObject())) {
        VString name = part->GetName();
        if (name.IsEmpty())
            name = NewPartName(part->GetSubObjectKind(), part->GetPos());
        bool duplicate = false;
        VLayoutMethodInfo info;
        if (part->GetSubObjectKind() == 1) {
            const int kind = part->GetObjectMethodInfo(&info);
            duplicate = kind == 1;
            if (kind == 2 && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0) {
                document->RequestUserAction_UseOrDuplicate(name, info.fText, ioContext);
                duplicate = ioContext.fAnswer == 1;
            }
        }
        // False only says that the name had to change.
        (void)document->MakeUniqueObjectName(name, true, &taken);
        VString path;
        if (duplicate && VJsonLayoutObject::MakeStdObjectMethodPath(name, path)) {
            if (inWithUndo)
                document->AddUndoCommand(new VJSONUndo_File(document, path));
            const VError err = document->DuplicateMethod(info.fText, path);
            if (err == VE_OK)
                part->PropSet_ObjectMethod(path);
            else if (outError != nullptr && *outError == VE_OK)
                *outError = err;
        }
        part->SetNameWritten(true);
        part->SetName(name);
        taken.push_back(name);
    }
    return result;
}

// ---- The grid's own changes

int32_t VJsonWidgetListBox::DoInsertColumns(int32_t inPosition, int32_t inCount)
{
    if (fSilent)
        return 0;
    if (fGridView == nullptr || inCount <= 0 || inPosition <= 0)
        return 1;
    ShiftPositions(inPosition, inCount);
    for (int i = 0; i < inCount; ++i)
        AddNewTriple(inPosition + i, false);
    InsertSelectionEntries(inPosition, inCount);
    fColumnCount += inCount;
    UpdateAutoWidthColumnCount();
    _ReOrderSubObject();
    return 1;
}

int32_t VJsonWidgetListBox::DoRemoveColumns(int32_t inPosition, int32_t inCount)
{
    if (fSilent)
        return 0;
    if (fGridView == nullptr || GetFirst() == nullptr || inPosition > fColumnCount || inCount <= 0)
        return 1;
    const int last = inPosition + inCount - 1;
    ::LayoutObject* child = GetFirst();
    while (VJsonGridSubObject* part = AsPart(child)) {
        child = part->GetNextObject();
        if (part->GetPos() > last)
            part->SetPosByOffset(-inCount);
        else if (part->GetPos() >= inPosition) {
            // Kept aside rather than freed: property records of the
            // editor may still name it.
            RemoveSubObject(part, false);
            Retire(part);
        }
    }
    EraseSelectionEntries(inPosition, inCount);
    _ReOrderSubObject();
    fColumnCount = _GetColumnCount();
    UpdateAutoWidthColumnCount();
    return 1;
}

int32_t VJsonWidgetListBox::DoMoveColumns(int32_t inFrom, int32_t inTo)
{
    if (fSilent)
        return 0;
    if (fGridView == nullptr || GetDocument() == nullptr || inFrom < 1 || inFrom > fColumnCount || inTo < 1 ||
        inTo > fColumnCount || inFrom == inTo)
        return 1;
    for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject())) {
        const int pos = part->GetPos();
        if (pos == inFrom)
            part->SetPos(-1);   // placed last, once the others moved
        else if (inFrom > inTo && pos >= inTo && pos < inFrom)
            part->SetPosByOffset(1);
        else if (inFrom < inTo && pos > inFrom && pos <= inTo)
            part->SetPosByOffset(-1);
    }
    for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject()))
        if (part->GetPos() == -1)
            part->SetPos(inTo);
    for (int kind = 1; kind <= 3; ++kind) {
        std::vector<bool>& selection = SelectionOf(kind);
        if (size_t(std::max(inFrom, inTo)) > selection.size())
            continue;
        selection[size_t(inTo - 1)] = selection[size_t(inFrom - 1)];
        selection[size_t(inFrom - 1)] = false;
    }
    _ReOrderSubObject();
    return 1;
}

// ---- Undo of the columns

VJsonWidgetListBox::ColumnsState VJsonWidgetListBox::SaveColumnsState()
{
    ColumnsState state;
    // One walk in the usual case: the parts are taken while the chain is
    // seen to be in order, and taken again once it is put in order.
    state.fParts.reserve(size_t(fColumnCount) * 3);
    int expected = 0;
    bool canonical = true;
    ::LayoutObject* child = GetFirst();
    for (; child != nullptr && child->IsSubObject(); child = child->GetNextObject(), ++expected) {
        auto* part = static_cast<VJsonGridSubObject*>(child);
        canonical = canonical && part->GetPos() == expected / 3 + 1 && part->GetSubObjectKind() == expected % 3 + 1;
        state.fParts.push_back(part);
    }
    if (!canonical || child != nullptr || expected % 3 != 0) {
        _ReOrderSubObject();
        state.fParts.clear();
        for (VJsonGridSubObject* part = AsPart(GetFirst()); part != nullptr; part = AsPart(part->GetNextObject()))
            state.fParts.push_back(part);
    }
    state.fColumnsSelection = fColumnsSelection;
    state.fHeadersSelection = fHeadersSelection;
    state.fFootersSelection = fFootersSelection;
    return state;
}

void VJsonWidgetListBox::PushColumnsUndo()
{
    if (GetDocument() != nullptr)
        GetDocument()->AddUndoCommand(new ListBoxColumnsUndo(this));
}

void VJsonWidgetListBox::Retire(VJsonGridSubObject* inPart)
{
    if (inPart != nullptr)
        fRetired.emplace_back(inPart);
}

void VJsonWidgetListBox::RestoreColumnsState(const ColumnsState& inState)
{
    // Every part leaves the chain; the saved ones come back in their
    // order, renumbered, and the others wait for a redo.
    std::vector<VJsonGridSubObject*> current;
    while (VJsonGridSubObject* part = AsPart(GetFirst())) {
        RemoveSubObject(part, false);
        current.push_back(part);
    }
    for (VJsonGridSubObject* part : current)
        Retire(part);
    int position = 0;
    for (VJsonGridSubObject* part : inState.fParts) {
        auto it = std::find_if(fRetired.begin(), fRetired.end(),
                               [part](const std::unique_ptr<VJsonGridSubObject>& p) { return p.get() == part; });
        if (it == fRetired.end())
            continue;   // never ours: a record of another list box
        (void)it->release();
        fRetired.erase(it);
        if (part->GetSubObjectKind() == 1)
            ++position;
        part->SetPos(std::max(position, 1));
        part->DeselectObject();
        AddSubObject(part);
    }
    const bool silent = fSilent;
    fSilent = true;
    if (fGridView->GetColumnCount() > 0)
        fGridView->RemoveColumns(1, fGridView->GetColumnCount());
    fColumnCount = _GetColumnCount();
    UpdateAutoWidthColumnCount();
    if (fGridView->GetRowCount() == 0)
        fGridView->SetRowCount(1);
    if (fColumnCount > 0)
        fGridView->InsertColumns(1, fColumnCount);
    fColumnsSelection.assign(size_t(fColumnCount), false);
    fHeadersSelection.assign(size_t(fColumnCount), false);
    fFootersSelection.assign(size_t(fColumnCount), false);
    if (inState.fColumnsSelection.size() == size_t(fColumnCount)) {
        fColumnsSelection = inState.fColumnsSelection;
        fHeadersSelection = inState.fHeadersSelection;
        fFootersSelection = inState.fFootersSelection;
    }
    fSilent = silent;
    for (int pos = 1; pos <= fColumnCount; ++pos)
        UpdateGridColumn(pos);
    UpdateSubObjectsGUI(kMask_All);
}

}   // namespace ovak
