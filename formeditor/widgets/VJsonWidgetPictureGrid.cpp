// The picture grid widgets: their shared slots, the counts kept at one at
// least, the data source (a plain variable name where the widget asks for
// one), the first cell drawn on the object, the size of one cell and the
// pictures dropped on it.
#include "formeditor/widgets/detail/VJsonWidgetPictureGrid.h"

#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;
// Typed as a property id because that is what StartUndoCommand is given as its label.
constexpr ::LayoutObject::ObjectProperty kUndoLabelDropPictureGrid = 37;

}   // namespace

// Each subclass passes its own ids for the two counts. They are kept in members, and the shared
// code compares against those members instead of fixed constants.
VJsonWidgetPictureGrid::VJsonWidgetPictureGrid(VJSONLayoutDocument* inDocument, VJSONObject* inJSON,
                                               ObjectProperty inRowCount, ObjectProperty inColumnCount)
    : VJsonLayoutObject(inDocument, inJSON), fRowCountID(inRowCount), fColumnCountID(inColumnCount)
{}

VJsonWidgetPictureGrid::VJsonWidgetPictureGrid(VJSONLayoutDocument* inDocument, const VString& inType,
                                               ObjectProperty inRowCount, ObjectProperty inColumnCount)
    : VJsonLayoutObject(inDocument, inType), fRowCountID(inRowCount), fColumnCountID(inColumnCount)
{}

VJsonWidgetPictureGrid::~VJsonWidgetPictureGrid() = default;

// Ties each slot to its default and its JSON key. The base goes first, and both counts start at 1,
// a grid of a single cell.
void VJsonWidgetPictureGrid::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fAction, VString(), &K::action, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fPicture, VString(), &K::picture, true);
    InitProp(fColumnCount, 1, &K::columnCount, true);
    InitProp(fRowCount, 1, &K::rowCount, true);
}

void VJsonWidgetPictureGrid::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    fMethod.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    fBorderStyle.Load(a);
    fPicture.Load(a);
    // The context has to be in place before the loop below loads fDataSource, whose text may be a
    // formula read against the database and the form's table. Without a document both are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fDataSource, (VJSONLayoutProp*)&fAction, (VJSONLayoutProp*)&fTooltip,
          (VJSONLayoutProp*)&fColumnCount, (VJSONLayoutProp*)&fRowCount})
        slot->Load(a);
    // The proxy, if there is one, was made from the path held before this read, so it has to be
    // rebuilt.
    fPictureChanged = true;
}

VJSONLayoutProp* VJsonWidgetPictureGrid::GetOwnSlot(ObjectProperty inID)
{
    // These two ids are only known at run time and cannot be case labels, hence the tests ahead of
    // the switch.
    if (inID == fRowCountID)
        return &fRowCount;
    if (inID == fColumnCountID)
        return &fColumnCount;
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Picture:
            return &fPicture;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_Action:
            return &fAction;
        // Null means that this class keeps no slot for the id; DoSetProperty then hands the
        // command on to the base.
        default:
            return nullptr;
    }
}

bool VJsonWidgetPictureGrid::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                           bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    if (inID == fRowCountID || inID == fColumnCountID) {
        // A count below 1 becomes 1.
        if (ioCommand->GetLong() < 1) {
            // The command itself is corrected, not the slot, so the Set below stores the corrected
            // number: 0 or -3 both end up as 1. The list is refreshed because the value kept
            // differs from the one entered.
            ioCommand->SetLong(1, true);
            outRefreshList = true;
        }
        (inID == fRowCountID ? fRowCount : fColumnCount).Set(*ioCommand, a);
        outRelayout = true;
        return true;
    }
    switch (inID) {
        case kProp_DataSource: {
            // The answer tells whether the source was accepted. The variable-only path takes it
            // from the helper, the other from the error the command carries after Set.
            bool set = true;
            if (DataSourceMustBeVariableName()) {
                set = widgetdrawing::SetVariableDataSource(fDataSource, a, *ioCommand);
            } else {
                fDataSource.Set(*ioCommand, a);
                set = ioCommand->GetError() == 0;
            }
            // Runs whether or not the new source was accepted.
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return set;
        }
        case kProp_Picture:
            fPicture.Set(*ioCommand, a);
            // Only marks the proxy as stale; UpdatePictureProxy builds the new one when a size or
            // a drawing next needs it.
            fPictureChanged = true;
            outRelayout = true;
            return true;
        case kProp_BorderStyle:
            fBorderStyle.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_Action:
            fAction.Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        default:
            break;
    }
    // The subclass's own plain slots; the help tip has rules of its own.
    VJSONLayoutProp* own = GetOwnSlot(inID);
    // The tooltip has a slot as well. When GetOwnHelpTip answers for the id, the command must
    // reach the base and not be stored here as a plain value.
    if (own != nullptr && GetOwnHelpTip(inID) == nullptr) {
        own->Set(*ioCommand, a);
        return true;
    }
    return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

void VJsonWidgetPictureGrid::OwnSlotChanged(ObjectProperty inID)
{
    // Covers changes of the picture slot that do not pass through the picture case of
    // DoSetProperty; without it the old picture would go on being drawn.
    if (inID == kProp_Picture)
        fPictureChanged = true;
    VJsonLayoutObject::OwnSlotChanged(inID);
}

bool VJsonWidgetPictureGrid::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    if (ioRecord.GetID() == kProp_Picture) {
        // A dropped picture's record holds the grid too.
        fColumnCount.Reload(GetAccessor());
        fRowCount.Reload(GetAccessor());
    }
    return VJsonLayoutObject::DoApplyUndoCommand(ioRecord);
}

// Gives DrawObject and BestSize the proxy for the current path, building it on demand even though
// the method is const. fProxy keeps ownership: callers must not release the pointer or hold it
// past the next change of picture.
V8ZPictureProxy* VJsonWidgetPictureGrid::UpdatePictureProxy() const
{
    // Several path changes in a row cost one rebuild, since the path is read only here.
    if (fPictureChanged || fProxy.Get() == nullptr) {
        fProxy = VRefPtr<V8ZPictureProxy>(CreatePictureProxy(fPicture.Get()), false);
        fPictureChanged = false;
    }
    (void)fProxy->Synchronize();
    return fProxy.Get();
}

void VJsonWidgetPictureGrid::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                         const VString* inTitle) const
{
    // The base fills the object first; the style and colour set after it replace what it chose.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    ioObj.fForeColor = V8ZColor::sBlackColor;
}

void VJsonWidgetPictureGrid::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                        short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VRect object;
    MacRectToVRect(rect, object);
    GCSetupDrawing(ioContext);
    widgetdrawing::DrawFirstFrame(ioContext, *UpdatePictureProxy(), object, fColumnCount.Get(), fRowCount.Get());
    // The border is drawn after the picture so that it lies on top. With no border, no frame
    // object is made at all.
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        frame.Set8ZObjectType(17, false);
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
    // The highlight comes after GCRestoreDrawing, outside the widget's own drawing setup, and so
    // covers both picture and border.
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, rect);
}

void VJsonWidgetPictureGrid::BestSize(short& outWidth, short& outHeight) const
{
    // The base sets both sizes first, so FrameBestSize starts from filled values; it works from
    // the picture and the two counts.
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    widgetdrawing::FrameBestSize(*UpdatePictureProxy(), fColumnCount.Get(), fRowCount.Get(), outWidth, outHeight);
}

bool VJsonWidgetPictureGrid::AllowDrop(const VScrap* inScrap, Point, bool inAlternateKey) const
{
    // The null test must stay first, as ScrapHasPicture is given the scrap by reference. A drag
    // with the alternate key held is refused even if it carries a picture.
    return inScrap != nullptr && !inAlternateKey && ScrapHasPicture(*inScrap);
}

bool VJsonWidgetPictureGrid::HandleDrop(const VScrap& inScrap, Point)
{
    // Comes before anything that can fail, so the drag state is ended for a refused drop too.
    DragLeave();
    VJSONLayoutDocument* document = GetDocument();
    VString path;
    V8ZPictureProxy* made = nullptr;
    if (!PicturePathFromScrap(inScrap, false, path, &made))
        return false;   // neither a path of the form nor a saved file: nothing changes
    // Holds the proxy until the method returns. It serves only to measure the picture; the one
    // that is drawn is built later from the path.
    VRefPtr<V8ZPictureProxy> proxy(made, false);
    // The record is made while fPicture still has its old path, which is what undo must bring
    // back. The counts are likewise added to it before they change.
    auto* record = new VJSONUndo_JSONProp(this, kProp_Picture, &fPicture, true);
    fPicture.Set(path, GetAccessor(), nullptr);
    fPictureChanged = true;
    // Only a grid with both counts at 0 is given a shape. If either count is set, the drop changes
    // the picture alone.
    if (fColumnCount.Get() == 0 && fRowCount.Get() == 0) {
        // A grid from the picture's shape.
        const int32_t w = proxy->GetWidth(), h = proxy->GetHeight();
        record->AddProperty(fColumnCount);
        record->AddProperty(fRowCount);
        // The longer side is divided by the shorter in whole numbers: 400 by 100 gives 4 columns
        // and 1 row, 100 by 250 gives 1 column and 2 rows. A square picture, or one with a zero
        // side, gives 1 by 1.
        fColumnCount.Set(w > h && h > 0 ? w / h : 1, GetAccessor(), nullptr);
        fRowCount.Set(h > w && w > 0 ? h / w : 1, GetAccessor(), nullptr);
    }
    // The document takes the record over. Without a document nobody would own it, so it is deleted
    // here and the drop still counts as done.
    if (document != nullptr) {
        document->StartUndoCommand(kUndoLabelDropPictureGrid);
        document->AddUndoCommand(record);
    } else {
        delete record;
    }
    return true;
}

void VJsonWidgetPictureGrid::GetListExternalDependencies(std::vector<VString>& ioList) const
{
    // Adds exactly one entry, even for an empty path. UpdateExternalDependencies relies on this
    // when it reads the front of its list.
    ioList.push_back(fPicture.Get());
}

void VJsonWidgetPictureGrid::UpdateExternalDependencies(const std::vector<VString>& inList)
{
    // An empty list leaves the picture as it is.
    if (inList.empty())
        return;
    fPicture.Set(inList.front(), GetAccessor(), nullptr);
    fPictureChanged = true;
}

}   // namespace ovak
