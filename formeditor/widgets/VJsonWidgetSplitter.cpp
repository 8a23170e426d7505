// The splitter widget: its slots, the two automatic properties, the line
// colour that follows the border style, drawing and best size.
#include "formeditor/widgets/detail/VJsonWidgetSplitter.h"

#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONEnumWords.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/graphics/VGraphicContext.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
// One table serves both directions, so a new mode needs its word here and nowhere else in the
// conversions.
constexpr formeditor::EnumWord kSplitterModeWords[] = {{VJsonWidgetSplitter::e_splitter_resize, "resize"},
                                                       {VJsonWidgetSplitter::e_splitter_move, "move"}};
// The default of the dataSourceTypeHint slot.
constexpr unsigned char kSplitterTypeInteger = 9;
}   // namespace

// Both conversions name resize beside the table, and the slot starts with it in _InitProperties; a
// change of default has to be made in all three places.
bool VJsonWidgetSplitter::Prop2Enum(const VString& inWord, e_splitter_mode& outValue, int& outError)
{
    return formeditor::WordToEnum(kSplitterModeWords, e_splitter_resize, inWord, outValue, outError);
}

const char* VJsonWidgetSplitter::Enum2Prop(const e_splitter_mode& inValue, int& outError)
{
    return formeditor::EnumToWord(kSplitterModeWords, "resize", int32_t(inValue), outError);
}

// Only the slots are set up here; their values come from the JSON when DoReadFromJson runs.
VJsonWidgetSplitter::VJsonWidgetSplitter(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetSplitter::VJsonWidgetSplitter(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("splitter"))
{
    _InitProperties();
}

VJsonWidgetSplitter::~VJsonWidgetSplitter() = default;

// Ties the slots to their keys and defaults. The base runs first, and the two RegisterAutoProp
// calls come last because they hand over slots that must already be set up.
void VJsonWidgetSplitter::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fTypeHint, kSplitterTypeInteger, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fSplitterMode, e_splitter_resize, &K::splitterMode, true);
    InitProp(fMemorizeValue, false, &K::memorizeValue, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    // The editor object reads, writes, resets and undoes these two itself;
    // the remembered value also changes what the form keeps between uses.
    RegisterAutoProp(kProp_SplitterMode, fSplitterMode, 0x9F);
    // The mask differs from the one for the splitter mode by the single bit 0x800.
    RegisterAutoProp(kProp_MemorizeValue, fMemorizeValue, 0x89F);
}

// Loads the slots that are not automatic. The splitter mode and the remembered value are missing
// from this list because the base call has already read them.
void VJsonWidgetSplitter::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();   // the automatic properties among them
    VJSONFormPropsAccessor& a = GetAccessor();
    fTypeHint.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    // The formula context is given before the data source is loaded. Without a document both of
    // its parts are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fMethod.Load(a);
    fBorderStyle.Load(a);
    fTooltip.Load(a);
    LoadStrokeColor(*this, fStroke);
}

// Can only narrow what the base allows: an answer other than 1 from there is final. The line
// colour is then refused with -1 while the border style has no line, and the remembered value
// gives 0 unless the document memorises its geometry.
int VJsonWidgetSplitter::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    switch (inID) {
        case kProp_Stroke:
            return HasLineColour() ? 1 : -1;
        case kProp_MemorizeValue:
            return GetDocument() != nullptr && GetDocument()->GetProps().Get_MemorizeGeometry() ? 1 : 0;
        default:
            return 1;
    }
}

// The automatic properties have no entry, since the base handles them through their registration.
VJSONLayoutProp* VJsonWidgetSplitter::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            return &fStroke;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_BorderStyle:
            return &fBorderStyle;
        default:
            return nullptr;
    }
}

// Stroke is the one slot here with a copy in the drawing settings. The border style needs none, as
// InitVIParms reads it from the slot at each drawing.
void VJsonWidgetSplitter::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Stroke)
        _DrawSpec_UpdateStroke(*this, fStroke.Get());
    VJsonLayoutObject::OwnSlotChanged(inID);
}

bool VJsonWidgetSplitter::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                        bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_DataSource: {
            // Only a plain variable name may be the data source.
            const bool set = widgetdrawing::SetVariableDataSource(fDataSource, a, *ioCommand);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return set;
        }
        case kProp_BorderStyle: {
            // A border without a line takes no line colour.
            const bool hadLine = HasLineColour();
            fBorderStyle.Set(*ioCommand, a);
            if (hadLine && !HasLineColour())
                Reset_StrokeColor(*this, fStroke);
            outRefreshList = outRelayout = true;
            return true;
        }
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// Belongs with the reset in DoSetProperty: undoing a border style must also bring back the line
// colour that the change may have thrown away. Stroke is added for each border style change,
// whether or not a reset follows.
void VJsonWidgetSplitter::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // A border without a line resets the line colour.
    if (inID == kProp_BorderStyle)
        ioIDs.push_back(kProp_Stroke);
}

// The base fills in the object first, and the settings below overwrite parts of it, so the order
// matters.
void VJsonWidgetSplitter::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                      const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // The style goes over as its plain number, so the border style values are shared with the
    // VIObj drawing code and can't be renumbered on one side.
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    // Without a line the automatic colours replace whatever the base took from the drawing
    // settings, so a leftover stroke colour does not show.
    if (!HasLineColour()) {
        ioObj.fForeColor = V8ZColor::sAutomaticLineColor;
        ioObj.fBackColor = V8ZColor::sAutomaticFillColor;
    }
}

// Draws through the run-time VIObj, filled in by InitVIParms for the screen rectangle. The set-up
// and restore calls bracket the drawing and must stay paired.
void VJsonWidgetSplitter::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    const VString empty;
    VIObj vi;
    InitVIParms(vi, kVI_Splitter, rect, nullptr, &empty);
    vi.VIDraw(&ioContext, 1);
    GCRestoreDrawing(ioContext);
}

// The longer side keeps its size and the shorter becomes 3, which preserves the direction of the
// splitter: 200 by 10 gives 200 by 3, and 10 by 200 gives 3 by 200. A square counts as upright, so
// 50 by 50 gives 3 by 50.
void VJsonWidgetSplitter::BestSize(short& outWidth, short& outHeight) const
{
    outWidth = GetWidth();
    outHeight = GetHeight();
    if (outHeight < outWidth)
        outHeight = 3;
    else
        outWidth = 3;
}

void widgetkind_Splitter()
{
    // The word matches the type given by the document constructor.
    VJsonWidgets::RegisterWidget<VJsonWidgetSplitter>("splitter", 36, 100, VJsonWidgets::kBestSize);
}

}   // namespace ovak
