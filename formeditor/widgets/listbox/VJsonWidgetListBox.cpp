// The list box widget: its slots and words, the height texts, reading its
// "columns" into sub-object triples and writing them back, and the answers
// it gives the property list (applicability by kind, shown values, sets
// with the cleanup of a kind change, resets and undo records).
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"

#include <algorithm>
#include <memory>
#include <regex>
#include <vector>
#include <string>

#include "formeditor/detail/VJSONEnumWords.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONFormKeys.h"
#include "listbox/VGridDynamicHeight.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;
namespace KL = VJSONFormKeys::Listbox;

// Read in both directions, from word to kind and back. A kind added to the enumeration needs its
// word here, and a look at the choices by kind in DoCanHandleProperty and ResetKindProperties.
constexpr formeditor::EnumWord kGridKindWords[] = {{kGrid_Array, "array"},
                                                   {kGrid_CurrentSelection, "currentSelection"},
                                                   {kGrid_NamedSelection, "namedSelection"},
                                                   {kGrid_Collection, "collection"}};
constexpr formeditor::EnumWord kScrollBarWords[] = {
    {kGridScrollBar_Hidden, "hidden"}, {kGridScrollBar_Shown, "visible"}, {kGridScrollBar_Auto, "automatic"}};

// BestSize uses these for a side that the object has not yet been given.
constexpr short kDefaultWidth = 300, kDefaultHeight = 200;

// A change of the list box that its parts follow (its kind, its
// hierarchy): the list box's slots and its hierarchy's default state, with
// the records of the parts' slots that changed with them. Run, the record
// of the state it replaces is made first (by the list box, as for any
// property, the parts' records with it), then all go back.
class ListBoxWithPartsUndo : public VJSONUndo_JSONProp {
public:
    // Copies the hierarchy's default state at construction, so the record must be made before the
    // change it is to undo. The list box is held by a plain pointer and is not owned, so the
    // record must not run once the list box is gone.
    ListBoxWithPartsUndo(VJsonWidgetListBox* inListBox, ::LayoutObject::ObjectProperty inID, VJSONLayoutProp* inSlot)
        : VJSONUndo_JSONProp(inListBox, inID, inSlot, true), fListBox(inListBox),
          fDefault(inListBox->GetHierarchicalDefault())
    {}
    // Takes ownership of the record. A part that returns no record is skipped.
    void AddPartRecord(VUndoCmd* inRecord)
    {
        if (inRecord != nullptr)
            fParts.emplace_back(inRecord);
    }
    // Puts back the list box's slots, then the parts, then the hierarchy's default state, and
    // returns the record that reverses all of this.
    VUndoCmd* Run() override
    {
        // Must come before the parts run. Taken later, the reverse record would hold the parts as
        // already restored, and redo would have nothing to bring back.
        VUndoCmd* reverse = VJSONUndo_JSONProp::Run();
        for (const std::unique_ptr<VUndoCmd>& part : fParts)
            delete part->Run();   // the list box's reverse record holds the parts' states too
        // The reverse record has copied the present flag by now, so it can be overwritten.
        fListBox->SetHierarchicalDefault(fDefault);
        fListBox->UpdateGUI(VJsonWidgetListBox::kProp_Hierarchical, 0, 1);
        return reverse;
    }

private:
    VJsonWidgetListBox* fListBox;
    bool fDefault;
    std::vector<std::unique_ptr<VUndoCmd>> fParts;
};

// The properties whose applicability is "yes when the condition holds,
// could otherwise".
int YesOrCould(bool inCondition) { return inCondition ? 1 : -1; }

}   // namespace

// ---- Words

bool VJsonWidgetListBox::Prop2Enum(const VString& inWord, EGridKind& outValue, int& outError)
{
    // An unknown word falls back on kGrid_Array, the same kind the slot starts with.
    return formeditor::WordToEnum(kGridKindWords, kGrid_Array, inWord, outValue, outError);
}

const char* VJsonWidgetListBox::Enum2Prop(const EGridKind& inValue, int& outError)
{
    return formeditor::EnumToWord(kGridKindWords, "array", int32_t(inValue), outError);
}

bool VJsonWidgetListBox::Prop2Enum(const VString& inWord, EGridScrollBarMode& outValue, int& outError)
{
    // An unknown word is automatic, marked as an error.
    return formeditor::WordToEnum(kScrollBarWords, kGridScrollBar_Auto, inWord, outValue, outError);
}

const char* VJsonWidgetListBox::Enum2Prop(const EGridScrollBarMode& inValue, int& outError)
{
    return formeditor::EnumToWord(kScrollBarWords, "automatic", int32_t(inValue), outError);
}

// ---- Height texts

int VJsonWidgetListBox::GridHeight_Decode(const VString& inText, int& outValue, EGridHeightUnit& outUnit)
{
    // Reads digits, optional white space and an optional unit: "12" and "12px" give 12 pixels, "2
    // em" gives 2 lines. An empty text, "-3px" and "1.5em" do not match. On failure the result is
    // 1 and both outputs keep the caller's values.
    static const std::regex sPattern("^(\\d+)\\s*(px|em)?$");
    const std::string text = inText.ToStdString();
    std::smatch match;
    if (!std::regex_match(text, match, sPattern))
        return 1;
    // More digits than a height can hold do not decode.
    if (match[1].length() > 9)
        return 1;
    // At most nine digits get here, so the largest value is 999999999, which fits a 32-bit int. A
    // text such as "9999999999" would make std::stoi throw.
    outValue = std::stoi(match[1].str());
    outUnit = match[2].matched && match[2].str() == "em" ? kGridHeight_Lines : kGridHeight_Pixels;
    return 0;
}

// The inverse of GridHeight_Decode. An unknown unit clears the text and returns 1. A negative
// value is not refused here, although Decode could not read the result back, so SetHeightPart
// rejects negatives itself.
int VJsonWidgetListBox::GridHeight_Make(int inValue, EGridHeightUnit inUnit, VString& outText)
{
    if (inUnit != kGridHeight_Pixels && inUnit != kGridHeight_Lines) {
        outText.Clear();
        return 1;
    }
    outText = VString(std::to_string(inValue) + (inUnit == kGridHeight_Lines ? "em" : "px"));
    return 0;
}

// Replaces the number and keeps the unit: "2em" with 5 becomes "5em". A text that does not decode
// is left as it was.
int VJsonWidgetListBox::GridHeight_SetValue(VString& ioText, int inValue)
{
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    if (GridHeight_Decode(ioText, value, unit) != 0)
        return 1;
    return GridHeight_Make(inValue, unit, ioText);
}

// Replaces the unit and keeps the number, without conversion: "20px" becomes "20em".
// ReformatHeightUnit is the method that converts.
int VJsonWidgetListBox::GridHeight_SetUnit(VString& ioText, EGridHeightUnit inUnit)
{
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    if (GridHeight_Decode(ioText, value, unit) != 0)
        return 1;
    // A separate text, because GridHeight_Make clears its output when it refuses a unit and ioText
    // must survive that.
    VString text;
    if (GridHeight_Make(value, inUnit, text) != 0)
        return 1;
    ioText = text;
    return 0;
}

// A height that neither the object nor its type gives is the slot's own
// default ("1em"), so that a new list box shows and takes a height.
const VString& VJsonWidgetListBox::HeightText(const VJSONLayoutProp_VString& inSlot)
{
    return inSlot.IsUndefined() ? inSlot.GetInitValue() : inSlot.Get();
}

// Gives the command the number of a height text, 2 for "2em". The command is left untouched when
// the text does not decode.
void VJsonWidgetListBox::GridHeight_UpdateCommandWithValue(VJSONLayoutCommand* ioCommand,
                                                           const VJSONLayoutProp_VString& inSlot)
{
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    if (ioCommand == nullptr || GridHeight_Decode(HeightText(inSlot), value, unit) != 0)
        return;
    ioCommand->SetLong(value, true);
    ioCommand->SetDefault(inSlot.IsDefault());
}

// The counterpart for the unit, given as the number of its enumeration value. SetHeightPart reads
// it back the same way.
void VJsonWidgetListBox::GridHeight_UpdateCommandWithUnit(VJSONLayoutCommand* ioCommand,
                                                          const VJSONLayoutProp_VString& inSlot)
{
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    if (ioCommand == nullptr || GridHeight_Decode(HeightText(inSlot), value, unit) != 0)
        return;
    ioCommand->SetLong(int(unit), true);
    ioCommand->SetDefault(inSlot.IsDefault());
}

// Hints 1 and 9 share one design kind, and a hint without a case gives 0.
int VJsonWidgetListBox::DataSourceTypeHintToDesignKind(
    const VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject>& inHint)
{
    switch (inHint.Get()) {
        case 1:
        case 9:
            return 3;
        case 33:
            return 2;
        case 4:
            return 4;
        case 11:
            return 5;
        case 10:
            return 6;
        case 6:
            return 7;
        case 38:
            return 8;
        default:
            return 0;
    }
}

// ---- Life cycle

VJsonWidgetListBox::VJsonWidgetListBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetVFrame(inDocument, inJSON)
{
    // The slots get their initial values before the grid is built. The grid starts without
    // columns; CreateSubObjects adds them when the JSON is read.
    _InitProperties();
    BuildGrid();
}

VJsonWidgetListBox::VJsonWidgetListBox(VJSONLayoutDocument* inDocument)
    : VJsonWidgetVFrame(inDocument, VString("listbox"))
{
    // The path for a new object: the base gets the type word instead of JSON. The word must match
    // the one widgetkind_ListBox registers, as objects that are read back are found by it.
    _InitProperties();
    BuildGrid();
}

// Takes things down in the reverse order of use: sub-objects, then the grid, and the model last as
// a member.
VJsonWidgetListBox::~VJsonWidgetListBox()
{
    // The sub-objects go before the grid they point at; the grid's column
    // callbacks are silenced meanwhile.
    fSilent = true;
    RemoveAllSubObjects();
    // The grid calls its controller and model: it goes while both stand.
    SetFrameControl(nullptr);
    // The pointer does not own the grid, which went with the frame control, so it is cleared
    // rather than left dangling. FitGridToBounds tests it for null.
    fGridView = nullptr;
}

// Builds the model, then the grid over it, and only then tells the model about its grid, because
// each needs the other. The list box owns the model, and the frame control owns the grid.
void VJsonWidgetListBox::BuildGrid()
{
    fGridModel = std::make_unique<VGridModel>(this);
    auto grid = std::make_unique<VGridView>(this, fGridModel.get());
    // Taken before the move below, after which the local pointer is empty.
    fGridView = grid.get();
    SetFrameControl(std::move(grid));
    fGridModel->SetGridView(fGridView);
    // Starts at zero size; SetBounds gives the grid its real size through FitGridToBounds.
    fGridView->SetUserFrameSize(0, 0);
}

// Gives each slot its initial value and its JSON key. The slots must be set up before
// DoReadFromJson loads them.
void VJsonWidgetListBox::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fDataSource, VString(), &K::dataSource, false);
    // A list box whose JSON names no kind is an array list box.
    InitProp(fListboxType, kGrid_Array, &KL::listboxType, false);
    InitProp(fFocusable, false, &K::focusable, false);
    InitProp(fMethod, VString(), &K::method, false);
    InitProp(fDragging, e_dd_none, &K::dragging, false);
    InitProp(fDropping, e_dd_none, &K::dropping, false);
    InitProp(fHideFocusRing, false, &K::hideFocusRing, false);
    InitProp(fHideSystemHighlight, false, &KL::hideSystemHighlight, false);
    InitProp(fHideExtraBlankRows, false, &KL::hideExtraBlankRows, false);
    InitProp(fRowHeightSource, VString(), &KL::rowHeightSource, false);
    InitProp(fSelectionName, VString(), &KL::selectionName, false);
    InitProp(fSingleClickEdit, true, &KL::singleClickEdit, false);
    InitProp(fHighlightSet, VString(), &KL::highlightSet, false);
    InitProp(fDoubleClickInRowAction, VJSONValue(VString()), &K::doubleClickInRowAction, false);
    InitProp(fDetailForm, VString(), &K::detailForm, false);
    InitProp(fTable, VJSONValue(VString()), &K::table, false);
    // A hierarchical list box needs at least 1 here, so DoSetProperty and DoResetProperty raise
    // the value when the hierarchy is on.
    InitProp(fStaticColumnCount, 0, &KL::staticColumnCount, false);
    InitProp(fLockedColumnCount, 0, &KL::lockedColumnCount, false);
    InitProp(fSelectionMode, VString("none"), &K::selectionMode, false);
    InitProp(fSortable, false, &KL::sortable, false);
    InitProp(fMemorizeValue, false, &K::memorizeValue, false);
    InitProp(fMovableRows, false, &KL::movableRows, false);
    // HeightText falls back on this initial value, so it has to be a text that GridHeight_Decode
    // accepts. Otherwise an undefined height could be neither shown nor set.
    InitProp(fRowHeight, VString("1em"), &KL::rowHeight, false);
    InitProp(fScrollbarHorizontal, kGridScrollBar_Hidden, &K::scrollbarHorizontal, false);
    InitProp(fScrollbarVertical, kGridScrollBar_Hidden, &K::scrollbarVertical, false);
    InitProp(fShowHeaders, false, &K::showHeaders, false);
    InitProp(fShowFooters, false, &K::showFooters, false);
    InitProp(fHeaderHeight, VString("1em"), &KL::headerHeight, false);
    InitProp(fFooterHeight, VString("1em"), &KL::footerHeight, false);
    InitProp(fHorizontalLineStroke, VString("automatic"), &KL::horizontalLineStroke, false);
    InitProp(fVerticalLineStroke, VString("automatic"), &KL::verticalLineStroke, false);
    InitProp(fStroke, VString(), &K::stroke, false);
    InitProp(fFill, VString(), &K::fill, false);
    InitProp(fAlternateFill, VString(), &KL::alternateFill, true);
    InitProp(fRowStrokeSource, VString(), &KL::rowStrokeSource, false);
    InitProp(fRowFillSource, VString(), &KL::rowFillSource, false);
    InitProp(fRowStyleSource, VString(), &KL::rowStyleSource, false);
    InitProp(fRowControlSource, VString(), &KL::rowControlSource, false);
    InitProp(fTextAlign, e_h_automatic, &K::textAlign, false);
    InitProp(fVerticalAlign, e_v_automatic, &K::verticalAlign, false);
    InitProp(fRowHeightAutoMin, VString("1em"), &KL::rowHeightAutoMin, false);
    InitProp(fRowHeightAutoMax, VString("1em"), &KL::rowHeightAutoMax, false);
    InitProp(fAction, VString(), &K::action, false);
    fFont._InitProperties(*this);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, false);
    InitProp(fCurrentItemSource, VString(), &KL::currentItemSource, false);
    InitProp(fCurrentItemPositionSource, VString(), &KL::currentItemPositionSource, false);
    InitProp(fSelectedItemsSource, VString(), &KL::selectedItemsSource, false);
    InitProp(fMetaSource, VString(), &KL::metaSource, false);
    InitProp(fResizingMode, VString(), &KL::resizingMode, true);
}

// Reads the list box in steps that build on each other: the kind, the events, the context of the
// formulas, the remaining slots, the font and colours, and then the columns. The grid is brought
// up to date at the end.
void VJsonWidgetListBox::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    // Without a document the database and table are null, and the formulas get a null context.
    V8ZDatabase* database = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    VDB8ZTableProxy* table = GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr;
    // The kind first: other slots' applicability depends on it.
    fListboxType.Load(a);
    widgetdrawing::LoadEvents(fEvents, a);
    // The context is given before the loop below loads the formula texts.
    for (Formula* formula :
         {&fDataSource, &fRowHeightSource, &fRowStrokeSource, &fRowFillSource, &fRowStyleSource, &fRowControlSource,
          &fCurrentItemSource, &fCurrentItemPositionSource, &fSelectedItemsSource, &fMetaSource})
        formula->SetFormulaContext(database, table);
    // The kind and the events were loaded above and are not loaded twice. The type, class,
    // position, size, visibility and sizing slots keep what the base's read gave them.
    for (VJSONLayoutProp* slot : GetSlots()) {
        if (slot == &fEvents || slot == &fListboxType || slot == &fType || slot == &fClass)
            continue;
        if (slot == &fLeft || slot == &fTop || slot == &fRight || slot == &fBottom || slot == &fWidth ||
            slot == &fHeight || slot == &fVisibility || slot == &fSizingX || slot == &fSizingY)
            continue;
        slot->Load(a);
    }
    fFont.Load(a);
    // The two colours go through their own loaders in addition to the plain Load in the loop, so
    // these calls must stay after it.
    LoadStrokeColor(*this, fStroke);
    LoadFillColor(*this, fFill);
    // Comes after the slots, since the grid's resizing mode is taken from fResizingMode.
    CreateSubObjects();
    UpdateGUI(231, kMask_All, 0);
    UpdateAutoWidthColumnCount();
    // After a read, a hierarchy that is off shows as the default. DoSetProperty clears the flag
    // once the property is set by hand.
    fHierarchicalDefault = true;
}

// Rebuilds the grid columns and the sub-objects from "columns", dropping what was there, so it can
// run again on a list box that already has columns. Each entry gives three sub-objects, and
// UpdateJsonObject relies on the order in which they are added.
void VJsonWidgetListBox::CreateSubObjects()
{
    // Silences the grid's column callbacks while columns and sub-objects are briefly out of step.
    fSilent = true;
    RemoveAllSubObjects();
    // Needs the old count, so fColumnCount may be cleared only after this. Grid columns are
    // numbered from 1.
    if (fColumnCount > 0)
        fGridView->RemoveColumns(1, fColumnCount);
    fColumnCount = 0;
    fColumnsSelection.clear();
    fHeadersSelection.clear();
    fFootersSelection.clear();
    VJSONObject* json = GetAccessor().GetJSONObject();
    const VJSONArray* columns = json != nullptr ? json->GetProperty(KL::columns).GetArray() : nullptr;
    fGridView->SetHasColHeaders(true);
    fGridView->SetHasColFooters(true);
    // A mode other than the legacy word, including the empty initial one, gives proportional
    // resizing.
    fGridView->SetColumnResizing(fResizingMode.Get().EqualToStringRaw(KL::legacy) ? kColumnResizing_Legacy
                                                                                  : kColumnResizing_Proportional);
    if (columns != nullptr) {
        const int n = int(columns->GetCount());
        // The grid gets its columns in one call before the sub-objects are made, so position i
        // exists when its column is read.
        if (n > 0)
            fGridView->InsertColumns(1, n);
        for (int i = 1; i <= n; ++i) {
            // Positions start at 1 and array entries at 0, so column 1 comes from entry 0.
            const VJSONValue* item = columns->GetAtPtr(size_t(i - 1));
            // An entry that is not an object gives null, and its three sub-objects are made all
            // the same. This keeps positions and the column count equal to the array's length.
            VJSONObject* column = item != nullptr ? item->GetObject() : nullptr;
            // The order of column, header and footer at each position is the one UpdateJsonObject
            // walks. Each part joins the chain before it reads its JSON.
            auto* c = new VJsonGridSubObjectColumn(GetDocument(), column, this, i);
            AddSubObject(c);
            c->ReadFromJson();
            VJSONObject* header = column != nullptr ? column->GetProperty(KL::header).GetObject() : nullptr;
            auto* h = new VJsonGridSubObjectHeader(GetDocument(), header, this, i);
            AddSubObject(h);
            h->ReadFromJson();
            VJSONObject* footer = column != nullptr ? column->GetProperty(KL::footer).GetObject() : nullptr;
            auto* f = new VJsonGridSubObjectFooter(GetDocument(), footer, this, i);
            AddSubObject(f);
            f->ReadFromJson();
            // A part still without a name after reading is queued with the document for its later
            // initialization. This is checked for the column, header and footer separately.
            if (GetDocument() != nullptr)
                for (VJsonGridSubObject* part :
                     {(VJsonGridSubObject*)c, (VJsonGridSubObject*)h, (VJsonGridSubObject*)f})
                    if (part->GetName().IsEmpty())
                        GetDocument()->AddObjectToPostInit(part);
        }
        // Keeps the selection lists as long as the column count. They were emptied above, so n
        // entries are added from position 1.
        InsertSelectionEntries(1, n);
        fColumnCount = n;
    }
    fGridView->SetRowCount(1);   // the editor's preview row
    // Lifted only after columns, sub-objects and count agree again, and before the update that
    // follows.
    fSilent = false;
    _UpdateGUI();
}

// Collects the JSON objects of the columns into a new array and stores it in place of the old one.
// The base writes the list box's own values first. Without a JSON object there is nothing to write
// to.
void VJsonWidgetListBox::UpdateJsonObject()
{
    VJsonLayoutObject::UpdateJsonObject();
    VJSONObject* json = GetAccessor().GetJSONObject();
    if (json == nullptr)
        return;
    // A list box read without "columns" and still without a column is
    // written back as it was read.
    if (fColumnCount == 0 && json->GetProperty(KL::columns).IsUndefined())
        return;
    // A list box whose columns were all removed also gets here when its JSON has "columns"; it
    // writes an empty array, so the old columns do not come back.
    VRefPtr<VJSONArray> columns(new VJSONArray(), false);
    // The chain is canonical: a column, its header, its footer, by position.
    ::LayoutObject* child = GetFirst();
    for (int pos = 1; pos <= fColumnCount; ++pos) {
        // Returns the current child and steps on only if it has the wanted kind and position. On a
        // mismatch the walk stays where it is and gives null. The kinds are 1 for a column, 2 for
        // a header and 3 for a footer.
        const auto next = [&child, pos](int inKind) -> VJsonGridSubObject* {
            if (child == nullptr || !child->IsSubObject() || child->GetSubObjectKind() != inKind)
                return nullptr;
            auto* part = static_cast<VJsonGridSubObject*>(child);
            if (part->GetPos() != pos)
                return nullptr;
            child = child->GetNextObject();
            return part;
        };
        VJsonGridSubObject* column = next(1);
        VJsonGridSubObject* header = column != nullptr ? next(2) : nullptr;
        VJsonGridSubObject* footer = header != nullptr ? next(3) : nullptr;
        // The array ends at the first position without its three parts in order. Code that
        // inserts, moves or removes columns must therefore keep the chain in this order with
        // correct positions.
        if (column == nullptr || header == nullptr || footer == nullptr)
            break;
        VJSONObject* object = column->GetAccessor().GetJSONObject();
        if (object == nullptr)
            break;
        // Puts a header or footer into its column's object. An empty one is removed instead, so a
        // part without properties leaves no empty object in the form.
        const auto part = [&](VJsonGridSubObject* inPart, const VString& inKey) {
            VJSONObject* own = inPart->GetAccessor().GetJSONObject();
            if (own == nullptr || own->GetCount() == 0)
                object->RemoveProperty(inKey);
            else
                (void)object->SetProperty(inKey, VJSONValue(own));   // refused only when memory is short
        };
        part(header, KL::header);
        part(footer, KL::footer);
        (void)columns->Push(VJSONValue(object));   // refused only when memory is short
    }
    json->RemoveProperty(KL::columns);
    (void)json->SetProperty(KL::columns, VJSONValue(columns.Get()));   // as above
}

// ---- Size

void VJsonWidgetListBox::BestSize(short& outWidth, short& outHeight) const
{
    // The sides are decided separately: an object 120 wide without a height gives 120 by 200.
    outWidth = GetWidth() > 0 ? GetWidth() : kDefaultWidth;
    outHeight = GetHeight() > 0 ? GetHeight() : kDefaultHeight;
}

// The frame takes the bounds first, because FitGridToBounds reads the width and height from the
// object.
void VJsonWidgetListBox::SetBounds(const ::Rect& inBounds)
{
    VJsonWidgetVFrame::SetBounds(inBounds);
    FitGridToBounds();
}

void VJsonWidgetListBox::FitGridToBounds()
{
    // Inverted bounds would give a negative size, so a width of -5 becomes 0.
    if (fGridView != nullptr)
        fGridView->SetUserFrameSize(std::max<int>(0, GetWidth()), std::max<int>(0, GetHeight()));
}

// ---- Formulas

VJsonWidgetListBox::Formula* VJsonWidgetListBox::FormulaOfKind(EFormulaKind inKind)
{
    // The numbers must follow the same order as the property table in DoGetPropertyForFormulaKind:
    // kind 1 is the row style in both, kind 4 the meta source.
    switch (inKind) {
        case 0:
            return &fDataSource;
        case 1:
            return &fRowStyleSource;
        case 2:
            return &fRowStrokeSource;
        case 3:
            return &fRowFillSource;
        case 4:
            return &fMetaSource;
        default:
            return nullptr;
    }
}

// Sets the text without a command and marks the list box for the compiler. A kind without a slot
// changes nothing.
void VJsonWidgetListBox::DoSetFormula(EFormulaKind inKind, const VString& inText)
{
    Formula* formula = FormulaOfKind(inKind);
    if (formula == nullptr)
        return;
    formula->Set(inText, GetAccessor(), nullptr);
    SetDirtyForCompiler();
}

// For a kind without a slot the caller's text stays as it was.
void VJsonWidgetListBox::DoGetFormula(EFormulaKind inKind, VString& outText)
{
    if (Formula* formula = FormulaOfKind(inKind))
        outText = formula->Get();
}

::LayoutObject::ObjectProperty VJsonWidgetListBox::DoGetPropertyForFormulaKind(EFormulaKind inKind)
{
    static const ObjectProperty kIDs[] = {kProp_DataSource, kProp_RowStyleFormula, kProp_RowStrokeFormula,
                                          kProp_RowFillFormula, kProp_MetaSource};
    // The range test guards the table: kinds 0 to 4 give a property, others -1.
    return inKind >= 0 && inKind < 5 ? kIDs[inKind] : -1;
}

// ---- The property list

bool VJsonWidgetListBox::IsTransparentFill() const { return fFill.Get().EqualToStringRaw(VString("transparent")); }

// Decides which properties the list offers, mostly by the kind of the list box. The base's answer
// stands unless it is 1. Here 1 means applicable, -1 means applicable under another setting, and 0
// means not applicable. A setting that these tests read should refresh the property list when it
// changes.
int VJsonWidgetListBox::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    const EGridKind kind = fListboxType.Get();
    const bool array = kind == kGrid_Array;
    switch (inID) {
        // A collection list box uses kProp_CollectionSource instead. Both properties share the
        // slot fDataSource, and the kind decides which of them is offered.
        case kProp_DataSource:
            return YesOrCould(kind != kGrid_Collection);
        case kProp_HideFocusRing:
            return YesOrCould(fFocusable.Get());
        case kProp_Fill:
        case kProp_AlternateFill:
            return YesOrCould(!IsTransparentFill());
        // The row style, stroke and fill exist twice, as a source for arrays and as a formula for
        // the other kinds. Each pair shares one slot in GetOwnSlot, and just one of the two gets
        // 1.
        case kProp_RowStyleSource:
        case kProp_RowStrokeSource:
        case kProp_RowFillSource:
        case kProp_RowControlSource:
        case kProp_Hierarchical:
        case kProp_Action:
            return YesOrCould(array);
        case kProp_SelectionName:
            return YesOrCould(kind == kGrid_NamedSelection);
        case kProp_HighlightSet:
        case kProp_DoubleClickInRowAction:
        case kProp_DetailForm:
            return YesOrCould(kind == kGrid_CurrentSelection || kind == kGrid_NamedSelection);
        case kProp_RowStyleFormula:
        case kProp_RowStrokeFormula:
        case kProp_RowFillFormula:
            return YesOrCould(!array);
        // Rows can be moved only in an array list box without a hierarchy.
        case kProp_MovableRows:
            return array ? YesOrCould(!_IsHierarchical()) : -1;
        case kProp_Table:
            return YesOrCould(kind == kGrid_CurrentSelection && GetDocument() != nullptr &&
                              GetDocument()->GetDatabase() != nullptr);
        case kProp_HeaderHeight:
        case kProp_HeaderHeightUnit:
            return YesOrCould(fShowHeaders.Get());
        case kProp_FooterHeight:
        case kProp_FooterHeightUnit:
            return YesOrCould(fShowFooters.Get());
        // Offered only when the list box has a mode defined; otherwise the property is not
        // applicable rather than merely possible.
        case kProp_ResizingMode:
            return fResizingMode.IsUndefined() ? 0 : 1;
        // One column with automatic row height is enough to rule out a fixed height, while the
        // automatic bounds below need it in all columns. With a mix of columns, both the fixed
        // height and the bounds give -1.
        case kProp_RowHeight:
        case kProp_RowHeightUnit:
            return YesOrCould(!AnyAutoRowHeight());
        case kProp_RowHeightSource:
            return array ? YesOrCould(!AnyAutoRowHeight()) : -1;
        case kProp_CollectionSource:
        case kProp_CurrentItemSource:
        case kProp_CurrentItemPositionSource:
        case kProp_SelectedItemsSource:
        case kProp_MetaSource:
            return YesOrCould(kind == kGrid_Collection);
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMax:
        case kProp_RowHeightAutoMinUnit:
        case kProp_RowHeightAutoMaxUnit:
            return array ? YesOrCould(AllAutoRowHeight()) : -1;
        default:
            // These ten properties are the hierarchy levels, 546 being the first. With two levels
            // in use, 546 to 548 give 1 and 549 gives 0, since 549 - 545 is 4 and the limit is 3.
            if (inID >= 546 && inID <= 555) {
                // The levels in use and one more.
                VJsonGridSubObjectColumn* first = GetSubObjectColumn(1);
                // Without a column there are no levels to count, and the base's answer of 1 is
                // kept.
                if (first == nullptr)
                    return 1;
                if (!first->IsHierarchical())
                    return 0;
                return inID - 545 <= first->GetHierarchyLevelCount() + 1 ? 1 : 0;
            }
            return 1;
    }
}

// Maps properties to slots, several to one where they are views of the same value: a height and
// its unit, a fill and its transparency, a row source and its formula. A null result means the
// property has no slot here, as with the column count and the hierarchy, which have their own
// paths for get, set and undo.
VJSONLayoutProp* VJsonWidgetListBox::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_FillTransparent:
        case kProp_Fill:
            return &fFill;
        case kProp_Stroke:
            return &fStroke;
        case kProp_TextAlign:
            return &fTextAlign;
        case kProp_DataSource:
        case kProp_CollectionSource:
            return &fDataSource;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_Dragging:
            return &fDragging;
        case kProp_Dropping:
            return &fDropping;
        case kProp_HideFocusRing:
            return &fHideFocusRing;
        case kProp_Sortable:
            return &fSortable;
        case kProp_RowHeight:
        case kProp_RowHeightUnit:
            return &fRowHeight;
        case kProp_VerticalLineStroke:
            return &fVerticalLineStroke;
        case kProp_HorizontalLineStroke:
            return &fHorizontalLineStroke;
        case kProp_ListBoxType:
            return &fListboxType;
        case kProp_AlternateFill:
            return &fAlternateFill;
        case kProp_SelectionMode:
            return &fSelectionMode;
        case kProp_RowStyleSource:
        case kProp_RowStyleFormula:
            return &fRowStyleSource;
        case kProp_RowStrokeSource:
        case kProp_RowStrokeFormula:
            return &fRowStrokeSource;
        case kProp_RowFillSource:
        case kProp_RowFillFormula:
            return &fRowFillSource;
        case kProp_StaticColumnCount:
            return &fStaticColumnCount;
        case kProp_SelectionName:
            return &fSelectionName;
        case kProp_HighlightSet:
            return &fHighlightSet;
        case kProp_MovableRows:
            return &fMovableRows;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_Table:
            return &fTable;
        case kProp_ScrollbarHorizontal:
            return &fScrollbarHorizontal;
        case kProp_ScrollbarVertical:
            return &fScrollbarVertical;
        case kProp_RowControlSource:
            return &fRowControlSource;
        case kProp_LockedColumnCount:
            return &fLockedColumnCount;
        case kProp_HeaderHeight:
        case kProp_HeaderHeightUnit:
            return &fHeaderHeight;
        case kProp_FooterHeight:
        case kProp_FooterHeightUnit:
            return &fFooterHeight;
        case kProp_VerticalAlign:
            return &fVerticalAlign;
        case kProp_ShowHeaders:
            return &fShowHeaders;
        case kProp_ShowFooters:
            return &fShowFooters;
        case kProp_MemorizeValue:
            return &fMemorizeValue;
        case kProp_DoubleClickInRowAction:
            return &fDoubleClickInRowAction;
        case kProp_DetailForm:
            return &fDetailForm;
        case kProp_SingleClickEdit:
            return &fSingleClickEdit;
        case kProp_HideExtraBlankRows:
            return &fHideExtraBlankRows;
        case kProp_ResizingMode:
            return &fResizingMode;
        case kProp_RowHeightSource:
            return &fRowHeightSource;
        case kProp_HideSystemHighlight:
            return &fHideSystemHighlight;
        case kProp_Action:
            return &fAction;
        case kProp_CurrentItemSource:
            return &fCurrentItemSource;
        case kProp_CurrentItemPositionSource:
            return &fCurrentItemPositionSource;
        case kProp_SelectedItemsSource:
            return &fSelectedItemsSource;
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMinUnit:
            return &fRowHeightAutoMin;
        case kProp_RowHeightAutoMax:
        case kProp_RowHeightAutoMaxUnit:
            return &fRowHeightAutoMax;
        case kProp_MetaSource:
            return &fMetaSource;
        default:
            return nullptr;
    }
}

// Names the properties that change along with another one, so that undo can bring them back
// together.
void VJsonWidgetListBox::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    switch (inID) {
        // This list has to cover each slot that ResetKindProperties can reset, for any of the four
        // old kinds. A slot added there needs its property here.
        case kProp_ListBoxType:
            // A kind change resets what belongs only to the old kind.
            ioIDs.insert(ioIDs.end(), {kProp_DataSource, kProp_SelectionName, kProp_HighlightSet, kProp_DetailForm,
                                       kProp_Table, kProp_CurrentItemSource, kProp_CurrentItemPositionSource,
                                       kProp_SelectedItemsSource, kProp_MetaSource, kProp_DoubleClickInRowAction,
                                       kProp_RowHeightAutoMin, kProp_RowHeightAutoMax, kProp_RowHeight,
                                       kProp_RowHeightSource, kProp_RowControlSource, kProp_Action});
            break;
        // DoSetProperty clears the detail form when the table changes.
        case kProp_Table:
            ioIDs.push_back(kProp_DetailForm);
            break;
        // Setting one bound can move the other, as ApplyHeight keeps the two in order.
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMinUnit:
            ioIDs.push_back(kProp_RowHeightAutoMax);
            break;
        case kProp_RowHeightAutoMax:
        case kProp_RowHeightAutoMaxUnit:
            ioIDs.push_back(kProp_RowHeightAutoMin);
            break;
        default:
            break;
    }
}

// Carries a changed slot over to the drawing data and the grid, and to the document where it
// matters. The cases break rather than return, so that the base is told at the end in each of
// them.
void VJsonWidgetListBox::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            _DrawSpec_UpdateStroke(*this, fStroke.Get());
            UpdateGUI(inID, kMask_All, 1);
            break;
        case kProp_FillTransparent:
        case kProp_Fill:
            _DrawSpec_UpdateFill(*this, fFill.Get());
            UpdateGUI(kProp_Fill, kMask_Columns | kMask_Footers, 1);
            // An undefined alternate colour shows the fill, so the alternate rows are updated
            // together with it.
            UpdateGUI(kProp_AlternateFill, kMask_Columns | kMask_Footers, 1);
            break;
        case kProp_TextAlign:
        case kProp_VerticalAlign:
            UpdateGUI(inID, kMask_All, 1);
            break;
        case kProp_AlternateFill:
            UpdateGUI(inID, kMask_Columns, 1);
            break;
        // A unit has no update of its own: it is stored in the same text as the height, so the
        // height's property is updated.
        case kProp_RowHeightUnit:
            UpdateGUI(kProp_RowHeight, 0, 1);
            break;
        case kProp_HeaderHeightUnit:
            UpdateGUI(kProp_HeaderHeight, 0, 1);
            break;
        case kProp_FooterHeightUnit:
            UpdateGUI(kProp_FooterHeight, 0, 1);
            break;
        case kProp_RowHeightAutoMinUnit:
        case kProp_RowHeightAutoMaxUnit:
            break;
        case kProp_Focusable:
            AddOrRemoveFromEntryOrder();
            break;
        case kProp_MemorizeValue:
            if (GetDocument() != nullptr)
                GetDocument()->TouchGeometryStamp();
            break;
        default:
            UpdateGUI(inID, 0, 1);
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

// Gives the slot of a height for either its value or its unit property. Callers use the result
// without a null test, so they may pass only the ten height properties listed here.
VJSONLayoutProp_VString* VJsonWidgetListBox::HeightSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_RowHeight:
        case kProp_RowHeightUnit:
            return &fRowHeight;
        case kProp_HeaderHeight:
        case kProp_HeaderHeightUnit:
            return &fHeaderHeight;
        case kProp_FooterHeight:
        case kProp_FooterHeightUnit:
            return &fFooterHeight;
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMinUnit:
            return &fRowHeightAutoMin;
        case kProp_RowHeightAutoMax:
        case kProp_RowHeightAutoMaxUnit:
            return &fRowHeightAutoMax;
        default:
            return nullptr;
    }
}

// Answers with the shown value, which is not always the stored one: heights are split into number
// and unit, and an undefined alternate colour shows the fill.
void VJsonWidgetListBox::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_FillTransparent:
            ioCommand->SetBool(IsTransparentFill(), true);
            ioCommand->SetDefault(fFill.IsDefault());
            return;
        case kProp_ColumnCount:
            ioCommand->SetLong(fColumnCount, true);
            return;
        case kProp_AlternateFill:
            // The fill stands in as the shown value and is marked as default, because the
            // alternate slot holds nothing itself.
            if (fAlternateFill.IsUndefined()) {
                ioCommand->SetValue(fFill);
                ioCommand->SetDefault(true);
                return;
            }
            ioCommand->SetValue(fAlternateFill);
            return;
        case kProp_RowHeight:
        case kProp_HeaderHeight:
        case kProp_FooterHeight:
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMax:
            GridHeight_UpdateCommandWithValue(ioCommand, *HeightSlot(inID));
            return;
        case kProp_RowHeightUnit:
        case kProp_HeaderHeightUnit:
        case kProp_FooterHeightUnit:
        case kProp_RowHeightAutoMinUnit:
        case kProp_RowHeightAutoMaxUnit:
            GridHeight_UpdateCommandWithUnit(ioCommand, *HeightSlot(inID));
            return;
        case kProp_Hierarchical:
            if (_IsHierarchical()) {
                ioCommand->SetBool(true, true);
                ioCommand->SetDefault(false);
                return;
            }
            ioCommand->SetBool(false, true);
            // A hierarchy that is off counts as default when there is no first column, or when it
            // was not switched off by hand since the last read or reset.
            ioCommand->SetDefault(GetSubObjectColumn(1) == nullptr || fHierarchicalDefault);
            return;
        case kProp_ResizingMode:
            // Legacy is 0 and other words are 1, the same numbers DoSetProperty turns back into
            // words.
            ioCommand->SetLong(fResizingMode.Get().EqualToStringRaw(KL::legacy) ? 0 : 1, true);
            ioCommand->SetDefault(fResizingMode.IsDefault());
            return;
        default:
            if (inID >= 546 && inID <= 555) {
                // The property number less 546 is the level, from 0. With two levels, 547 shows
                // the second one and 548 an empty text for the level that could be added.
                ioCommand->SetString(inID - 546 < _GetHierarchyLevelCount() ? _GetHierarchicalVarForDisplay(inID - 546)
                                                                            : VString(),
                                     true);
                return;
            }
            VJsonLayoutObject::DoGetProperty(inID, ioCommand);
    }
}

// Handles the number and the unit of a height. The change is tried on a copy of the text first, so
// a refused value reports an error and leaves the slot untouched.
void VJsonWidgetListBox::SetHeightPart(ObjectProperty inID, VJSONLayoutCommand& ioCommand)
{
    VJSONLayoutProp_VString* slot = HeightSlot(inID);
    VString text = HeightText(*slot);
    const bool unit = inID == kProp_RowHeightUnit || inID == kProp_HeaderHeightUnit || inID == kProp_FooterHeightUnit ||
                      inID == kProp_RowHeightAutoMinUnit || inID == kProp_RowHeightAutoMaxUnit;
    const int32_t value = ioCommand.GetLong();
    const int error = unit ? GridHeight_SetUnit(text, EGridHeightUnit(value)) : GridHeight_SetValue(text, value);
    // GridHeight_SetValue accepts a negative number, which could not be decoded again later, so it
    // is refused here.
    if (error != 0 || (!unit && value < 0)) {
        ioCommand.SetError(1);
        return;
    }
    // For a unit the text made above served only as a check. The stored text comes from the
    // conversion, which changes the number too.
    if (unit) {
        ReformatHeightUnit(inID, EGridHeightUnit(value), ioCommand);
        return;
    }
    slot->Set(text, GetAccessor(), &ioCommand);
    ApplyHeight(inID);
}

// A unit change converts the number through a grid height: it takes the old
// value and unit, then the new unit, and the text is rebuilt from the height
// it reads back (the rows', headers' or footers' line height measures it).
void VJsonWidgetListBox::ReformatHeightUnit(ObjectProperty inID, EGridHeightUnit inUnit, VJSONLayoutCommand& ioCommand)
{
    VJSONLayoutProp_VString* slot = HeightSlot(inID);
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    if (GridHeight_Decode(HeightText(*slot), value, unit) != 0)
        return;
    // This is a copy of the grid's height object, so measuring with it does not disturb the grid.
    // The automatic bounds are measured with the rows' height.
    VGridDynamicHeight height = inID == kProp_HeaderHeightUnit   ? fGridView->GetHeadersDynamicHeightObject()
                                : inID == kProp_FooterHeightUnit ? fGridView->GetFootersDynamicHeightObject()
                                                                 : fGridView->GetRowsDynamicHeightObject();
    height.SetMinMax(-1, -1);
    // The old number must go in with its old unit before the unit changes. In the other order,
    // "2em" turned to pixels would be read as 2 pixels instead of the height of two lines.
    height.SetValue(value, unit);
    height.SetUnit(inUnit);
    VString text;
    if (GridHeight_Make(height.GetValue(inUnit), inUnit, text) != 0)
        return;
    slot->Set(text, GetAccessor(), &ioCommand);
    // ApplyHeight knows only the value properties, so the unit property is translated to its
    // partner.
    const ObjectProperty valueID = inID == kProp_RowHeightUnit          ? kProp_RowHeight
                                   : inID == kProp_HeaderHeightUnit     ? kProp_HeaderHeight
                                   : inID == kProp_FooterHeightUnit     ? kProp_FooterHeight
                                   : inID == kProp_RowHeightAutoMinUnit ? kProp_RowHeightAutoMin
                                                                        : kProp_RowHeightAutoMax;
    ApplyHeight(valueID);
}

// Brings a stored height into effect: the row, header and footer heights go to the grid, while the
// automatic bounds are only checked against each other.
void VJsonWidgetListBox::ApplyHeight(ObjectProperty inID)
{
    switch (inID) {
        case kProp_RowHeight:
        case kProp_HeaderHeight:
        case kProp_FooterHeight:
            UpdateGUI(inID, 0, 1);
            break;
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMax: {
            // Bounds in one unit stay ordered: the other bound follows.
            int min = 0, max = 0;
            EGridHeightUnit minUnit = kGridHeight_Pixels, maxUnit = kGridHeight_Pixels;
            // Bounds in different units are left as they are, since 3 lines and 20 pixels cannot
            // be ordered by their numbers.
            if (GridHeight_Decode(HeightText(fRowHeightAutoMin), min, minUnit) != 0 ||
                GridHeight_Decode(HeightText(fRowHeightAutoMax), max, maxUnit) != 0 || minUnit != maxUnit || min <= max)
                break;
            VString text;
            // The bound just set wins. With a maximum of "2em", setting the minimum to "3em" makes
            // the maximum "3em"; with a minimum of "3em", setting the maximum to "2em" makes the
            // minimum "2em".
            if (inID == kProp_RowHeightAutoMin && GridHeight_Make(min, maxUnit, text) == 0)
                fRowHeightAutoMax.Set(text, GetAccessor(), nullptr);
            else if (inID == kProp_RowHeightAutoMax && GridHeight_Make(max, minUnit, text) == 0)
                fRowHeightAutoMin.Set(text, GetAccessor(), nullptr);
            break;
        }
        default:
            break;
    }
}

// Puts the slots tied to the kind being left back to default. It takes the old kind as an argument
// because the slot already holds the new one. Leaving an array list box, for example, resets the
// automatic bounds, the row height source and the row control source but keeps the data source.
void VJsonWidgetListBox::ResetKindProperties(EGridKind inOldKind)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    std::vector<VJSONLayoutProp*> slots;
    switch (inOldKind) {
        case kGrid_Array:
            slots = {&fRowHeightAutoMin, &fRowHeightAutoMax, &fRowHeightSource, &fRowControlSource};
            break;
        case kGrid_CurrentSelection:
            slots = {&fTable, &fDoubleClickInRowAction, &fDetailForm, &fHighlightSet};
            break;
        case kGrid_NamedSelection:
            slots = {&fSelectionName, &fDoubleClickInRowAction, &fDetailForm, &fHighlightSet};
            break;
        // The data source goes too, as it held the collection itself.
        case kGrid_Collection:
            slots = {&fMetaSource,          &fDataSource, &fCurrentItemSource, &fCurrentItemPositionSource,
                     &fSelectedItemsSource, &fAction};
            break;
    }
    for (VJSONLayoutProp* slot : slots)
        slot->Default(a);
}

// Sets a property in one of three ways: a case of its own where other values must follow, the
// plain path through GetOwnSlot, or the base. The output flags ask the caller to renew the
// property list or the layout.
bool VJsonWidgetListBox::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_FillTransparent:
            // Switching transparency off gives "automatic"; an earlier colour is not brought back
            // here.
            Set_FillColor(*this, fFill, VString(ioCommand->GetBool() ? "transparent" : "automatic"), ioCommand);
            OwnSlotChanged(inID);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Fill:
            Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
            OwnSlotChanged(inID);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Stroke:
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            OwnSlotChanged(inID);
            outRelayout = true;
            return true;
        case kProp_ColumnCount: {
            const int32_t wanted = ioCommand->GetLong();
            if (wanted < 0) {
                // A negative count changes nothing; the list shows the count.
                ioCommand->SetLong(fColumnCount, true);
                ioCommand->SetError(1);
                outRefreshList = true;
                return true;
            }
            // Columns are added and removed at the end. From 3 to 5, two are inserted at position
            // 4; from 3 to 1, two are removed from position 2. An equal count changes no column.
            if (wanted > fColumnCount)
                InsertColumns_Silent(fColumnCount + 1, wanted - fColumnCount, true);
            else if (wanted < fColumnCount)
                RemoveColumns_Silent(wanted + 1, fColumnCount - wanted, true);
            outRefreshList = outRelayout = true;
            return true;
        }
        case kProp_ListBoxType: {
            // Kept from before the Set, both to see whether the kind really changed and to know
            // which slots to reset.
            const EGridKind old = fListboxType.Get();
            fListboxType.Set(*ioCommand, a);
            // The kind it already had (or a word refused): nothing of the
            // kind goes.
            if (fListboxType.Get() == old) {
                OwnSlotChanged(inID);
                outRefreshList = true;
                return true;
            }
            ResetKindProperties(old);
            OwnSlotChanged(inID);
            // Columns and footers adapt to the new kind, headers (kind 2) do not. This must follow
            // the Set, since a footer chooses its calculation list by the list box's present kind.
            // DoCreateUndoCommand skips headers in the same way.
            for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject();
                 child = child->GetNextObject())
                if (child->GetSubObjectKind() != 2)
                    static_cast<VJsonGridSubObject*>(child)->ListBoxKindChanged();
            outRefreshList = true;
            return true;
        }
        case kProp_StaticColumnCount:
            // The first column carries the hierarchy and stays static, so a request for 0 is
            // raised to 1 in the command before it is stored.
            if (_IsHierarchical() && ioCommand->GetLong() < 1)
                ioCommand->SetLong(1, true);
            fStaticColumnCount.Set(*ioCommand, a);
            OwnSlotChanged(inID);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Table:
            fTable.Set(*ioCommand, a);
            // The detail form was chosen with the former table in place, so it is emptied. One
            // that is still at its default is left alone.
            if (!fDetailForm.IsDefault())
                fDetailForm.Set(VString(), a, nullptr);
            outRefreshList = true;
            return true;
        case kProp_Hierarchical:
            // Other kinds, and a list box without columns, accept the set but change nothing.
            if (fListboxType.Get() == kGrid_Array && GetSubObjectColumn(1) != nullptr) {
                GetSubObjectColumn(1)->SetHierarchical(ioCommand->GetBool());
                fHierarchicalDefault = false;
                ioCommand->SetDefault(false);
                // Keeps the rule that a hierarchical list box has at least one static column. The
                // undo record holds this slot for that reason.
                if (_IsHierarchical() && fStaticColumnCount.Get() <= 0)
                    fStaticColumnCount.Set(1, a, nullptr);
                UpdateGUI(kProp_Hierarchical, 0, 1);
                outRefreshList = outRelayout = true;
            }
            return true;
        case kProp_ResizingMode:
            fResizingMode.Set(ioCommand->GetLong() != 0 ? KL::rightToLeft : KL::legacy, a, ioCommand);
            ioCommand->SetDefault(false);
            OwnSlotChanged(inID);
            outRelayout = true;
            return true;
        case kProp_RowHeight:
        case kProp_HeaderHeight:
        case kProp_FooterHeight:
        case kProp_RowHeightAutoMin:
        case kProp_RowHeightAutoMax:
        case kProp_RowHeightUnit:
        case kProp_HeaderHeightUnit:
        case kProp_FooterHeightUnit:
        case kProp_RowHeightAutoMinUnit:
        case kProp_RowHeightAutoMaxUnit:
            SetHeightPart(inID, *ioCommand);
            outRefreshList = outRelayout = true;
            return true;
        default:
            break;
    }
    if (inID >= 546 && inID <= 555) {
        // Level 0 is property 546. Without a first column nothing is stored, yet the property
        // still counts as handled.
        if (VJsonGridSubObjectColumn* first = GetSubObjectColumn(1))
            (void)first->SetHierarchicalVar(inID - 546, ioCommand->GetString());   // a refused level stays
        UpdateGUI(kProp_Hierarchical, 0, 1);
        outRefreshList = outRelayout = true;
        return true;
    }
    // The plain path: store the value, carry it to the grid, then decide what the editor has to
    // renew. Properties that need more must be caught in the switch above.
    if (VJSONLayoutProp* slot = GetOwnSlot(inID)) {
        slot->Set(*ioCommand, a);
        OwnSlotChanged(inID);
        switch (inID) {
            case kProp_Dragging:
            case kProp_Dropping:
            case kProp_ScrollbarHorizontal:
            case kProp_ScrollbarVertical:
            case kProp_LockedColumnCount:
            case kProp_ShowHeaders:
            case kProp_ShowFooters:
            case kProp_DataSource:
            case kProp_CollectionSource:
                outRefreshList = outRelayout = true;
                break;
            case kProp_RowStyleSource:
            case kProp_RowStrokeSource:
            case kProp_RowFillSource:
            case kProp_RowStyleFormula:
            case kProp_RowStrokeFormula:
            case kProp_RowFillFormula:
            case kProp_RowControlSource:
            case kProp_RowHeightSource:
            case kProp_CurrentItemSource:
            case kProp_CurrentItemPositionSource:
            case kProp_SelectedItemsSource:
            case kProp_MetaSource:
                // These slots name variables or hold formulas, so a change concerns the compiler
                // as well as the list.
                SetDirtyForCompiler();
                outRefreshList = true;
                break;
            case kProp_BorderStyle:
            case kProp_Action:
            case kProp_TextAlign:
            case kProp_VerticalAlign:
            case kProp_VerticalLineStroke:
            case kProp_HorizontalLineStroke:
            case kProp_AlternateFill:
                outRelayout = true;
                break;
            default:
                break;
        }
        return true;
    }
    const bool handled = VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    // These five are set by the base, which leaves the grid's columns, headers and footers to be
    // updated here.
    if (handled && inID >= 231 && inID <= 235)
        UpdateGUI(inID, kMask_All, 1);
    return handled;
}

// Puts a property back to its default, with separate paths where the default depends on the
// hierarchy or the value is not in a slot of the list box.
bool VJsonWidgetListBox::DoResetProperty(ObjectProperty inID)
{
    if (inID == kProp_Hierarchical) {
        if (VJsonGridSubObjectColumn* first = GetSubObjectColumn(1)) {
            first->SetHierarchical(false);
            // Set here so that DoGetProperty shows the hierarchy as default again; switching it
            // off through DoSetProperty would clear the flag.
            fHierarchicalDefault = true;
            UpdateGUI(kProp_Hierarchical, 0, 1);
        }
        return true;
    }
    // While the hierarchy is on, a reset gives 1 rather than the initial 0, which would break the
    // rule for static columns.
    if (inID == kProp_StaticColumnCount && _IsHierarchical()) {
        fStaticColumnCount.Set(1, GetAccessor(), nullptr);
        UpdateGUI(inID, 0, 1);
        return true;
    }
    if (inID == kProp_Table) {
        fTable.Default(GetAccessor());
        return true;
    }
    const bool handled = VJsonLayoutObject::DoResetProperty(inID);
    if (handled && inID >= 231 && inID <= 235)
        UpdateGUI(inID, kMask_All, 1);
    return handled;
}

// Builds the record of the present state, so it has to be called before the change is made. A
// change of kind or hierarchy reaches into the sub-objects and needs a record that holds their
// states too.
VJSONUndo_JSONProp* VJsonWidgetListBox::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID == kProp_ListBoxType) {
        // The kind with the slots a change resets, and what the columns and
        // footers reset with it.
        auto* record = new ListBoxWithPartsUndo(this, inID, &fListboxType);
        std::vector<ObjectProperty> companions;
        GetUndoCompanions(inID, companions);
        // Adds the slot of each companion; a companion without a slot in the list box would be
        // passed over.
        for (ObjectProperty companion : companions)
            if (VJSONLayoutProp* slot = GetOwnSlot(companion))
                record->AddProperty(*slot);
        for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject();
             child = child->GetNextObject())
            if (child->GetSubObjectKind() != 2)
                record->AddPartRecord(static_cast<VJsonGridSubObject*>(child)->CreateUndoCommand(
                    child->GetSubObjectKind() == 1 ? ObjectProperty(VJsonGridSubObjectColumn::kProp_KindChange)
                                                   : ObjectProperty(VJsonGridSubObjectFooter::kProp_Calculation)));
        return record;
    }
    if (inID == kProp_ColumnCount)
        return nullptr;   // the column operations leave their own records
    if (inID == kProp_Hierarchical || (inID >= 546 && inID <= 555)) {
        // The hierarchy is the first column's data source; the static
        // column count may follow it.
        VJsonGridSubObjectColumn* first = GetSubObjectColumn(1);
        if (first == nullptr)
            return nullptr;
        // The main slot is the static column count and not a slot of the hierarchy, which the list
        // box does not have. The first column's data source comes along as a part record.
        auto* record = new ListBoxWithPartsUndo(this, inID, &fStaticColumnCount);
        record->AddPartRecord(first->CreateUndoCommand(kProp_DataSource));
        return record;
    }
    return VJsonLayoutObject::DoCreateUndoCommand(inID);
}

// Finds the table by the name or the number stored in fTable. The result is null without a
// database, for a number of 0, or for a value that is neither text nor number.
VDB8ZTableProxy* VJsonWidgetListBox::DoGetSourceTable()
{
    V8ZDatabase* database = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    if (database == nullptr)
        return nullptr;
    const VJSONValue& table = fTable.Get();
    short number = 0;
    if (const VString* name = table.GetStringPtr())
        number = database->FindTableNoByName(*name);
    else if (table.IsNumber())
        number = short(std::clamp(table.GetNumber(), 0.0, 32767.0));
    return number > 0 ? database->GetCritHandle(number) : nullptr;
}

// Names the choice list for the properties whose list is particular to list boxes, and leaves the
// others to the base.
void VJsonWidgetListBox::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_Dragging:
        case kProp_Dropping:
            _UpdateChoiceList(ioCommand, VString("OP_DragDrop::listbox"), 2);
            return;
        case kProp_Action:
            _UpdateChoiceList(ioCommand, VString("listbox::action"), 0);
            return;
        default:
            VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

void widgetkind_ListBox()
{
    // The word must match the "type" of the JSON and the one the constructor for new objects
    // passes on. A new list box is 100 wide and takes its height from BestSize, which gives 200
    // while the object has none. The editor kind is below 100, the range kept for plug-in areas.
    VJsonWidgets::RegisterWidget<VJsonWidgetListBox>("listbox", 37, 100, VJsonWidgets::kBestSize);
}

}   // namespace ovak
