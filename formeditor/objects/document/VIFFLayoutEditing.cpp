// What the editor does to a binary form: objects made from a tool,
// copies, deletions, groups, links, pages, methods cleared and names. Each
// change that can be undone opens an undo step holding the packed form of
// the document before it; undoing reads it back, so the form comes back
// byte for byte, with the selection, link groups and page of the time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/VDB8ZTableProxy.h"
#include "language/tokens/V8ZTokens.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/shared/detail/VLayoutNames.h"
#include "forms/binary/VIFFObjectChunks.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VKeyNames.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "formeditor/objects/document/detail/VIFFPropertyUndo.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VBlob.h"
#include "platform/graphics/VPictureData.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VSound.h"
#include "values/VLocalizedStrings.h"

// The state of the document before a change: undone, the document reads
// it back and the record of the state it left goes the other way.
class VIFFUndoStateCmd : public ovak::VUndoCmd {
public:
    // Null when the document cannot be packed (chunks kept from a form of
    // the other byte order): such a change has no undo.
    static VIFFUndoStateCmd* Take(VIFFLayoutContent& ioDocument)
    {
        auto* record = new (std::nothrow) VIFFUndoStateCmd(ioDocument);
        if (record != nullptr && ioDocument.PackFormat(record->fBytes) != kIFFOkay) {
            delete record;
            return nullptr;
        }
        if (record != nullptr)
            record->fSide = ioDocument.TakeSideState();
        return record;
    }

    ovak::VUndoCmd* Run() override
    {
        VIFFUndoStateCmd* back = Take(fDocument);
        if (back == nullptr)
            return nullptr;
        // The document as it was: scroll areas made in the editor stay.
        if (fDocument.ReadLayout(fBytes.data(), fBytes.size(), false) != kIFFOkay) {
            delete back;
            return nullptr;
        }
        // The objects the document pointed to are gone: the side state
        // points to their successors.
        fDocument.RestoreSideState(fSide);
        fDocument.AttachStructure();
        fDocument.Touch(true);
        return back;
    }

    const std::vector<uint8_t>& Bytes() const { return fBytes; }

private:
    explicit VIFFUndoStateCmd(VIFFLayoutContent& ioDocument) : fDocument(ioDocument) {}

    VIFFLayoutContent& fDocument;
    std::vector<uint8_t> fBytes;
    VIFFLayoutContent::SideState fSide;
};

namespace {

// The undo names of the operations.
constexpr ovak::VUndoLayout::UndoSTRID kLedt_UndoCreate = 3, kLedt_UndoDuplicate = 9, kLedt_UndoClearScripts = 12,
                                       kLedt_UndoDeletePage = 19, kLedt_UndoGroup = 30, kLedt_UndoUngroup = 31,
                                       kLedt_UndoInsertPage = 34;

// The name prefixes of list 803 by object type.
int ledt_NamePrefixItem(int inType)
{
    switch (inType) {
        case 1:
            return 33;
        case 2:
            return 34;
        case 3:
            return 42;
        case 4:
            return 41;
        case 5:
            return 35;
        case 6:
            return 36;
        case 9:
            return 37;
        case 10:
            return 38;
        case 11:
            return 39;
        case 18:
            return 43;
        case 19:
            return 40;
        case 20:
            return 44;
        default:
            return 0;
    }
}

ovak::VString ledt_NamePrefix(int inType)
{
    ovak::VString prefix;
    gs(prefix, 803, ledt_NamePrefixItem(inType));
    return prefix;
}

// The subtype of a variable object made from a tool kind.
int32_t ledt_SubtypeOfKind(int inKind)
{
    static const std::pair<int, int32_t> kSubtypes[] = {
        {14, 2},  {15, 18}, {16, 7},  {17, 8},  {18, 27}, {19, 22}, {20, 4},  {21, 19}, {22, 3},
        {23, 20}, {24, 9},  {25, 6},  {26, 23}, {27, 25}, {28, 26}, {29, 17}, {30, 24}, {31, 16},
        {32, 14}, {33, 12}, {34, 13}, {35, 10}, {36, 29}, {38, 30}, {39, 31}, {40, 32}, {42, 39}};
    if (inKind >= 100)
        return 11;   // a plug-in area
    for (const auto& [kind, subtype] : kSubtypes)
        if (kind == inKind)
            return subtype;
    return 0;
}

bool ledt_IsVariableKind(int inKind)
{
    return (inKind >= 13 && inKind <= 34) || inKind == 36 || (inKind >= 38 && inKind <= 40) || inKind >= 100;
}

// The object of a tool kind, with its default size (0: the best size
// gives it); null for kinds that make nothing here.
LayoutObject* ledt_NewObjectOfKind(int inKind, int16_t& outWidth, int16_t& outHeight)
{
    outWidth = outHeight = 0;
    auto sized = [&](LayoutObject* inObject, int16_t inWidth, int16_t inHeight) {
        outWidth = inWidth;
        outHeight = inHeight;
        return inObject;
    };
    switch (inKind) {
        case 1:
            return sized(new RectObject(), 100, 50);
        case 2:
            return sized(new RoundRectObject(), 100, 50);
        case 3:
            return sized(new OvalObject(), 100, 50);
        case 4:
            return sized(new LineObject(), 100, 0);
        case 7:
            return sized(new TextObject(), 100, 0);
        case 8:
            return sized(new GroupBoxObj(), 100, 50);
        case 9:
            return sized(new MatrixObject(), 100, 100);
        case 11: {
            auto* subform = new SubformObject();
            subform->SetAppearance(6);
            return sized(subform, 100, 80);
        }
        case 12: {
            auto* field = new FieldObject();
            field->SetAppearance(6);
            field->fScriptFlags = DfltScriptFlags(0, 0);
            return field;
        }
        case 37: {
            auto* grid = new VLayoutGrid();
            grid->DefaultObject();
            return sized(grid, 200, 120);
        }
        case 41:
            return new VLayoutWebView();
        case 42:
            return new VLayoutWrite();
        case 43:
            return new VLayoutTabulon();
        default:
            break;
    }
    if (!ledt_IsVariableKind(inKind))
        return nullptr;
    auto* var = new VarObject();
    var->fSubType = ledt_SubtypeOfKind(inKind);
    var->fScriptFlags = DfltScriptFlags(uint8_t(var->fSubType), 1);
    if (inKind == 100)
        var->fFormat = BinaryUnion{};
    return var;
}

// The object of another kind built from an object, to take its place;
// null when the object cannot become that kind: a group, the kinds that
// make nothing (10, 40, 44 and 45), a list box or styled-document area
// from anything but a variable, a field from anything but a field.
LayoutObject* ledt_Converted(LayoutObject& ioOld, int inKind, ovak::V8ZDatabase* inDatabase)
{
    if (dynamic_cast<GroupObject*>(&ioOld) != nullptr || inKind == 10 || inKind == 40 || inKind == 44 || inKind == 45)
        return nullptr;
    auto* oldVariable = dynamic_cast<VarObject*>(&ioOld);
    if ((inKind == 37 || inKind == 42) && oldVariable == nullptr)
        return nullptr;
    if (inKind == 12 && dynamic_cast<FieldObject*>(&ioOld) == nullptr)
        return nullptr;
    LayoutObject* made = nullptr;
    if (oldVariable != nullptr && ledt_IsVariableKind(inKind)) {
        // A variable of another kind keeps all it has (its variable,
        // format, events and method): a copy with the new subtype.
        made = VIFFLayoutContent::CopyObjects({&ioOld});
        auto* variable = dynamic_cast<VarObject*>(made);
        if (variable == nullptr || made->GetNextObject() != nullptr) {
            delete made;
            return nullptr;
        }
        variable->fSubType = ledt_SubtypeOfKind(inKind);
    } else {
        int16_t width = 0, height = 0;
        // A static picture starts without a picture (no tool draws one).
        made = inKind == 5 ? new ImageObject() : ledt_NewObjectOfKind(inKind, width, height);
        if (made == nullptr)
            return nullptr;
        // The place, the name, the layer and the drawing and font
        // descriptions go over.
        made->SetName(ioOld.GetName());
        made->SetBounds(ioOld.GetBounds());
        made->SetLayer(ioOld.GetLayer());
        const VIFFDescriptions* from = VIFFDescriptionsOf(&ioOld);
        if (VIFFDescriptions* to = VIFFDescriptionsOf(made); to != nullptr && from != nullptr) {
            to->drawing = from->drawing;
            to->font = from->font;
        }
        if (auto* field = dynamic_cast<FieldObject*>(made))
            if (const auto* oldField = dynamic_cast<const FieldObject*>(&ioOld)) {
                field->fTableNumber = oldField->fTableNumber;
                field->fFieldNumber = oldField->fFieldNumber;
            }
        if (auto* variable = dynamic_cast<VarObject*>(made))
            if (const auto* oldEditable = dynamic_cast<const VarObject*>(&ioOld))
                variable->fVariable = oldEditable->fVariable;
        // An object turned into a subform takes a new subform's settings.
        if (auto* subform = dynamic_cast<SubformObject*>(made))
            subform->DefaultObject();
    }
    // The method stays with the object that can have it; an object that
    // cannot leaves it, and its editor closes.
    int32_t* oldMethod = VIFFMethodOf(&ioOld);
    int32_t* newMethod = VIFFMethodOf(made);
    if (oldMethod != nullptr && *oldMethod != 0) {
        if (newMethod != nullptr) {
            *newMethod = *oldMethod;
            *oldMethod = 0;
        } else {
            if (inDatabase != nullptr)
                ovak::CloseMethodEditor(inDatabase, *oldMethod);
            *oldMethod = 0;
        }
    }
    return made;
}

// The size an object proposes for itself when made without one: its
// current size, or what its kind asks when that is empty.
// Picture buttons and pop-ups: whole cells of their picture. The cells are
// the columns and rows of the format's first two fields, else the
// picture's own split; a size of none becomes 1 by 1. Without a picture
// they size as other objects do (20 by 20 for none).
void ledt_PictureCellsSize(const VarObject& inVar, const ovak::VPicture* inPicture, int16_t& ioWidth, int16_t& ioHeight)
{
    const bool none = ioWidth == 0 && ioHeight == 0;
    if (inPicture == nullptr || inPicture->IsPictEmpty()) {
        if (none)
            ioWidth = ioHeight = 20;
        return;
    }
    if (none)
        ioWidth = ioHeight = 1;
    int32_t columns = inVar.GetFormatNthLong(1), rows = inVar.GetFormatNthLong(2);
    if (columns <= 0 || rows <= 0) {
        int16_t splitRows = 1, splitColumns = 1;
        if (!inPicture->IsSplited(splitRows, splitColumns))
            return;
        columns = splitColumns;
        rows = splitRows;
    }
    ovak::VRefPtr<ovak::VPictureData> data;
    if (ovak::VPictureData::CreateFromPicture(*inPicture, data) != ovak::VE_OK || !data)
        return;
    const auto pictureWidth = int32_t(data->GetWidth()), pictureHeight = int32_t(data->GetHeight());
    const int32_t cellWidth = pictureWidth / columns, cellHeight = pictureHeight / rows;
    if (cellWidth < 1 || cellHeight < 1)
        return;
    // The nearest whole number of cells, one at least; one more pixel when
    // the picture's size leaves one over.
    auto whole = [](int32_t inSize, int32_t inCell, int32_t inCount, int32_t inPicture) {
        const int32_t cells = std::max<int32_t>(1, int32_t(std::lround(double(inSize) / inCell)));
        return int16_t(std::min<int32_t>(cells * inCell + (inPicture % inCount == 1 ? 1 : 0), INT16_MAX));
    };
    ioWidth = whole(ioWidth, cellWidth, columns, pictureWidth);
    ioHeight = whole(ioHeight, cellHeight, rows, pictureHeight);
}

void ledt_BestSize(const LayoutObject& inObject, int16_t& outWidth, int16_t& outHeight,
                   const ovak::VPicture* inFormatPicture)
{
    outWidth = int16_t(std::abs(inObject.GetWidth()));
    outHeight = int16_t(std::abs(inObject.GetHeight()));
    if (const auto* text = dynamic_cast<const TextObject*>(&inObject)) {
        text->BestSize(outWidth, outHeight);
        return;
    }
    const auto* var = dynamic_cast<const VarObject*>(&inObject);
    if (var == nullptr) {
        if (dynamic_cast<const EditableObject*>(&inObject) != nullptr ||
            dynamic_cast<const VLayoutWebView*>(&inObject)) {
            // Fields, frames and web areas: an entry's size.
            if (outWidth == 0)
                outWidth = 100;
            if (outHeight == 0)
                outHeight = 20;
        }
        return;
    }
    const bool empty = outWidth == 0 && outHeight == 0;
    switch (var->fSubType) {
        case 11:
        case 14:
            if (empty) {
                outWidth = 150;
                outHeight = 65;
            }
            break;
        case 12:
        case 13:
            if (empty) {
                outWidth = 150;
                outHeight = 65;
            } else if (outHeight > outWidth) {
                outWidth = std::max<int16_t>(outWidth, 16);
            } else {
                outHeight = std::max<int16_t>(outHeight, 16);
            }
            break;
        case 17:
        case 27:
            ledt_PictureCellsSize(*var, inFormatPicture, outWidth, outHeight);
            break;
        case 29:
            if (empty) {
                outWidth = 5;
                outHeight = 100;
            }
            break;
        case 30:
            if (empty)
                outWidth = outHeight = 5;
            break;
        case 31:
            break;
        case 18:
        case 19:
        case 20:
            (void)var->MeasureBevel(outWidth, outHeight);
            break;
        case 0:
        case 1:
            // A variable text: whole lines of its font.
            outWidth = std::max<int16_t>(outWidth, 100);
            outHeight = var->RoundToTextLines(outHeight);
            break;
        case 2:
        case 28: {
            // A button: its title measured as the drawing layer draws it.
            int16_t width = 0, height = 0;
            if (var->MeasureControl(kVI_PushButton, var->GetVarTexte(), var->fSubType == 28, 0, width, height)) {
                outWidth = width;
                outHeight = height;
            }
            break;
        }
        case 3:
        case 4: {
            // A radio button or check box and its title, in a wide room.
            int16_t width = 0, height = 0;
            if (var->MeasureControl(var->fSubType == 3 ? kVI_Radio : kVI_CheckBox, var->GetVarTexte(), false, 5000,
                                    width, height)) {
                outWidth = width;
                outHeight = height;
            }
            break;
        }
        case 5:
        case 21:
        case 24:
        case 25:
        case 26: {
            // Pop-ups and combo boxes: the height of one line of the
            // control with its caption, 100 wide.
            int16_t width = 0, height = 0;
            const bool combo = var->fSubType == 21 || var->fSubType == 25;
            outWidth = 100;
            if (var->MeasureControl(combo ? kVI_Combo : kVI_DropDown, var->GetCaption(), false, 0, width, height))
                outHeight = height;
            else if (outHeight == 0)
                outHeight = 20;
            break;
        }
        case 6:
        case 23: {
            // At least 65, up to whole lines of the font.
            const int line = var->GetFontHeight();
            const int height = std::max<int>(outHeight, 65);
            outHeight = int16_t(std::min<int>((height + line - 1) / line * line, INT16_MAX));
            if (outWidth == 0)
                outWidth = 100;
            break;
        }
        case 16:
            // The tabs over at least 50 pixels of page.
            outHeight = std::max<int16_t>(outHeight, int16_t(var->GetFontHeight() + 50));
            if (outWidth == 0)
                outWidth = 150;
            break;
        default:
            if (empty)
                outWidth = outHeight = 20;
            break;
    }
}

// Whether inTest holds for every selected object and the objects inside
// them (groups and containers), walked in order until it fails.
template <class Test>
bool ledt_AllInSelection(const std::vector<LayoutObject*>& inSelected, Test inTest)
{
    for (LayoutObject* o : inSelected) {
        if (!inTest(o))
            return false;
        for (LayoutGroupIterator it(o, true, true); it.GetCurrent() != nullptr; it.Advance())
            if (!inTest(it.GetCurrent()))
                return false;
    }
    return true;
}

// The control characters of a name are taken out.
ovak::VString ledt_WithoutControls(const ovak::VString& inName)
{
    ovak::VString out;
    for (ovak::VIndex i = 0; i < inName.GetLength(); ++i) {
        const auto unit = inName[i];
        if (unit >= 32 && unit != 127)
            out.AppendUniChar(unit);
    }
    return out;
}

// An object and the objects inside it take names unique in the form.
void ledt_UniqueNames(VIFFLayoutContent& ioDocument, LayoutObject* ioObject)
{
    (void)ledt_AllInSelection({ioObject}, [&ioDocument](LayoutObject* inObject) {
        ovak::VString name = inObject->GetName();
        ioDocument.AcceptObjectName(name, inObject);
        return true;
    });
}

}   // namespace

// ---- State kept beside the packed form

VIFFLayoutContent::SideState VIFFLayoutContent::TakeSideState() const
{
    SideState state;
    state.page = fCurrentPage;
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance()) {
            LayoutObject* o = it.GetCurrent();
            if (o == fLastDupSource)
                state.dupSource = int64_t(state.objects.size());
            if (o == fLastDupCopy)
                state.dupCopy = int64_t(state.objects.size());
            state.objects.emplace_back(o->IsSelected(), o->GetLinkGroup());
        }
    return state;
}

void VIFFLayoutContent::RestoreSideState(const SideState& inState)
{
    fCurrentPage = std::min<int16_t>(inState.page, GetLastPage());
    fLastDupSource = fLastDupCopy = nullptr;
    LayoutObject* source = nullptr;
    LayoutObject* copy = nullptr;
    size_t i = 0;
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance(), ++i) {
            if (i >= inState.objects.size())
                return;   // another form: nothing more to give back
            LayoutObject* o = it.GetCurrent();
            if (inState.objects[i].first)
                o->SelectObject();
            else
                o->DeselectObject();
            o->SetLinkGroup(inState.objects[i].second);
            if (int64_t(i) == inState.dupSource)
                source = o;
            if (int64_t(i) == inState.dupCopy)
                copy = o;
        }
    if (i == inState.objects.size() && source != nullptr && copy != nullptr) {
        fLastDupSource = source;
        fLastDupCopy = copy;
    }
}

void VIFFLayoutContent::Touch(bool inCompiler)
{
    fDirty = true;
    if (inCompiler)
        fCompilerDirty = true;
    ++fRedrawCount;
}

// ---- The structure field objects show

void VIFFLayoutContent::SetDatabase(ovak::V8ZDatabase* inDatabase)
{
    fDatabase = inDatabase;
    AttachStructure();
}

void VIFFLayoutContent::SetFormTable(int16_t inTable)
{
    fFormTable = inTable;
    AttachStructure();
}

void VIFFLayoutContent::AttachStructure()
{
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance())
            if (auto* field = dynamic_cast<FieldObject*>(it.GetCurrent())) {
                const int16_t table = field->fTableNumber != 0 ? field->fTableNumber : fFormTable;
                field->SetStructure(fDatabase != nullptr && table > 0 ? ovak::GetCritHandle(fDatabase, table)
                                                                      : nullptr);
            }
}

// ---- Undo

void VIFFLayoutContent::StartUndoCommand(ovak::VUndoLayout::UndoSTRID inID)
{
    fUndo.StartCmd(inID);
    fUndo.AddCmd(VIFFUndoStateCmd::Take(*this));
}

bool VIFFLayoutContent::Undo() { return fUndo.Undo(true); }

bool VIFFLayoutContent::Redo() { return fUndo.Redo(); }

// ---- Pages and the selection

void VIFFLayoutContent::SetCurrentPage(int16_t inPage)
{
    if (inPage >= 0 && inPage <= GetLastPage() && inPage != fCurrentPage) {
        DeselectAll();
        fCurrentPage = inPage;
        ++fRedrawCount;
    }
}

void VIFFLayoutContent::DeselectAll()
{
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, true); it.GetCurrent() != nullptr; it.Advance())
            it.GetCurrent()->DeselectObject();
}

std::vector<LayoutObject*> VIFFLayoutContent::GetSelection() const
{
    std::vector<LayoutObject*> out;
    for (LayoutObject* o = GetFirstObject(fCurrentPage); o != nullptr; o = o->GetNextObject())
        if (o->IsSelected())
            out.push_back(o);
    return out;
}

bool VIFFLayoutContent::Unlink(LayoutObject* inObject)
{
    LayoutObject*& head = PageHead(fCurrentPage);
    LayoutObject* o = head;
    while (o != nullptr && o != inObject)
        o = o->GetNextObject();
    if (o == nullptr)
        return false;
    LayoutObject* previous = o->GetPreviousObject();
    LayoutObject* next = o->GetNextObject();
    if (previous != nullptr)
        previous->SetNextObject(next);
    else
        head = next;
    if (next != nullptr)
        next->SetPreviousObject(previous);
    o->SetNextObject(nullptr);
    o->SetPreviousObject(nullptr);
    return true;
}

bool VIFFLayoutContent::MoveObject(LayoutObject* inObject, LayoutObject* inAfter)
{
    if (inObject == nullptr || inObject == inAfter)
        return false;
    bool found = inAfter == nullptr;
    for (LayoutObject* o = GetFirstObject(fCurrentPage); o != nullptr && !found; o = o->GetNextObject())
        found = o == inAfter;
    if (!found || !Unlink(inObject))
        return false;
    InsertAfter(inAfter, inObject);
    Touch(true);
    return true;
}

void VIFFLayoutContent::InsertAfter(LayoutObject* inAfter, LayoutObject* inObject)
{
    LayoutObject*& head = PageHead(fCurrentPage);
    LayoutObject* next = inAfter != nullptr ? inAfter->GetNextObject() : head;
    inObject->SetPreviousObject(inAfter);
    inObject->SetNextObject(next);
    if (inAfter != nullptr)
        inAfter->SetNextObject(inObject);
    else
        head = inObject;
    if (next != nullptr)
        next->SetPreviousObject(inObject);
}

bool VIFFLayoutContent::BestSizeOf(const LayoutObject& inObject, int16_t& outWidth, int16_t& outHeight,
                                   const ovak::VPicture* inFormatPicture)
{
    // Groups and lines take no size of their own content.
    if (inObject.IsGroup() || dynamic_cast<const LineObject*>(&inObject) != nullptr)
        return false;
    ledt_BestSize(inObject, outWidth, outHeight, inFormatPicture);
    return outWidth > 0 && outHeight > 0;
}

bool VIFFLayoutContent::SelectAllInLayer(int inLayer)
{
    if (inLayer < 0 || size_t(inLayer) >= VIFFLayoutHeader::kLayers || fHeader.layerSelectable[size_t(inLayer)] == 0)
        return false;
    bool changed = false;
    for (LayoutObject* o = GetFirstObject(fCurrentPage); o != nullptr; o = o->GetNextObject())
        if (o->GetLayer() == inLayer && !o->IsSelected()) {
            o->SelectObject();
            changed = true;
        }
    if (changed)
        ++fRedrawCount;
    return changed;
}

int VIFFLayoutContent::CountVars() const
{
    int count = 0;
    for (int16_t page = 0; page <= GetLastPage(); ++page)
        for (LayoutObjectIterator it(GetFirstObject(page), false, true, true); LayoutObject* o = it.GetCurrent();
             it.Advance())
            if (dynamic_cast<const VarObject*>(o) != nullptr)
                ++count;
    return count;
}

// ---- Drawing order

namespace {

enum class ledt_Order { kFront, kBack, kUp, kBack1 };

// The new order of a page's chain for a move of its selected objects.
std::vector<LayoutObject*> ledt_Reordered(std::vector<LayoutObject*> ioChain, ledt_Order inMove)
{
    auto selected = [](LayoutObject* inObject) { return inObject->IsSelected(); };
    switch (inMove) {
        case ledt_Order::kFront:
            (void)std::stable_partition(ioChain.begin(), ioChain.end(), [&](LayoutObject* o) { return !selected(o); });
            break;
        case ledt_Order::kBack:
            (void)std::stable_partition(ioChain.begin(), ioChain.end(), selected);
            break;
        case ledt_Order::kUp:
            // From the end backwards, each selected object passes the
            // unselected one after it.
            for (size_t i = ioChain.size(); i-- > 1;)
                if (selected(ioChain[i - 1]) && !selected(ioChain[i]))
                    std::swap(ioChain[i - 1], ioChain[i]);
            break;
        case ledt_Order::kBack1:
            for (size_t i = 1; i < ioChain.size(); ++i)
                if (selected(ioChain[i]) && !selected(ioChain[i - 1]))
                    std::swap(ioChain[i - 1], ioChain[i]);
            break;
    }
    return ioChain;
}

}   // namespace

bool VIFFLayoutContent::MoveToFront() { return ReorderSelection(0); }
bool VIFFLayoutContent::MoveToBack() { return ReorderSelection(1); }
bool VIFFLayoutContent::UpOneLevel() { return ReorderSelection(2); }
bool VIFFLayoutContent::BackOneLevel() { return ReorderSelection(3); }

void VIFFLayoutContent::RelinkPage(int16_t inPage, const std::vector<LayoutObject*>& inOrder)
{
    LayoutObject* previous = nullptr;
    PageHead(inPage) = inOrder.empty() ? nullptr : inOrder.front();
    for (LayoutObject* o : inOrder) {
        o->SetPreviousObject(previous);
        o->SetNextObject(nullptr);
        if (previous != nullptr)
            previous->SetNextObject(o);
        previous = o;
    }
}

bool VIFFLayoutContent::ReorderSelection(int inMove)
{
    constexpr ovak::VUndoLayout::UndoSTRID kUndoOrder = 35;
    if (GetSelection().empty())
        return false;
    std::vector<LayoutObject*> chain;
    for (LayoutObject* o = GetFirstObject(fCurrentPage); o != nullptr; o = o->GetNextObject())
        chain.push_back(o);
    const std::vector<LayoutObject*> order = ledt_Reordered(chain, ledt_Order(inMove));
    if (order == chain)
        return false;
    std::unique_ptr<VIFFUndoStateCmd> before(VIFFUndoStateCmd::Take(*this));
    RelinkPage(fCurrentPage, order);
    fUndo.StartCmd(kUndoOrder);
    (void)fUndo.AddCmd(before.release());
    fLastDupSource = fLastDupCopy = nullptr;
    Touch(true);
    return true;
}

// ---- Names

void VIFFLayoutContent::NameObject(int inKind, LayoutObject* ioObject, std::array<int32_t, kNameCounters>& ioCounters)
{
    if (ioObject == nullptr || !ioObject->GetName().IsEmpty() || inKind < 0 || size_t(inKind) >= kNameCounters)
        return;
    // A counter read at its limit (a damaged "Nam#") starts again at 1.
    int32_t& counter = ioCounters[size_t(inKind)];
    counter = counter < INT32_MAX && counter >= 0 ? counter + 1 : 1;
    const int32_t number = counter;
    ovak::VString name = ledt_NamePrefix(inKind);
    name.AppendString(ovak::VString(std::to_string(number).c_str()));
    ioObject->SetName(name);
}

void VIFFLayoutContent::AcceptObjectName(ovak::VString& ioName, LayoutObject* ioObject,
                                         const std::vector<ovak::VString>* inExtraNames)
{
    if (fPages.empty() || ioObject == nullptr)
        return;
    ovak::VString candidate = ledt_WithoutControls(ioName);
    // The other objects' names, gathered once.
    std::vector<const ovak::VString*> names;
    auto gather = [&](LayoutObject* inFirst) {
        for (LayoutObjectIterator it(inFirst, false, true, true); it.GetCurrent() != nullptr; it.Advance())
            if (it.GetCurrent() != ioObject)
                names.push_back(&it.GetCurrent()->GetName());
    };
    for (size_t page = fPages.size(); page-- > 0;)
        gather(fPages[page]);
    gather(fBuilding);
    auto clashes = [&](const ovak::VString& inName) {
        return std::any_of(names.begin(), names.end(),
                           [&inName](const ovak::VString* inOther) { return inOther->EqualToString(inName); }) ||
               (inExtraNames != nullptr &&
                std::any_of(inExtraNames->begin(), inExtraNames->end(),
                            [&inName](const ovak::VString& inOther) { return inOther.EqualToString(inName); }));
    };
    if (clashes(candidate)) {
        // The name's stem numbered with the first number no other name of
        // that stem carries: one pass over the names instead of one per
        // number tried.
        auto stemOf = [](const ovak::VString& inName, ovak::VString& outStem) {
            ovak::VIndex length = inName.GetLength();
            while (length > 0 && inName[length - 1] >= '0' && inName[length - 1] <= '9')
                --length;
            outStem = ovak::VString(inName.GetCPointer(), length);
            const ovak::VIndex digits = inName.GetLength() - length;
            if (digits == 0 || digits > 9 || inName[length] == '0')
                return 0;
            int number = 0;
            for (ovak::VIndex i = length; i < inName.GetLength(); ++i)
                number = number * 10 + (inName[i] - '0');
            return number;
        };
        ovak::VString stem, otherStem;
        (void)stemOf(candidate, stem);
        std::vector<bool> taken;
        auto markTaken = [&](const ovak::VString& inName) {
            const int number = stemOf(inName, otherStem);
            if (number > 0 && size_t(number) <= names.size() + 1 && otherStem.EqualToString(stem)) {
                if (taken.size() <= size_t(number))
                    taken.resize(size_t(number) + 1, false);
                taken[size_t(number)] = true;
            }
        };
        for (const ovak::VString* name : names)
            markTaken(*name);
        if (inExtraNames != nullptr)
            for (const ovak::VString& name : *inExtraNames)
                markTaken(name);
        int number = 1;
        while (size_t(number) < taken.size() && taken[size_t(number)])
            ++number;
        ovak::MakeNewName(candidate, number);
        // A stem cut to the longest name, or names that compare alike in
        // other ways: the next numbers are tried one by one.
        while (clashes(candidate))
            ovak::MakeNewName(candidate, ++number);
    }
    ioObject->SetName(candidate);
    ioName = candidate;
}

// ---- Objects

void VIFFLayoutContent::NameNewSubObjects(LayoutObject* ioObject)
{
    static const char* const kBases[] = {"Column", "Header", "Footer"};
    for (LayoutObject* sub = ioObject != nullptr ? ioObject->GetFirst() : nullptr; sub != nullptr;
         sub = sub->GetNextObject()) {
        const int kind = sub->GetSubObjectKind();
        if (!sub->IsSubObject() || kind < 1 || kind > 3 || !sub->GetName().IsEmpty())
            continue;
        // The localized base name of the part's kind (list 182, 200 + its
        // kind), else the list box's own name of the part.
        ovak::VString name;
        gs(name, 182, 200 + kind);
        if (name.IsEmpty())
            name = ovak::VString(kBases[kind - 1]);
        name.AppendString(ovak::VString("1"));
        AcceptObjectName(name, sub);
    }
}

void VIFFLayoutContent::NameNewObject(LayoutObject* ioObject)
{
    if (ioObject == nullptr || !ioObject->GetName().IsEmpty())
        return;
    // The localized base name of the object's kind (list 182; the plug-in
    // areas share item 100), else the name prefix of its type (list 803:
    // "Field", "Matrix", "Variable"); made unique in the form, which
    // numbers it only when another object holds the name.
    const int kind = std::min(ioObject->GetObjectKind(), 100);
    ovak::VString name;
    if (kind > 0)
        gs(name, 182, kind);
    if (name.IsEmpty())
        name = ledt_NamePrefix(ioObject->GetObjectType());
    if (name.IsEmpty())
        name = ovak::VString(std::to_string(ioObject->GetObjectType()).c_str());
    AcceptObjectName(name, ioObject);
}

bool VIFFLayoutContent::RunListBoxColumnCommand(LayoutObject* ioListBox, int32_t inMessage)
{
    auto* grid = dynamic_cast<VLayoutGrid*>(ioListBox);
    if (grid == nullptr)
        return false;
    std::unique_ptr<VIFFUndoStateCmd> before(VIFFUndoStateCmd::Take(*this));
    // A duplicated column comes with a copy of its method, a new method of
    // the database.
    int32_t sourceMethod = 0;
    if (inMessage == 102 && grid->GetGridColumnCount() > 0) {
        const int32_t anchor = std::clamp(grid->GetAnchorColumn(), 1, grid->GetGridColumnCount());
        sourceMethod = grid->GetGridView()->GetColumn(anchor)->GetScript();
    }
    if (!grid->RunColumnCommand(inMessage))
        return false;
    if (sourceMethod != 0)
        if (const int32_t copy = DuplicateMethod(sourceMethod); copy != 0)
            grid->SetColumnProc(grid->GetAnchorColumn(), copy);
    NameNewSubObjects(grid);
    fUndo.StartCmd(0);
    fUndo.AddCmd(before.release());
    Touch(true);
    return true;
}

int32_t VIFFLayoutContent::DuplicateMethod(int32_t inMethod)
{
    constexpr uint32_t kMethodType = uint32_t('C') << 24 | uint32_t('C') << 16 | uint32_t('8') << 8 | 'Z';
    ovak::IDBResourceStore* store = fDatabase != nullptr ? fDatabase->GetFirstResourceStore() : nullptr;
    ovak::VBlobWithPtr blob;
    bool swap = false;
    if (store == nullptr || inMethod == 0 || store->GetResBlob(kMethodType, inMethod, false, blob, &swap) != 0 ||
        swap || blob.GetSize() == 0)
        return 0;
    short error = 0;
    V8ZTokens* tokens = V8ZTokens::CreateTokens(blob.GetDataPtr(), blob.GetSize(), &error);
    if (tokens == nullptr)
        return 0;
    int id = 0;
    if (tokens->AddResource(fDatabase, &id) != 0)
        id = 0;
    tokens->Release();
    return id;
}

LayoutObject* VIFFLayoutContent::CreateNewObject(int inKind, Point inWhere, bool inDefaultSize, bool inInsert)
{
    int16_t width = 0, height = 0;
    // A field object needs a table: the form's, or for a project form one
    // of the database that is not in the trash.
    ovak::VDB8ZTableProxy* formTable =
        fDatabase != nullptr && fFormTable > 0 ? ovak::GetCritHandle(fDatabase, fFormTable) : nullptr;
    if (inKind == 12) {
        bool anyTable = fDatabase == nullptr ? fDefaultTable > 0 : formTable != nullptr;
        for (int16_t t = fDatabase != nullptr && !anyTable ? ovak::GetLastTableNo(fDatabase) : 0; t >= 1 && !anyTable;
             --t) {
            ovak::VDB8ZTableProxy* table = ovak::GetCritHandle(fDatabase, t);
            anyTable = table != nullptr && !table->IsTrashed();
        }
        if (!anyTable)
            return nullptr;
    }
    LayoutObject* object = ledt_NewObjectOfKind(inKind, width, height);
    if (object == nullptr)
        return nullptr;
    if (auto* field = dynamic_cast<FieldObject*>(object)) {
        // The first field of the form's table that a field object shows;
        // without a database, field 1 of the default table.
        if (fDatabase != nullptr) {
            field->SetDfltFileField(fDatabase, formTable, 5);
        } else {
            field->fTableNumber = fDefaultTable;
            field->fFieldNumber = 1;
        }
    }
    NameNewObject(object);
    // A new list box's column, header and footer take names of their own.
    NameNewSubObjects(object);
    if (VIFFDescriptions* d = VIFFDescriptionsOf(object)) {
        d->drawing = fHeader.drawing;
        d->font = fHeader.font;
    }
    if (auto* text = dynamic_cast<TextObject*>(object))
        text->DefaultObject();
    if (auto* var = dynamic_cast<VarObject*>(object))
        var->DefaultObject();
    if (auto* subform = dynamic_cast<SubformObject*>(object))
        subform->DefaultObject();
    // A spreadsheet area's variable takes the name it was just given.
    if (auto* area = dynamic_cast<VLayoutTabulon*>(object))
        area->DefaultObject();
    Rect bounds{inWhere.v, inWhere.h, inWhere.v, inWhere.h};
    if (inDefaultSize) {
        if (width == 0 || height == 0) {
            object->SetBounds(bounds);
            int16_t bestWidth = 0, bestHeight = 0;
            ledt_BestSize(*object, bestWidth, bestHeight, nullptr);
            if (width == 0)
                width = bestWidth;
            if (height == 0)
                height = bestHeight;
        }
        bounds.bottom = int16_t(bounds.top + height);
        bounds.right = int16_t(bounds.left + width);
    }
    object->SetBounds(bounds);
    if (fUserFormMode) {
        object->SetAsUserObject(true);
    } else {
        VIFFObjectTemplates::ApplyTemplate(*object, nullptr, this);
        if (!inDefaultSize)
            object->SetBounds(Rect{inWhere.v, inWhere.h, inWhere.v, inWhere.h});
    }
    // A new 3D button has the thirteen fields of its settings, as it reads
    // back from the stored form.
    if (auto* var = dynamic_cast<VarObject*>(object); var != nullptr && var->fSubType >= 18 && var->fSubType <= 20)
        ovak::binaryform::Pad3DButtonFormat(var->fFormat);
    if (auto* field = dynamic_cast<FieldObject*>(object); field != nullptr && fDatabase != nullptr) {
        // Table 0 is the form's own.
        field->SetStructure(
            ovak::GetCritHandle(fDatabase, field->fTableNumber != 0 ? field->fTableNumber : fFormTable));
        if (!fUserFormMode && VIFFObjectTemplates::GetTemplate(*field) == nullptr)
            field->DefaultObject();
    }
    if (!inInsert)
        return object;
    DeselectAll();
    StartUndoCommand(kLedt_UndoCreate);
    object->SetLayer(fHeader.activeLayer);
    AppendObject(fCurrentPage, object);
    ++fHeader.geometryStamp;
    Touch(true);
    return object;
}

void VIFFLayoutContent::DuplicateObjects(int16_t inOffset)
{
    const std::vector<LayoutObject*> sources = GetSelection();
    if (sources.empty())
        return;
    int16_t dh = inOffset, dv = inOffset;
    // A copy still there and selected first repeats the user's move of it.
    if (fLastDupCopy != nullptr && fLastDupSource != nullptr && sources.front() == fLastDupCopy) {
        dh = int16_t(fLastDupCopy->GetBounds().left - fLastDupSource->GetBounds().left);
        dv = int16_t(fLastDupCopy->GetBounds().top - fLastDupSource->GetBounds().top);
    }
    fLastDupSource = fLastDupCopy = nullptr;
    StartUndoCommand(kLedt_UndoDuplicate);
    LayoutObject* copies = CopyObjects(sources);
    if (copies == nullptr) {
        ovak::VSound::Beep();
        return;
    }
    fBuilding = copies;
    size_t i = 0;
    for (LayoutObject* copy = copies; copy != nullptr; copy = copy->GetNextObject(), ++i) {
        if (i == 0) {
            fLastDupSource = sources.front();
            fLastDupCopy = copy;
        }
        // The copy and its members take names unique in the form.
        ledt_UniqueNames(*this, copy);
        if (i < sources.size()) {
            sources[i]->DeselectObject();
            copy->SetLinkGroup(sources[i]->GetLinkGroup());
        }
        copy->SelectObject();
        Rect r = copy->GetBounds();
        r.left = int16_t(r.left + dh);
        r.right = int16_t(r.right + dh);
        r.top = int16_t(r.top + dv);
        r.bottom = int16_t(r.bottom + dv);
        if (r.right <= 0) {
            r.right = int16_t(r.right - r.left);
            r.left = 0;
        }
        if (r.bottom <= 0) {
            r.bottom = int16_t(r.bottom - r.top);
            r.top = 0;
        }
        copy->SetBounds(r);
    }
    fBuilding = nullptr;
    ++fHeader.geometryStamp;
    // The chain of copies ends the page.
    LayoutObject* last = GetFirstObject(fCurrentPage);
    while (last != nullptr && last->GetNextObject() != nullptr)
        last = last->GetNextObject();
    for (LayoutObject* copy = copies; copy != nullptr;) {
        LayoutObject* next = copy->GetNextObject();
        InsertAfter(last, copy);
        last = copy;
        copy = next;
    }
    AttachStructure();
    Touch(true);
}

bool VIFFLayoutContent::DelObjects(ovak::VUndoLayout::UndoSTRID inUndoName)
{
    std::vector<LayoutObject*> selected = GetSelection();
    if (fUserFormMode &&
        !ledt_AllInSelection(selected, [](LayoutObject* inObject) { return inObject->IsUserObject(); })) {
        ovak::VString message;
        gs(message, 809, 1);
        ovak::VAlert::Alert(message);
        return false;
    }
    if (selected.empty())
        return false;
    fLastDupSource = fLastDupCopy = nullptr;
    StartUndoCommand(inUndoName);
    bool anchorGone = false;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        LayoutObject* o = *it;
        if (!fHeader.sizeAnchor.IsEmpty() && !anchorGone && o->GetName().EqualToString(fHeader.sizeAnchor))
            anchorGone = true;
        (void)Unlink(o);
        delete o;
    }
    if (anchorGone) {
        // The form sizes itself again, with margins of 20 pixels.
        fHeader.sizeAnchor.Clear();
        if (fHeader.sizeX > 0 && fHeader.sizeY > 0)
            fHeader.sizeX = fHeader.sizeY = -20;
    }
    ++fHeader.geometryStamp;
    Touch(true);
    return true;
}

GroupObject* VIFFLayoutContent::Group()
{
    const std::vector<LayoutObject*> selected = GetSelection();
    if (selected.empty())
        return nullptr;
    StartUndoCommand(kLedt_UndoGroup);
    auto* group = new GroupObject();
    NameObject(18, group);
    InsertAfter(selected.front(), group);
    LayoutObject* members = nullptr;
    LayoutObject* lastMember = nullptr;
    for (LayoutObject* o : selected) {
        (void)Unlink(o);
        o->DeselectObject();
        o->SetPreviousObject(lastMember);
        if (lastMember != nullptr)
            lastMember->SetNextObject(o);
        else
            members = o;
        lastMember = o;
    }
    group->SetFirst(members);
    group->SetLayer(fHeader.activeLayer);
    group->UpdateGroupBounds();
    group->ConnectScrollBars();
    group->SelectObject();
    ++fHeader.geometryStamp;
    Touch(false);
    return group;
}

void VIFFLayoutContent::UnGroup()
{
    std::vector<GroupObject*> groups;
    for (LayoutObject* o : GetSelection())
        if (o->IsGroup())
            groups.push_back(static_cast<GroupObject*>(o));
    if (groups.empty())
        return;
    StartUndoCommand(kLedt_UndoUngroup);
    fLastDupSource = fLastDupCopy = nullptr;
    for (GroupObject* group : groups) {
        group->DeconnectScrollBars();
        LayoutObject* after = group;
        LayoutObject* member = group->TakeChildren();   // the members are the page's now
        while (member != nullptr) {
            LayoutObject* next = member->GetNextObject();
            member->SelectObject();
            InsertAfter(after, member);
            after = member;
            member = next;
        }
        (void)Unlink(group);
        delete group;
    }
    ++fRedrawCount;
    ++fHeader.geometryStamp;
    fDirty = true;
}

int32_t VIFFLayoutContent::NewLinkGroup()
{
    // List boxes keep their link groups in the form: a new group is above
    // every one there is, so that it never joins an older group.
    int32_t highest = fLinkSerial;
    auto look = [&highest](LayoutObject* inFirst) {
        for (LayoutObjectIterator it(inFirst, false, true, true); it.GetCurrent() != nullptr; it.Advance())
            highest = std::max(highest, it.GetCurrent()->GetLinkGroup());
    };
    for (LayoutObject* first : fPages)
        look(first);
    look(fBuilding);
    fLinkSerial = highest + 1;
    return fLinkSerial;
}

void VIFFLayoutContent::Link()
{
    const int32_t link = NewLinkGroup();
    for (LayoutObject* o : GetSelection())
        o->SetLinkGroup(link);
    UpdateScrollBarsOnLinkGroup(link);
    Touch(false);
}

void VIFFLayoutContent::UnLink()
{
    for (LayoutObject* o : GetSelection()) {
        o->SetLinkGroup(-1);
        if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
            grid->SetDrawScrollBarWhenLinked(true);
    }
    Touch(false);
}

void VIFFLayoutContent::UpdateScrollBarsOnLinkGroup(int32_t inLinkNumber)
{
    if (inLinkNumber == -1)
        return;
    // Linked list boxes scroll together: only the one furthest right (the
    // first of equals) draws its vertical scroll bar.
    VLayoutGrid* furthest = nullptr;
    int16_t right = -32000;
    for (LayoutObject* o = PageHead(fCurrentPage); o != nullptr; o = o->GetNextObject()) {
        auto* grid = dynamic_cast<VLayoutGrid*>(o);
        if (grid == nullptr || grid->GetLinkGroup() != inLinkNumber)
            continue;
        grid->SetDrawScrollBarWhenLinked(false);
        if (grid->GetBounds().right > right) {
            right = grid->GetBounds().right;
            furthest = grid;
        }
    }
    if (furthest != nullptr)
        furthest->SetDrawScrollBarWhenLinked(true);
}

// ---- Pages

int32_t VIFFLayoutContent::InsertPage(int16_t inPage, bool inWithUndo)
{
    if (inPage < 1 || inPage > GetLastPage() + 1 || GetLastPage() >= kMaxPage) {
        ovak::VSound::Beep();
        return -50;   // no such place for a page
    }
    if (inWithUndo)
        StartUndoCommand(kLedt_UndoInsertPage);
    DeselectAll();
    fPages.insert(fPages.begin() + inPage, nullptr);
    fCurrentPage = inPage;
    ++fHeader.geometryStamp;
    fDirty = true;
    ++fRedrawCount;
    return 0;
}

bool VIFFLayoutContent::DeletePage(int16_t inPage, bool inWithUndo)
{
    if (inPage <= 0 || inPage > GetLastPage())
        return false;
    if (inWithUndo)
        StartUndoCommand(kLedt_UndoDeletePage);
    fLastDupSource = fLastDupCopy = nullptr;
    VIFFDeleteChain(fPages[size_t(inPage)]);
    fPages.erase(fPages.begin() + inPage);
    // A form keeps pages 0 and 1.
    if (fPages.size() < 2)
        fPages.resize(2, nullptr);
    if (fCurrentPage >= inPage && fCurrentPage > 1)
        --fCurrentPage;
    fCurrentPage = std::min<int16_t>(fCurrentPage, GetLastPage());
    ++fHeader.geometryStamp;
    Touch(true);
    return true;
}

bool VIFFLayoutContent::ClearObjectScripts()
{
    std::vector<int32_t*> methods;
    (void)ledt_AllInSelection(GetSelection(), [&methods](LayoutObject* inObject) {
        if (int32_t* method = VIFFMethodOf(inObject); method != nullptr && *method != 0)
            methods.push_back(method);
        return true;
    });
    fCompilerDirty = true;
    if (methods.empty())
        return false;
    StartUndoCommand(kLedt_UndoClearScripts);
    for (int32_t* method : methods)
        *method = 0;
    Touch(true);
    return true;
}

void VIFFLayoutContent::ClearOtherDefaultButtons(const LayoutObject* inButton)
{
    // The pages shown: all of them from page 0, else page 0 and the
    // current one.
    for (int16_t page = 0; page <= GetLastPage(); ++page) {
        if (fCurrentPage != 0 && page != 0 && page != fCurrentPage)
            continue;
        for (LayoutObjectIterator it(GetFirstObject(page), false, true, true); LayoutObject* o = it.GetCurrent();
             it.Advance())
            if (auto* other = dynamic_cast<VarObject*>(o); other != nullptr && o != inButton && other->fSubType == 28)
                other->fSubType = 2;
    }
}

bool VIFFLayoutContent::ChangeFormSettings(const ovak::VString& inUndoText, bool inGeometry,
                                           const std::function<bool(VIFFLayoutHeader&)>& inChange)
{
    // The step keeps the form's settings; the packed form only tells
    // whether anything changed.
    std::unique_ptr<VIFFUndoStateCmd> before(VIFFUndoStateCmd::Take(*this));
    auto settings = std::make_unique<VUndoFormPropCmd>(*this);
    if (!inChange(fHeader))
        return false;
    std::vector<uint8_t> after;
    if (before != nullptr && PackFormat(after) == kIFFOkay && after == before->Bytes())
        return true;
    fUndo.StartCmd(-1, inUndoText);
    fUndo.AddCmd(settings.release());
    if (inGeometry)
        ++fHeader.geometryStamp;
    Touch(false);
    return true;
}

bool VIFFLayoutContent::EditPlugInProperties(const ovak::VString& inUndoText)
{
    VarObject* area = nullptr;
    for (LayoutObject* o : GetSelection())
        if (auto* var = dynamic_cast<VarObject*>(o); var != nullptr && var->fSubType == 11) {
            area = var;
            break;
        }
    if (area == nullptr)
        return false;
    return EditWithFormStep(inUndoText, [&] { return area->EditPlugInProps(this); });
}

bool VIFFLayoutContent::EditWithFormStep(const ovak::VString& inUndoText, const std::function<bool()>& inEdit)
{
    std::unique_ptr<VIFFUndoStateCmd> before(VIFFUndoStateCmd::Take(*this));
    if (!inEdit())
        return false;
    if (inUndoText.IsEmpty())
        fUndo.StartCmd(0);
    else
        fUndo.StartCmd(-1, inUndoText);
    fUndo.AddCmd(before.release());
    Touch(true);
    return true;
}

namespace {

VIFFLayoutContent::ShortcutDialog sShortcutDialog = nullptr;

}   // namespace

void VIFFLayoutContent::SetShortcutDialog(ShortcutDialog inDialog) { sShortcutDialog = inDialog; }

bool VIFFLayoutContent::EditShortcut(const ovak::VString& inUndoText)
{
    VarObject* target = nullptr;
    int candidates = 0;
    for (LayoutObject* o : GetSelection())
        if (auto* var = dynamic_cast<VarObject*>(o)) {
            target = var;
            ++candidates;
        }
    // Two or more: refused (the property list beeps at a refused edit).
    if (candidates != 1 || sShortcutDialog == nullptr)
        return false;
    return EditWithFormStep(inUndoText, [target] {
        ovak::VString text = target->fShortcutText;
        uint32_t code = uint32_t(target->fShortcutKey);
        uint16_t modifiers = uint16_t(target->fShortcutModifiers);
        if (!sShortcutDialog(text, code, modifiers))
            return false;
        target->fShortcutText = text;
        target->fShortcutKey = int32_t(code);
        target->fShortcutModifiers = modifiers;
        return true;
    });
}

namespace {

bool ledt_ApplicationFormulaEditor(int16_t inTable, ovak::VString& ioText)
{
    return ovak::coreruntime::qed::EditFormula(inTable, ioText);
}

VIFFLayoutContent::FormulaEditor sFormulaEditor = &ledt_ApplicationFormulaEditor;

}   // namespace

void VIFFLayoutContent::SetFormulaEditor(FormulaEditor inEditor)
{
    sFormulaEditor = inEditor != nullptr ? inEditor : &ledt_ApplicationFormulaEditor;
}

bool VIFFLayoutContent::EditObjectFormula(int32_t inKind, const ovak::VString& inUndoText)
{
    std::vector<EditableObject*> holders;
    ovak::VString common;
    int32_t table = 0;
    bool sameText = true, sameTable = true;
    for (LayoutObjectIterator it(GetFirstObject(fCurrentPage), true, true, true); LayoutObject* o = it.GetCurrent();
         it.Advance()) {
        auto* editable = dynamic_cast<EditableObject*>(o);
        if (editable == nullptr || !editable->CanHandleFormulas() || !editable->CanHandleFormula(inKind))
            continue;
        ovak::VString text;
        editable->GetFormula(inKind, text);
        if (holders.empty()) {
            common = text;
            table = editable->GetSourceTable();
        } else {
            sameText = sameText && common.CompareToSameKind(text, true) == ovak::CR_EQUAL;
            sameTable = sameTable && editable->GetSourceTable() == table;
        }
        holders.push_back(editable);
    }
    if (holders.empty())
        return false;
    // The common table when the database has it, else the first one.
    const bool known = sameTable && table >= 1 && fDatabase != nullptr && table <= fDatabase->GetLastTableNo() &&
                       ovak::GetCritHandle(fDatabase, int16_t(table)) != nullptr;
    ovak::VString text = sameText ? common : ovak::VString();
    return EditWithFormStep(inUndoText, [&] {
        if (!sFormulaEditor(known ? int16_t(table) : int16_t(1), text))
            return false;
        for (EditableObject* holder : holders)
            holder->SetFormula(inKind, text);
        ++fHeader.geometryStamp;
        return true;
    });
}

bool VIFFLayoutContent::SetProperty(LayoutObject::ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand)
{
    const std::vector<LayoutObject*> selected = GetSelection();
    if (selected.empty() || ioCommand == nullptr)
        return false;
    if (inID == 203)
        return EditPlugInProperties(ioCommand->GetName());
    if (inID == 254)
        return EditShortcut(ioCommand->GetName());
    if (inID >= EditableObject::kFirstFormulaRow &&
        inID < EditableObject::kFirstFormulaRow + EditableObject::kFormulaKinds)
        return EditObjectFormula(inID - EditableObject::kFirstFormulaRow, ioCommand->GetName());
    std::unique_ptr<VIFFUndoStateCmd> before(VIFFUndoStateCmd::Take(*this));
    // A type change replaces the objects: it keeps the packed form.
    std::vector<std::unique_ptr<ovak::VUndoCmd>> records;
    if (inID != 200)
        records = BuildPropertyUndo(inID);
    bool taken = false;
    if (inID == 201) {
        // Names are unique: only the first selected object is renamed.
        ovak::VString name = ledt_WithoutControls(ioCommand->GetString());
        if (name.IsEmpty()) {
            ovak::VSound::Beep();
            ioCommand->SetString(selected.front()->GetName(), false);
            return true;
        }
        if (name.GetLength() > kMaxObjectNameLength)
            name.Truncate(kMaxObjectNameLength);
        LayoutObject* object = selected.front();
        const ovak::VString old = object->GetName();
        AcceptObjectName(name, object);
        if (!fHeader.sizeAnchor.IsEmpty() && fHeader.sizeAnchor.EqualToString(old))
            fHeader.sizeAnchor = name;
        ioCommand->SetString(name, false);
        taken = true;
    }
    if (inID == 200) {
        // Each selected object of another kind is replaced in its place by
        // one of the kind asked; a refusal beeps and stops, the objects
        // converted before it staying so in the same step.
        const int kind = ioCommand->GetLong();
        for (LayoutObject* o : selected) {
            if (o->GetObjectKind() == kind)
                continue;
            LayoutObject* made = o->GetParent() == nullptr ? ledt_Converted(*o, kind, fDatabase) : nullptr;
            LayoutObject** head = nullptr;
            for (int16_t page = 0; made != nullptr && head == nullptr && page <= GetLastPage(); ++page)
                for (LayoutObject* each = PageHead(page); each != nullptr; each = each->GetNextObject())
                    if (each == o)
                        head = &PageHead(page);
            if (made == nullptr || head == nullptr) {
                delete made;
                ovak::VSound::Beep();
                break;
            }
            LayoutObject* previous = o->GetPreviousObject();
            LayoutObject* next = o->GetNextObject();
            made->SetPreviousObject(previous);
            made->SetNextObject(next);
            if (previous != nullptr)
                previous->SetNextObject(made);
            else
                *head = made;
            if (next != nullptr)
                next->SetPreviousObject(made);
            made->SelectObject();
            if (fLastDupSource == o || fLastDupCopy == o)
                fLastDupSource = fLastDupCopy = nullptr;
            o->SetNextObject(nullptr);
            o->SetPreviousObject(nullptr);
            delete o;
            taken = true;
        }
        if (!taken)
            return false;
        ++fHeader.geometryStamp;
    }
    for (LayoutObject* o : inID == 201 || inID == 200 ? std::vector<LayoutObject*>() : selected)
        taken = SetObjectValue(*o, inID, ioCommand) || taken;
    if (!taken)
        return false;
    // A value refused by every object leaves the form as it was: no step.
    std::vector<uint8_t> after;
    if (before != nullptr && PackFormat(after) == kIFFOkay && after == before->Bytes())
        return true;
    // The family's records must give the form back exactly; where they do
    // not (a state the family does not hold changed too), the packed form
    // is kept instead.
    if (!records.empty() && before != nullptr && !after.empty() && !TryRecords(records, before->Bytes(), after))
        records.clear();
    // The step is named after the property (the command's name).
    if (ioCommand->GetName().IsEmpty())
        fUndo.StartCmd(0);
    else
        fUndo.StartCmd(-1, ioCommand->GetName());
    if (records.empty())
        fUndo.AddCmd(before.release());
    for (std::unique_ptr<ovak::VUndoCmd>& record : records)
        fUndo.AddCmd(record.release());
    Touch(true);
    return true;
}

bool VIFFLayoutContent::TryRecords(std::vector<std::unique_ptr<ovak::VUndoCmd>>& ioRecords,
                                   const std::vector<uint8_t>& inBefore, const std::vector<uint8_t>& inAfter)
{
    const SideState side = TakeSideState();
    // Undone as their step would be (the last added first), then redone.
    const auto run = [](std::vector<std::unique_ptr<ovak::VUndoCmd>>& ioFrom,
                        std::vector<std::unique_ptr<ovak::VUndoCmd>>& outBack) {
        bool all = true;
        for (auto it = ioFrom.rbegin(); it != ioFrom.rend(); ++it) {
            ovak::VUndoCmd* back = (*it)->Run();
            all = all && back != nullptr;
            outBack.emplace_back(back);
        }
        std::reverse(outBack.begin(), outBack.end());
        return all;
    };
    std::vector<std::unique_ptr<ovak::VUndoCmd>> redo, undo;
    std::vector<uint8_t> bytes;
    bool exact = run(ioRecords, redo) && PackFormat(bytes) == kIFFOkay && bytes == inBefore;
    exact = run(redo, undo) && exact;
    bytes.clear();
    if (PackFormat(bytes) != kIFFOkay || bytes != inAfter) {
        // The form is in neither state: it reads the changed form back.
        if (ReadLayout(inAfter.data(), inAfter.size(), false) == kIFFOkay) {
            RestoreSideState(side);
            AttachStructure();
        }
        return false;
    }
    if (exact)
        ioRecords = std::move(undo);
    return exact;
}

bool VIFFLayoutContent::SetObjectValue(LayoutObject& ioObject, LayoutObject::ObjectProperty inID,
                                       ovak::VJSONLayoutCommand* ioCommand)
{
    LayoutObject* o = &ioObject;
    bool refreshList = false, relayout = false;
    // A library picture's reference is looked up in the picture library of
    // the form's database; one that names no picture there beeps and
    // changes nothing.
    if (auto* picture = dynamic_cast<LibraryImageObject*>(o); picture != nullptr && inID == 352) {
        ovak::VRefPtr<ovak::V8ZPictureManager> manager;
        if (fDatabase != nullptr)
            manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(fDatabase));
        const ovak::VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr;
        ovak::VString text = ioCommand->GetString();
        const bool set = library != nullptr ? picture->SetReference(text, LibraryImageObject::LibraryOf(*library))
                                            : picture->SetReference(text, LibraryImageObject::Library{});
        if (set)
            ioCommand->SetString(text, true);
        else
            ovak::VSound::Beep();
        return true;
    }
    // An event of an object with a method: its flag, on (1) or off.
    if (uint64_t* flags = inID >= 355 && inID <= 415 ? VIFFScriptFlagsOf(o) : nullptr) {
        if (ioCommand->IsNull())
            return false;
        const uint64_t bit = uint64_t(1) << (inID - 355);
        *flags = ioCommand->GetLong() == 1 ? *flags | bit : *flags & ~bit;
        return true;
    }
    // Style sheets, help tips and tables are the form's database's.
    bool handled = false;
    if (const bool set = SetDatabaseProperty(*o, inID, ioCommand, handled); handled)
        return set;
    // A list box's fonts name the style sheets of the form's database.
    if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
        grid->SetDatabase(fDatabase);
    const bool taken = o->SetProperty(inID, ioCommand, refreshList, relayout);
    // Columns a property added come with names of their own.
    NameNewSubObjects(o);
    // A form has one default button: the others of the pages shown become
    // plain buttons.
    if (inID == 205 && ioCommand->GetLong() != 0)
        if (auto* button = dynamic_cast<VarObject*>(o); button != nullptr && button->fSubType == 28)
            ClearOtherDefaultButtons(button);
    return taken;
}

void VIFFLayoutContent::InsertObjects(LayoutObject* inFirst, ovak::VUndoLayout::UndoSTRID inUndoName)
{
    if (inFirst == nullptr)
        return;
    DeselectAll();
    StartUndoCommand(inUndoName);
    fBuilding = inFirst;
    for (LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        ledt_UniqueNames(*this, o);
        if (fUserFormMode)
            (void)ledt_AllInSelection({o}, [](LayoutObject* inObject) {
                inObject->SetAsUserObject(true);
                return true;
            });
    }
    fBuilding = nullptr;
    for (LayoutObject* o = inFirst; o != nullptr;) {
        LayoutObject* next = o->GetNextObject();
        o->SetNextObject(nullptr);
        o->SetPreviousObject(nullptr);
        o->SelectObject();
        AppendObject(fCurrentPage, o);
        o = next;
    }
    ++fHeader.geometryStamp;
    Touch(true);
}
