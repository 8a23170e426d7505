// The array list box: construction, form and page life, the
// synchronisation with its arrays and the deferred operations, variables
// of the form's context, cells and editing (see the header).
#include "forms/listbox/VFormListBox.h"
#include "forms/objects/VFormObjectKindList.h"
#include "values/context/V8ZPointer.h"
#include "designlists/VDesignLists.h"
#include "forms/runtime/detail/VFOLinkManager.h"
#include "forms/runtime/VFormContext_runtime.h"

#include <algorithm>
#include <memory>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/detail/VI_FlatPainter.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/records/VFormRecords.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridColumnSizer.h"
#include "listbox/VGridEventRecorder.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VLookHandler.h"
#include "values/ArrayStats.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "values/NumberFormat8Z.h"
#include "values/context/VApplicationDatabases.h"
#include "database/V8ZDatabase.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/ChampVar.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;
namespace G = GridBagKeys;

namespace {

const VValueBag* GridBagOf(obj** inRecord) { return VFormListBox::GetGridBag(inRecord); }

}   // namespace

// The checks run from the outside in: the handle, the pointer in it, then the record type, so a
// null or foreign record gives null instead of being read as a list box record. The pointer
// returned is the record's own field, so callers don't delete it, and a list box without settings
// gives null too.
const VValueBag* VFormListBox::GetGridBag(obj** inRecord)
{
    const listboxobj* record = inRecord != nullptr && *inRecord != nullptr && (*inRecord)->type == kObjType_Listbox
                                   ? ObjRecord<listboxobj>(inRecord)
                                   : nullptr;
    return record != nullptr ? record->gridBag : nullptr;
}

// Run by DoSynchronize from one of the two operation queues. The arguments come off in the order
// flag, column, row, and whoever queues the operation must supply them to match. All three are
// taken before the test for a missing grid. The result counts there as a reason to redraw.
bool VGridAsyncOpScrollList::Execute(VFormListBox* inGrid)
{
    const bool animate = Pop() != 0;
    const int32_t column = Pop();
    const int32_t row = Pop();
    if (inGrid == nullptr || inGrid->GetGridView() == nullptr)
        return false;
    // The first shown column from the one asked for comes into view (the
    // animation flag stands for the alignment to the left).
    int32_t target = std::max(1, column);
    // Hidden columns are passed over to the right only. With five columns and columns 2 and 3
    // hidden, a request for 2 ends at 4. If every column from there on is hidden, target ends one
    // past the last column and the horizontal position stays as it is. The count test comes first
    // because GetColumn gives null past the end.
    while (target <= inGrid->GetColumnCount() && inGrid->GetColumn(target)->IsHidden())
        ++target;
    if (target <= inGrid->GetColumnCount())
        (void)inGrid->ShowColumn(target, animate);
    // In a printed form the next page starts at the row.
    if (VFormContext* form = inGrid->GetFormContext(); form != nullptr && form->IsPrinting()) {
        // The value kept is the last row already printed, hence the minus one: a request for row
        // 41 stores 40. The screen's ShowRow is skipped in this case.
        inGrid->SetLastPrintedRow(row - 1);
        return true;
    }
    return inGrid->ShowRow(row);
}

// Chooses the runtime class from the record. Variant 34 is tested first and gives the array list
// box; any other list box record whose bag names a record source gives VFormListBoxRecords.
// Everything else, a null record included, becomes a plain runtime object, so the caller gets an
// object in every case.
VFormObject_runtime* VFormListBox::Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                               const VJSONObject* inDefinition)
{
    const listboxobj* record = inRecord != nullptr && *inRecord != nullptr && (*inRecord)->type == kObjType_Listbox
                                   ? ObjRecord<listboxobj>(inRecord)
                                   : nullptr;
    if (record != nullptr && record->variant == 34)
        return new VFormListBox(inContext, inRecord, inPage, inDefinition);
    if (record != nullptr && VFormListBoxRecords::IsSourceListBox(GridBagOf(inRecord)))
        return new VFormListBoxRecords(inContext, inRecord, inPage, inDefinition);
    return new VFormObject_runtime(inContext, inRecord, inPage, inDefinition);
}

VFormObject_runtime* InstantiateListBox(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                        const VJSONObject* inDefinition)
{
    return VFormListBox::Instantiate(inContext, inRecord, inPage, inDefinition);
}

// The list box kind: its JSON word and record, and the object of every
// list box record of a running form.
void ovak::formkind_ListBox()
{
    VFormObjectKinds::RegisterByRecordType("ListBox", "listbox", &BuildFormRecord<&VJSONForm::CreateObjGrid>,
                                           {kObjType_Listbox}, [](const VFormObjectArgs& inArgs) {
                                               return VFormListBox::Instantiate(inArgs.fContext, inArgs.fRecord,
                                                                                inArgs.fPage, inArgs.fDefinition);
                                           });
}

namespace {

// The look of the list box's in-cell controls: the forms' flat painter.
class FlatControlLook : public IGridControlLook {
public:
    // The size passed in is ignored: the box has the fixed side of button kind 1, the kind
    // DrawCheckBox paints, so the space measured and the box drawn agree.
    double GetCheckBoxSize(double) const override { return VI_FlatPainter::GetBoxSize(1); }
    void DrawCheckBox(VGraphicContext& ioContext, int32_t inLookState, const VRect& inRect,
                      bool inFocusRing) const override
    {
        VI_ButtonDrawInfo info;
        info.kind = 1;
        // The look state packs the value and the interaction into one number: groups starting at
        // 0, 6 and 12 stand for off, on and mixed, and the offset within the group gives the
        // interaction. State 8 splits into base 6 and offset 2, so it is drawn as on and
        // unavailable; state 14 gives mixed and unavailable in the same way.
        const int32_t base = inLookState >= 12 ? 12 : (inLookState >= 6 ? 6 : 0);
        info.value = base == 12 ? 2 : (base == 6 ? 1 : 0);
        const int32_t offset = inLookState - base;
        // Disabled 3, 8, 14; under the mouse 5, 10, 16.
        const bool disabled = base == 0 ? offset == 3 : offset == 2;
        // Offset 0 is the resting look. Every other offset that is not the disabled one is drawn
        // pressed, so state 5 and state 10 look the same apart from their value.
        info.state = disabled ? kVI_StateUnavailable : (offset == 0 ? kVI_StateActive : kVI_StatePressed);
        VI_FlatPainter::Look look;
        look.focus = VColor(0x3A, 0x8E, 0xF0);
        (void)VI_FlatPainter::DrawButton(ioContext, inRect, info, look);
        if (inFocusRing)
            VI_FlatPainter::DrawFocusRing(ioContext, inRect, look.focus);
    }
    void DrawPopUpButton(VGraphicContext& ioContext, int32_t inLookState, const VRect& inRect, const VString& inText,
                         const VGridFont& inFont, const VColor& inTextColor) const override
    {
        VI_ButtonDrawInfo info;
        info.kind = 5;
        info.state = inLookState == 3 ? kVI_StateUnavailable : (inLookState == 5 ? kVI_StatePressed : kVI_StateActive);
        VI_FlatPainter::Look look;
        look.focus = VColor(0x3A, 0x8E, 0xF0);
        VRect label;
        // The painter fills label only when it draws, so a refused rectangle must leave here
        // before the text is laid out in it. A pop-up without text still gets its button.
        if (!VI_FlatPainter::DrawButton(ioContext, inRect, info, look, &label) || inText.IsEmpty())
            return;
        // RetainFont hands over a reference of its own; AdoptRef takes it without adding another,
        // so the font is released once when this method ends.
        VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(inFont));
        VTextLayout layout(inText, font.Get(), inTextColor);
        layout.SetMaxWidth(label.width, false);
        layout.SetTruncation(VTextLayout::ETruncation::kEnd);
        // The clip to the label keeps the text off the arrow part of the button. The save and the
        // restore form a pair, so that the caller's clip holds again for the next cell.
        ioContext.SaveContext();
        ioContext.ClipRect(label);
        ioContext.DrawTextLayoutInBox(layout, label, 1);
        (void)ioContext.RestoreContext();
    }
    // The units toggle and the alternate button: the look handler's push
    // button.
    void DrawPushButton(VGraphicContext& ioContext, int32_t inLookState, const VRect& inRect, const VString& inText,
                        const VGridFont& inFont, const VColor& inTextColor) const override
    {
        // The drawing goes through whichever look handler is the default at that moment. The list
        // box constructor installs FlatGridLookHandler there, so the title and the states are
        // handled by its DrawPushButton further down.
        VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(inFont));
        VLookHandler::GetDefaultLookHandler()->DrawPushButton(ioContext, inRect, inText, font.Get(), inTextColor,
                                                              inLookState);
    }
    // A break row's triangle: the look's disclosure, pointing down when
    // expanded (states 6 and 10), right when collapsed (0 and 5).
    void DrawDisclosure(VGraphicContext& ioContext, int32_t inLookState, const VRect& inRect) const override
    {
        GCVI_Handler::DrawTreeDisclosure(ioContext, inRect, inLookState >= 6 ? 6 : 0);
    }
};

// The grid's look handler: the flat look with the forms' look colours
// (34 and 35 the row backgrounds of lists).
class FlatGridLookHandler : public VLookHandler {
public:
    bool GetSystemColor(int32_t inNumber, VColor& outColor) const override
    {
        return vitheme::GetLookColor(inNumber, outColor);
    }
    // The forms' flat push button with its title centred.
    void DrawPushButton(VGraphicContext& ioContext, const VRect& inRect, const VString& inTitle, VFont* inFont,
                        const VColor& inTextColor, int32_t inLookState, AlignStyle inVerticalAlignment) const override
    {
        // Only two look states are singled out here, 3 as unavailable and 5 as pressed; any other
        // number is drawn as active.
        VI_ButtonDrawInfo info;
        info.kind = 9;
        info.state = inLookState == 3 ? kVI_StateUnavailable : (inLookState == 5 ? kVI_StatePressed : kVI_StateActive);
        VI_FlatPainter::Look look;
        look.focus = VColor(0x3A, 0x8E, 0xF0);
        if (!VI_FlatPainter::DrawButton(ioContext, inRect, info, look) || inTitle.IsEmpty())
            return;
        VTextLayout layout(inTitle, inFont, inTextColor);
        // The title is measured against the whole button rectangle, unlike the pop-up's, which has
        // only the label part. A title wider than the button is cut at its end, and the clip below
        // holds it inside.
        layout.SetMaxWidth(inRect.width, false);
        layout.SetTruncation(VTextLayout::ETruncation::kEnd);
        layout.SetAlignment(AL_CENTER);
        ioContext.SaveContext();
        ioContext.ClipRect(inRect);
        ioContext.DrawTextLayoutInBox(layout, inRect, inVerticalAlignment);
        (void)ioContext.RestoreContext();
    }
};

}   // namespace

// Builds the list box in a fixed order: the shared looks, the settings from the bag, the model,
// the view, then the selection array and the link group. Variables and data sources are not made
// here; they wait for DoFormLoaded, so until then the arrays can be present without a data source.
VFormListBox::VFormListBox(VFormContext* inContext, obj** inRecord, int16_t inPage, const VJSONObject* inDefinition)
    : VFormFrame(inContext, inRecord, inPage, inDefinition)
{
    // The looks are function statics because the grid and the look handler registry keep plain
    // pointers to them: they must outlive every list box. Each further list box installs the same
    // two objects again.
    static const FlatControlLook sControlLook;
    Grid_SetControlLook(&sControlLook);
    static FlatGridLookHandler sLookHandler;
    VLookHandler::SetDefaultLookHandler(&sLookHandler);
    Trace("construct");
    const VValueBag* bag = GridBagOf(inRecord);
    // The memorize setting is only noted here, since it belongs to the view and the view does not
    // exist until _InitFormFrameControl has run.
    bool memorize = false;
    if (bag != nullptr) {
        if (const VValueBag* common = G::ExactlyOneElement(*bag, G::common)) {
            fExtendsSingleColVis = G::extends_single_col_vis.Get(common);
            fDragColumn = G::drag_column.Get(common);
            fSingleClickEdit = G::single_click_edit.Get(common);
            fHideEmptyRows = G::hide_empty_rows.Get(common);
            memorize = G::memorize_value.Get(common);
        }
    }
    // The model must exist before _InitFormFrameControl, which passes it to the new view and then
    // gives it the view in return.
    fModel = std::make_unique<VGridModel>(this);
    _InitFormFrameControl();
    // The form files keep the memorize setting with the common settings.
    if (memorize && fView)
        fView->SetMemorizeValue(true);
    // Own set-up: the selection array from the record's variable, and
    // whether the selection follows the arrays' current element.
    const listboxobj* record = ObjRecord<listboxobj>(inRecord);
    // The border the form gives it (the language may change it later).
    if (record != nullptr)
        SetAppearance(record->borderStyle);
    if (record != nullptr && !record->dataSource.IsEmpty()) {
        VString name;
        // ParseName splits the text of the record into a name and the range the variable lives in;
        // both are needed to find the variable when the form is loaded.
        const uint8_t range = VGridVariable::ParseName(record->dataSource, name);
        fSelection = AdoptRef(VGridData::CreateGridDataArray(name, range));
    } else {
        // A record that names no variable still gets a selection array, so fSelection is set in
        // both branches. Its data source is made later, which is why other methods test
        // GetDataSource(0) as well as the pointer.
        fSelection = AdoptRef(VGridData::CreateGridDataArray(VString(), 1));
    }
    // The value -1 means no link group. It stays when the bag or its properties element is
    // missing.
    int32_t link = -1;
    if (bag != nullptr) {
        if (const VValueBag* arrays = G::ExactlyOneElement(*bag, G::arrays))
            fSelectWithElem0 = G::select_with_elem0.Get(arrays);
        if (const VValueBag* properties = G::ExactlyOneElement(*bag, G::object_properties))
            link = G::linkID.Get(properties);
    }
    // A list box of a link group joins the form's manager of that group.
    if (auto* form = dynamic_cast<VFormContext_runtime*>(inContext);
        form != nullptr && link != -1 && record != nullptr && record->variant == 34) {
        // Joining comes at the end, when the view, the model and the selection array are already
        // there for the manager to work with. The destructor takes the object out again.
        fLinkManager = form->GetLinkManager(link);
        fLinkManager->AddObject(this);
    }
    Trace("setup");
}

// The order matters: the link manager forgets this object first, then the page is closed while
// view and model still exist, and only then are the queues and the grid itself taken down.
VFormListBox::~VFormListBox()
{
    if (fLinkManager != nullptr)
        fLinkManager->RemoveObject(this);
    if (IsPageOpened())
        PageClosed(0);
    // Operations still waiting are deleted unrun.
    fBefore.clear();
    fAfter.clear();
    // The view was made with a plain pointer to the model, so it goes before the model does.
    fView.reset();
    fModel.reset();
}

// Makes the view around the existing model and loads it from the bag. A second call returns at
// once, so a view already in use keeps its columns and its state.
void VFormListBox::_InitFormFrameControl()
{
    if (fView)
        return;
    fView = std::make_unique<VGridView>(this, fModel.get());
    fRecorder = std::make_unique<VGridEventRecorder>(fView.get());
    // View and model know each other through plain pointers. Both links must be in place before
    // the bag is loaded, since loading sets up the columns.
    fModel->SetGridView(fView.get());
    // Drags reach the list box only while the mouse is over it: its edge
    // rows count as past the edge for the automatic scrolling.
    fView->SetAutoScrollMargin(8);
    const VValueBag* bag = GridBagOf(GetRecord());
    if (bag != nullptr) {
        if (const VValueBag* view = G::ExactlyOneElement(*bag, G::view))
            (void)fView->LoadFromBag(*view);
    }
    // One flag for each column, counted from 0, while columns count from 1. The vector can get its
    // size only after the bag has given the view its columns; DoInsertColumns and DoRemoveColumns
    // keep it in step from then on.
    fHeaderSelection.assign(size_t(std::max(0, fView->GetColumnCount())), false);
    // From here on _GetRowsCount no longer falls back on counting the column arrays when the
    // selection array is empty or has no data source.
    fInitialised = true;
    Trace("init-frame");
}

// ---------------------------------------------------------------------------
// Variables of the form's language context

VDataSource* VFormListBox::CreateDynamicDataSourceVariable(uint8_t inType, bool inArray)
{
    return CreateDataSourceForTemporaryVariable(GetFormContext(), inType, inArray);
}

// Gives a new data source for a named variable, or null when the form has no language context, the
// name is empty or the range is above 2. The convert option is set, as it is for expressions
// below.
VDataSource* VFormListBox::CreateDataSourceVariable(uint8_t inRange, const VString& inName)
{
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    if (language == nullptr || inName.IsEmpty() || inRange > 2)
        return nullptr;
    return new VDataSource_variable(language, inRange, inName, kDSOpt_Convert);
}

VDataSource* VFormListBox::CreateDataSourceFromExpression(calcrec** inFormula)
{
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    if (language == nullptr || inFormula == nullptr)
        return nullptr;
    // The convert option is added to the context's own default options rather than replacing them.
    return CreateDataSourceFromCalc(language, inFormula, true, language->DefaultDataSourceOptions() | kDSOpt_Convert);
}

calcrec** VFormListBox::TokenizeExpression(const VString& inText)
{
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    if (language == nullptr || inText.IsEmpty())
        return nullptr;
    // The language of the process that runs the form.
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(language);
    // Without a root the tokenizer gets a null language. The database is the form's own, not the
    // fallback that _GetResolutionDatabase gives for texts and style sheets.
    return wTokenize(root != nullptr ? root->GetLanguage() : nullptr, nullptr, inText, GetDatabase(), false, false);
}

calcrec** VFormListBox::TokenizeWellFormedExpression(const VString& inText)
{
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    if (language == nullptr || inText.IsEmpty())
        return nullptr;
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(language);
    return wTokenizeWellFormed(root != nullptr ? root->GetLanguage() : nullptr, nullptr, inText, GetDatabase());
}

int32_t VFormListBox::GetControllerDatabase(V8ZDatabase*& outDatabase)
{
    outDatabase = GetDatabase();
    return kGridCtl_Done;
}

// The result and outTree agree: Done comes with a tree, NotHandled with null. The list manager is
// retained for this call only and released when the method ends.
int32_t VFormListBox::RetainVTreeByID(int32_t inID, VTree*& outTree) const
{
    outTree = nullptr;
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(GetDatabase()));
    if (lists)
        outTree = lists->CreateVTreeFromEnum(inID);
    return outTree != nullptr ? kGridCtl_Done : kGridCtl_NotHandled;
}

V8ZDatabase* VFormListBox::_GetResolutionDatabase() const
{
    // The form's database, else the host application's.
    V8ZDatabase* database = GetDatabase();
    return database != nullptr ? database : GetApplicationDatabase();
}

int32_t VFormListBox::ResolveStringResource(const VString& inText, VString& outText) const
{
    // The input is the answer until a translation is found, so a missing database, a missing
    // string table, an empty text or a failed lookup all give the text back unchanged. The lookup
    // writes into a string of its own, so that a failure can't disturb outText.
    outText = inText;
    V8ZDatabase* database = _GetResolutionDatabase();
    const V8ZLocalizationManager* strings = database != nullptr ? database->GetLocalizationManager() : nullptr;
    VFormContext* context = GetFormContext();
    VString localized;
    if (strings != nullptr && !inText.IsEmpty() &&
        strings->LocalizeString(inText, nullptr, context != nullptr ? context->GetLanguageContext() : nullptr,
                                localized))
        outText = localized;
    return kGridCtl_Done;
}

// Returns 1 when the three results are filled in from the style sheet and 0 when the font has no
// sheet of its own or the sheet can't be read. On 0 the caller must not use the results.
int32_t VFormListBox::GetStyleInfo(const VGridFont& inFont, VString& outName, double& outSize, int32_t& outStyle)
{
    V8ZDatabase* database = _GetResolutionDatabase();
    if (database == nullptr || inFont.IsAutomaticStyleSheet() || inFont.GetStyleSheetId() == -1)
        return 0;
    VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(database));
    int16_t size = 0, face = 0;
    if (!sheets || !sheets->GetStyleInfo(inFont.GetStyleSheetId(), outName, &size, &face))
        return 0;
    outSize = size;
    // A sheet's face counts bold 1 and italic 2; the grid's fonts the other
    // way round.
    outStyle = ((face & 1) != 0 ? 2 : 0) | ((face & 2) != 0 ? 1 : 0) | (face & 4);
    return 1;
}

int32_t VFormListBox::TranslateFormat(const VString& inFormat, VString& outFormat) const
{
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    if (language == nullptr)
        return kGridCtl_NotHandled;
    // The format is rewritten in place, so it is copied first. Without a language context the
    // method has already left and outFormat is untouched.
    outFormat = inFormat;
    transformat(language, outFormat, 5);
    return kGridCtl_Done;
}

int32_t VFormListBox::SetTransparentBack(bool inOn)
{
    if (!fView)
        return kGridCtl_NotHandled;
    fView->SetTransparentBack(inOn);
    return kGridCtl_Done;
}

void VFormListBox::SetMixedStateActivate(bool inOn)
{
    // Columns without a displayer are passed over, and the redraw is asked for once after the loop
    // instead of for each column.
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (VGridCellDisplayer* displayer = GetColumn(c)->GetMainCellDisplayer())
            displayer->SetAllowMixedState(inOn);
    RequestInval(false);
}

int32_t VFormListBox::GetVisibleGridViewRect(Rect& outRect)
{
    outRect = GetViewRect(-1);
    return kGridCtl_Done;
}

// ---------------------------------------------------------------------------
// Form and page life

bool VFormListBox::IsNameTaken(const VString& inName) const
{
    VFormContext* context = GetFormContext();
    if (context != nullptr && context->FindObjectByName(inName) != nullptr)
        return true;
    // The list box's own columns, headers and footers are objects of the
    // form too.
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->GetName() == inName || (column->GetHeader() && column->GetHeader()->GetName() == inName) ||
            (column->GetFooter() && column->GetFooter()->GetName() == inName))
            return true;
    }
    return false;
}

// Fills in only empty names; a name given by the form is kept as it stands. MakeDuplicateName
// derives candidates from the default name and asks IsNameTaken about them. If it finds none, the
// default itself is used, even though it may be taken.
void VFormListBox::_ValidateObjectName(VString& ioName, const VString& inDefaultName) const
{
    if (!ioName.IsEmpty())
        return;
    if (!MakeDuplicateName(
            inDefaultName, [this](const VString& inName) { return IsNameTaken(inName); }, ioName))
        ioName = inDefaultName;
}

// Makes the variables and data sources behind everything the constructor only described. Within a
// column the steps are ordered: names first, then the data, the header and the footer. The
// memorised sort comes last because it looks headers up by the names settled here.
void VFormListBox::DoFormLoaded(bool inReloading)
{
    (void)inReloading;
    Trace("form-loaded");
    // The selection is created as a Boolean array, one element for each data row;
    // _DoSynchronizeSize later brings it to the columns' size.
    if (fSelection)
        fSelection->DoCreateVariable(this, CV_BoolArray);
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        VString name = column->GetName();
        _ValidateObjectName(name, VString("Column1"));
        // The name is stored at once, so IsNameTaken sees it when the next part is named. Without
        // this, two unnamed columns would both be offered the same default.
        column->SetName(name);
        if (VGridData* data = column->GetDataSource())
            data->DoCreateDataSource(this);
        if (VGridHeader* header = column->GetHeader()) {
            name = header->GetName();
            _ValidateObjectName(name, VString("Header1"));
            header->SetName(name);
            header->DoCreateVariable(this);
        }
        // The footer's variable takes the kind of its calculation over the
        // column's data, so it is made after the column's array.
        if (VGridFooter* footer = column->GetFooter()) {
            name = footer->GetName();
            _ValidateObjectName(name, VString("Footer1"));
            footer->SetName(name);
            footer->DoCreateVariable(this);
            // The footer has a variable but no value yet. The flag makes the next
            // _DoSynchronizeFooters compute it even if the column's data is not reported as
            // changed.
            footer->SetNeedsUpdate(true);
        }
        for (int32_t kind = 0; kind < 3; ++kind)
            if (VGridData* style = column->GetDataStyle(kind))
                style->DoCreateDataSource(this);
    }
    // The row control array and the list box's style arrays.
    if (VGridData* control = fView ? fView->GetExtraProperties() : nullptr)
        control->DoCreateDataSource(this);
    // The design's row heights array.
    if (const VValueBag* bag = GridBagOf(GetRecord()); bag != nullptr && fModel) {
        VRefPtr<VGridData> data = AdoptRef(VGridData::CreateDataFromBagElement(G::rows_heights_array, *bag));
        // The design's element may describe something other than an array, or an array whose
        // variable can't be made. In both cases the model keeps the row heights it has.
        if (auto* array = dynamic_cast<VGridDataArray*>(data.Get())) {
            array->DoCreateDataSource(this);
            if (array->GetDataSource(0) != nullptr)
                fModel->SetRowsHeightsArray(array);
        }
    }
    for (int32_t kind = 0; fView && kind < 4; ++kind)
        if (VGridData* style = fView->GetDataStyle(kind))
            style->DoCreateDataSource(this);
    // The memorised sort arrow.
    const VJSONValue memo = GetInitialValueFromGeometry();
    if (const VJSONObject* object = memo.GetObject()) {
        VJSONValue name, order;
        if (object->GetProperty(VString("lb_headerName"), name) && name.IsString()) {
            // A memorised header without a usable order is restored with -1. The number comes as a
            // double and is cut to an integer, so 2.0 becomes order 2.
            double value = -1;
            if (object->GetProperty(VString("lb_sortOrder"), order) && order.IsNumber())
                value = order.GetNumber();
            for (int32_t c = 1; c <= GetColumnCount(); ++c) {
                VGridHeader* header = GetColumn(c)->GetHeader();
                if (header != nullptr && header->GetName() == *name.GetStringPtr())
                    header->SetSortOrder(int32_t(value), false);
            }
        }
    }
}

// Brings the list box up to date each time its page opens, with some extra steps on the first
// opening. Without a view there is nothing to synchronise and the method leaves.
void VFormListBox::DoPageOpened(int32_t inPage)
{
    (void)inPage;
    if (!fView)
        return;
    Trace("page-opened");
    // Read before the synchronisation and set only after it, so that the whole first pass still
    // counts as the first opening.
    const bool first = !fOpenedOnce;
    bool redrawn = false;
    (void)_DoSynchronize(redrawn, first);
    if (first) {
        Trace("first-open");
        TouchDataCache();
        fOpenedOnce = true;
        // The widths the form and its first layout give raise no event.
        fColumnResizeEvents = true;
    }
    // A page-turning list box selects the row of the current page.
    if (fView->GetGotoPage() && _GetRowsCount() > 0 && GetFormContext() != nullptr) {
        // The page number serves as a row number and is capped at the row count: page 12 of a form
        // with 8 rows selects row 8. A page number of 0 or less selects nothing.
        const int32_t page = std::min(GetFormContext()->GetCurrentPage(), _GetRowsCount());
        if (page > 0)
            (void)DoExecuteSelectRows(page, 1, kCellSel_Replace, true);
    }
}

void VFormListBox::DoPageClosed(int32_t inPage)
{
    (void)inPage;
    if (IsCurEdited())
        (void)_EndFocusInCell(fFocusedColumn, false, false, true);
}

// ---------------------------------------------------------------------------
// Synchronisation

void VFormListBox::_AddAsynchronousOperation(std::unique_ptr<VGridAsyncOperation> inOperation, bool inBefore)
{
    // The operation belongs to the queue from here on. The first queue runs before the arrays are
    // read and the second after, so an operation that relies on new row counts belongs in the
    // second. A null operation is ignored.
    if (inOperation)
        (inBefore ? fBefore : fAfter).push_back(std::move(inOperation));
}

// One full pass: the first queue, the arrays and everything that depends on them, the second
// queue, then a redraw if something asks for it. Returns true when the list box was redrawn or
// will be. A page not yet open is opened first, since the pass works on an opened list box.
bool VFormListBox::DoSynchronize(bool inForce)
{
    if (!IsPageOpened())
        PageOpened(0);
    Trace(inForce ? "synchronize forced" : "synchronize");
    bool operations = false;
    // Operations queued while one runs wait for the next synchronisation.
    std::vector<std::unique_ptr<VGridAsyncOperation>> before = std::move(fBefore);
    fBefore.clear();
    for (auto& operation : before)
        operations = operation->Execute(this) || operations;
    before.clear();
    bool redrawn = false;
    const bool changed = _DoSynchronize(redrawn, false);
    // Taken only now, so operations that the first queue or the synchronisation added to the
    // second one still run in this pass.
    std::vector<std::unique_ptr<VGridAsyncOperation>> after = std::move(fAfter);
    fAfter.clear();
    for (auto& operation : after)
        operations = operation->Execute(this) || operations;
    after.clear();
    if (operations || (changed && !redrawn) || inForce) {
        Inval(inForce, true);
        Trace("inval");
        return true;
    }
    return redrawn;
}

int32_t VFormListBox::GetColumnCount() const { return fView ? fView->GetColumnCount() : 0; }

// Columns count from 1. Anything outside the range, or a list box without a view, gives null,
// which lets callers pass column 0 for no column.
VGridColumn* VFormListBox::GetColumn(int32_t inColumn) const
{
    return fView && inColumn >= 1 && inColumn <= fView->GetColumnCount() ? fView->GetColumn(inColumn) : nullptr;
}

// Null for a missing column, a column without data and a column whose data is not an array, such
// as an expression. Callers use it as the test for an array column.
VGridDataArray* VFormListBox::GetColumnArray(int32_t inColumn) const
{
    const VGridColumn* column = GetColumn(inColumn);
    return column != nullptr ? dynamic_cast<VGridDataArray*>(column->GetDataSource()) : nullptr;
}

// The shortest array decides, so that each shown row has a value in every array column: sizes 10,
// 7 and 12 give 7 rows. Columns without a variable are left out of the count. The start value -1
// marks that no array was seen yet and becomes 0 at the end.
int32_t VFormListBox::GetUncachedDataRowCount() const
{
    int32_t rows = -1;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridDataArray* array = GetColumnArray(c);
        if (array == nullptr || array->GetVariableCount() == 0)
            continue;
        const int32_t size = std::max(0, array->GetArraySize(false));
        rows = rows < 0 ? size : std::min(rows, size);
    }
    return std::max(0, rows);
}

// Prefers the size of the selection array. When that is empty or has no data source, the column
// arrays are counted only while the frame is not yet initialised; afterwards the answer is 0.
int32_t VFormListBox::_GetRowsCount() const
{
    if (fSelection && fSelection->GetDataSource(0) != nullptr) {
        const int32_t size = std::max(0, fSelection->GetArraySize(false));
        if (size != 0)
            return size;
    }
    return fInitialised ? 0 : GetUncachedDataRowCount();
}

// Compares the arrays' sizes with what the list box last showed and brings the selection array,
// the edit and the view into line. The row count set here bounds the later steps of the same pass.
bool VFormListBox::_DoSynchronizeSize()
{
    // Two counts are kept apart: rows is what the arrays hold, shown is what appears. With 8 rows
    // and a group count of 5, five rows are shown while the selection array still gets 8 elements.
    // A negative group count sets no limit.
    const int32_t rows = GetUncachedDataRowCount();
    // A linked list box shows its group's row count at most.
    const int32_t shown = fLinkManager != nullptr && fLinkedRowCount >= 0 ? std::min(rows, fLinkedRowCount) : rows;
    // New array sizes change the group's row count at the next idle time.
    if (fLinkManager != nullptr && rows != fLinkedArrayRows) {
        fLinkedArrayRows = rows;
        fRowsHeightPending = true;
    }
    bool changed = shown != fDataRowCount;
    if (fSelection && fSelection->GetDataSource(0) != nullptr && fSelection->GetArraySize(false) != rows) {
        VDataSource_array array(fSelection->GetDataSource(0));
        const int32_t before = std::max(0, array.GetCount());
        // Only the elements added by a growth are set to unselected: going from 3 to 5 writes
        // elements 4 and 5, and the earlier selection stays. When the array shrinks the loop does
        // nothing.
        if (array.ResizeForKind(rows, CV_Bool, 0, false) == kDS_OK) {
            for (int32_t r = before + 1; r <= rows; ++r)
                (void)array.SetBool(r, false);
            (void)array.Flush();
        }
        // The row remembered as last selected may no longer exist after a change of size, so it is
        // reset.
        _SetLastSelectedRow(0);
        changed = true;
    }
    // The edited element is gone from the arrays, so the edit ends without storing its text; there
    // is no row left to store it in.
    if (IsCurEdited() && fFocusedRow > rows)
        (void)_EndFocusInCell(fFocusedColumn, false, false, false);
    if (fView)
        fView->SetRowCount(shown);
    fDataRowCount = shown;
    return changed;
}

// Asks each column's data whether it changed and passes the news on to the row heights and the
// displayer. It leaves a flag for each column in fChangedColumns, which the sort check and the
// footers read later in the same pass. Returns true when at least one column changed.
bool VFormListBox::_DoSynchronizeData(int32_t& outCurrentPos)
{
    outCurrentPos = -1;
    bool changed = false;
    fChangedColumns.assign(size_t(std::max(0, GetColumnCount())), false);
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        VGridData* data = column->GetDataSource();
        if (data == nullptr || !data->DoSynchronize())
            continue;
        fChangedColumns[size_t(c - 1)] = true;
        // Automatic row heights measure the column again.
        column->SetNeedsRowHeightUpdate(true);
        // The displayer follows its data (value type, controls).
        if (VGridCellDisplayer* displayer = column->GetMainCellDisplayer())
            displayer->Update(data, fView.get(), column->GetFormatKind());
        // Only arrays that changed report a current element, and the last one wins: if columns 1
        // and 3 changed, the position of column 3 is used. If none did, the caller sees -1.
        if (const auto* array = dynamic_cast<VGridDataArray*>(data))
            outCurrentPos = array->GetCurrentPos();
        changed = true;
    }
    return changed;
}

// Works in two steps: it takes over a selection array changed by code, then, if the setting asks
// for it, lets the current element of the column arrays replace the selection. The second step
// overrides the first.
bool VFormListBox::_DoSynchronizeSelection(int32_t inCurrentPos)
{
    if (!fSelection)
        return false;
    bool changed = false;
    if (fSelection->DoSynchronize()) {
        // Stops at the first selected row. When no row is selected, the remembered row stays as it
        // was.
        for (int32_t r = 1; r <= fDataRowCount; ++r) {
            if (IsRowSelected(r)) {
                fLastSelectedDataRow = r;
                break;
            }
        }
        changed = true;
    }
    if (inCurrentPos > 0 && fSelectWithElem0 && inCurrentPos <= fDataRowCount) {
        // The selection is reduced to the one row, then synchronised again at once, so that these
        // writes are not taken for a change by code at the next pass. Row and anchor follow, so
        // that a later extension of the selection starts from here.
        fSelection->SetAllBooleanValue(false);
        fSelection->SetRowBooleanValue(inCurrentPos, true);
        (void)fSelection->DoSynchronize();
        _SetLastSelectedRow(inCurrentPos);
        fAnchor = inCurrentPos;
        changed = true;
        // The linked list boxes take the same current element.
        if (fLinkManager != nullptr)
            fLinkManager->SetElem0(inCurrentPos);
    }
    return changed;
}

// Every step stores its result in a variable of its own instead of being joined with ||, so a
// change found early doesn't stop the later steps. Sizes come first because the others use the row
// count; footers and selection need the flags and the position left by the data step; row heights
// come after visibility because they depend on it.
bool VFormListBox::_DoSynchronize(bool& outRedrawn, bool inFirst)
{
    (void)inFirst;
    outRedrawn = false;
    const bool size = _DoSynchronizeSize();
    bool headers = false;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridHeader* header = GetColumn(c)->GetHeader();
        // A header variable changed by code, or an order the list box set
        // itself since the last synchronisation.
        if (header != nullptr && (header->DoSynchronize() || header->IsSortChanged())) {
            // The mark is cleared as soon as it is seen, so one change of order is reported once.
            // If several headers are changed in one pass, the rightmost one with order 1 or 2
            // becomes the sorted column.
            header->ClearSortChanged();
            headers = true;
            const int32_t order = header->GetSortOrder();
            if (order == 1 || order == 2)
                fLastSortedColumn = c;
        }
    }
    int32_t position = -1;
    const bool data = _DoSynchronizeData(position);
    // Code that changed the sorted column's data leaves the rows unsorted:
    // the sort indicators go, unless the header variables changed too.
    if (data && !headers && fLastSortedColumn > 0 && fView->CanSortColumns() &&
        size_t(fLastSortedColumn - 1) < fChangedColumns.size() && fChangedColumns[size_t(fLastSortedColumn - 1)]) {
        // An array whose sort stamp is still in step keeps its indicator although its data was
        // reported as changed, and a sorted column that is not an array is left alone.
        const VGridDataArray* sorted = GetColumnArray(fLastSortedColumn);
        if (sorted != nullptr && !sorted->IsSortStampSynchronized())
            CancelSort();
    }
    const bool footers = _DoSynchronizeFooters();
    const bool selection = _DoSynchronizeSelection(position);
    const bool styles = _DoSynchronizeStyle();
    const bool visibility = _DoSynchronizeVisibility();
    const bool heights = _DoSynchronizeRowsHeights(size || visibility);
    if (!data && selection && position > 0 && fSelectWithElem0)
        (void)ShowRow(position);
    if (data && selection && position > 0 && fSelectWithElem0)
        (void)ShowRow(position);
    // A hierarchical list box builds its break rows again when its rows or
    // data changed, and shows its rows again when the row control did.
    if (IsHierarchical()) {
        // A rebuild of the break rows already covers a changed row control, so the cheaper path is
        // taken only when neither the rows nor the data changed.
        if (fHierarchyDirty || size || data)
            _FillHierarchyArrays();
        else if (visibility && fTreeRoot)
            (void)_ExpandCollapseTreeItem(fTreeRoot.get(), false);
        // In a hierarchical list box the grid rows are the break rows and the data rows they show,
        // so this count replaces the one _DoSynchronizeSize gave the view. It must therefore come
        // after the rebuild.
        fView->SetRowCount(int32_t(fGridRows.size()));
    }
    return size || headers || data || footers || selection || styles || visibility || heights;
}

bool VFormListBox::_DoSynchronizeRowsHeights(bool inRowsChanged)
{
    // Hierarchical list boxes and lists with a fixed row height have nothing to do here.
    VGridRowsHeights* heights = fModel && !IsHierarchical() ? fModel->GetRowsHeights() : nullptr;
    if (heights == nullptr || !heights->IsVariable())
        return false;
    // The heights follow their array, and the shown rows when they change.
    if (heights->Synchronize())
        return true;
    // The heights themselves did not change, but rows were added, removed, hidden or shown, so the
    // positions computed from them have to be worked out again.
    if (!inRowsChanged)
        return false;
    heights->Update();
    return true;
}

bool VFormListBox::_DoSynchronizeStyle()
{
    // As with the queued operations, DoSynchronize stands on the left of the ||, so each style
    // array takes over its changes even after an earlier one has reported some.
    bool changed = false;
    for (int32_t kind = 0; fView && kind < 4; ++kind)
        if (VGridData* style = fView->GetDataStyle(kind))
            changed = style->DoSynchronize() || changed;
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        for (int32_t kind = 0; kind < 3; ++kind)
            if (VGridData* style = GetColumn(c)->GetDataStyle(kind))
                changed = style->DoSynchronize() || changed;
    return changed;
}

bool VFormListBox::_DoSynchronizeVisibility()
{
    VGridData* control = fView ? fView->GetExtraProperties() : nullptr;
    if (control == nullptr || !control->DoSynchronize())
        return false;
    // A hidden row being edited ends its edit.
    if (IsCurEdited() && !fModel->IsRowVisible(fFocusedRow))
        (void)_EndFocusInCell(fFocusedColumn, false, false, false);
    // Hiding or showing a row moves the rows below it, so the view is told even though no single
    // height has changed.
    fView->DoRowsHeightChanged(-1);
    return true;
}

// Computes the footer's statistic over the column's array and puts it into the footer's variable.
// The footer type is passed on as the statistic by its number, so the two enumerations must keep
// matching values. Custom footers are left to the form's code.
bool VFormListBox::_UpdateFooter(VGridColumn* inColumn, VGridFooter* inFooter)
{
    const uint8_t type = inFooter->GetContentType();
    if (type == VGridFooter::kFooter_Custom)
        return false;
    VGridData* data = inColumn->GetDataSource();
    VDataSource* source = data != nullptr ? data->GetDataSource(-1) : nullptr;
    VDataSource* target = inFooter->GetVariable() != nullptr ? inFooter->GetVariable()->GetDataSource() : nullptr;
    if (source == nullptr || target == nullptr)
        return false;
    VDataSource_array array(source);
    VValueSingle* computed = nullptr;
    const bool ok = array.ComputeStatistics(EStatisticalFunction(type), nullptr, computed) == kDS_OK;
    // The result is taken into ownership before the status is tested, so the early return below
    // frees it as well.
    const std::unique_ptr<VValueSingle> result(computed);   // read by the footer's variable, not handed over
    if (!ok || result == nullptr)
        return false;
    // The flag is cleared only once a value was computed. A footer that lacks its source or its
    // variable, or whose computation fails, stays marked and is tried again at the next pass.
    inFooter->SetNeedsUpdate(false);
    return target->SetVValue(result.get(), 12) == kDS_OK;
}

bool VFormListBox::_DoSynchronizeFooters()
{
    bool changed = false;
    bool fromHere = false;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        VGridFooter* footer = column->GetFooter();
        if (footer == nullptr)
            continue;
        // From the first column whose array changed on, every footer is
        // computed again; before it only those asking for it.
        fromHere = fromHere || (size_t(c - 1) < fChangedColumns.size() && fChangedColumns[size_t(c - 1)]);
        if (fromHere || footer->NeedsUpdate())
            (void)_UpdateFooter(column, footer);
        // Comes after the computation, so that the new value is picked up in this pass and not in
        // the next one.
        changed = footer->DoSynchronize() || changed;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Events

int32_t VFormListBox::SendEvent(int32_t inEvent)
{
    Trace("event " + std::to_string(inEvent));
    return GetScriptMgr().CallCycle(inEvent, true);
}

// Runs an event for one column. A missing column is ignored and gives 0; a column that has no
// method hands the event to the list box instead. The script context must be set right before the
// cycle it is meant for.
int32_t VFormListBox::_SendColumnEvent(int32_t inEvent, VGridColumn* inColumn)
{
    if (inColumn == nullptr)
        return 0;
    Trace("column event " + std::to_string(inEvent) + " " + inColumn->GetName().ToStdString());
    VScriptRef* script = GetColumnScript(inColumn->GetName());
    // A column without a method of its own: the list box's method alone.
    if (script == nullptr)
        return CallCycle(inEvent);
    // Only this column's method runs among the sub-scripts.
    GetScriptMgr().SetNextScriptContext(
        std::make_unique<VFrameScriptContext>(inEvent, nullptr, VFrameScriptContext::kScope_One, script));
    return GetScriptMgr().CallCycle(inEvent, true);
}

namespace {

// Gives a retained pointer to the variable of a header or footer, or null when any link on the way
// is missing. The caller owns the reference, which is why it is adopted below.
V8ZPointer* RetainVariablePointer(const VGridHeaderFooter* inPart)
{
    const VGridVariable* variable = inPart != nullptr ? inPart->GetVariable() : nullptr;
    VDataSource* source = variable != nullptr ? variable->GetDataSource() : nullptr;
    return source != nullptr ? source->RetainSourcePointer() : nullptr;
}

}   // namespace

// Runs a header or footer event with that part's variable as Self. Without a column, the event
// goes to the list box as a whole. When the column has no method, the scope is set to none, so no
// other column's method runs in its place.
int32_t VFormListBox::_SendHeaderFooterEvent(int32_t inEvent, VGridColumn* inColumn, bool inFooter)
{
    if (inColumn == nullptr)
        return SendEvent(inEvent);
    Trace("event " + std::to_string(inEvent));
    VScriptRef* script = GetColumnScript(inColumn->GetName());
    const VGridHeaderFooter* part = inFooter ? static_cast<const VGridHeaderFooter*>(inColumn->GetFooter())
                                             : static_cast<const VGridHeaderFooter*>(inColumn->GetHeader());
    // Held by this method until the cycle has returned, so the variable pointer given to the
    // script context stays alive while the methods run.
    VRefPtr<V8ZPointer> self = AdoptRef(RetainVariablePointer(part));
    GetScriptMgr().SetNextScriptContext(std::make_unique<VFrameScriptContext>(
        inEvent, self.Get(), script != nullptr ? VFrameScriptContext::kScope_One : VFrameScriptContext::kScope_None,
        script));
    return GetScriptMgr().CallCycle(inEvent, true);
}

void VFormListBox::AddColumnScript(const VString& inColumn, std::unique_ptr<VScriptRef> inScript)
{
    if (!inScript || GetColumnScript(inColumn) != nullptr)
        return;
    // The plain pointer is noted before the script is moved to the manager, since afterwards
    // inScript is empty. The manager owns the script; this list only finds it again by column
    // name. The first script for a name stays, and a later one is dropped.
    fColumnScripts.emplace_back(inColumn, inScript.get());
    GetScriptMgr().AddSubScriptRef(std::move(inScript));
}

// Looks for Self from the most specific source to the most general: the column whose script runs,
// the header or footer of the current event, the list box's own variable, then the frame's answer.
// Whatever is found comes back retained, and the caller releases it.
V8ZPointer* VFormListBox::RetainSelfPointer(VScriptRef* inScript, int32_t inEvent)
{
    for (const auto& [name, script] : fColumnScripts) {
        if (inScript == nullptr || script != inScript)
            continue;
        for (int32_t i = 1; i <= GetColumnCount(); ++i) {
            VGridColumn* column = GetColumn(i);
            if (column == nullptr || !column->GetName().EqualToString(name, true))
                continue;
            // onHeaderClick and onAfterSort run with the header's variable
            // as Self, the other events with the column's data.
            if (inEvent == 42 || inEvent == 30) {
                const VGridHeader* header = column->GetHeader();
                const VGridVariable* variable = header != nullptr ? header->GetVariable() : nullptr;
                if (VDataSource* source = variable != nullptr ? variable->GetDataSource() : nullptr)
                    if (V8ZPointer* own = source->RetainSourcePointer())
                        return own;
                // A header without a usable variable gives up on this column, and the search goes
                // on with the sources below; the column's data is not used for these two events.
                break;
            }
            VRefPtr<V8ZPointer> pointer;
            if (const VGridData* data = column->GetDataSource())
                data->GetSourcePointer(pointer, 0);
            if (pointer)
                return pointer.Retain();
        }
    }
    // The header or footer whose event runs.
    if (V8ZPointer* context = GetScriptMgr().RetainSelfPointer())
        return context;
    // The list box's own variable (its selection array or the one it shows).
    if (VDataSource* source = _GetGridDataSource())
        if (V8ZPointer* own = source->RetainSourcePointer())
            return own;
    return VFormFrame::RetainSelfPointer(inScript, inEvent);
}

VScriptRef* VFormListBox::GetColumnScript(const VString& inColumn) const
{
    for (const auto& [name, script] : fColumnScripts)
        if (name.EqualToString(inColumn, true))
            return script;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Cells and editing

VGridCellValue* VFormListBox::_GetCellValue(int32_t inColumn, int32_t inRow) const
{
    // Row 0 passes, since arrays have an element 0; only negative rows are refused. A missing
    // column or a column without data gives null.
    const VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr || column->GetDataSource() == nullptr || inRow < 0)
        return nullptr;
    return column->GetDataSource()->GetRowValue(inRow, 0);
}

// Stores an edited value and leaves the old one in element 0, where the column's method can read
// it. After a change from "a" to "b" in row 4, element 4 holds "b", element 0 holds "a" and the
// current element is 4. Element 0 is written only when the new value was accepted.
bool VFormListBox::_SetCellValue(int32_t inColumn, int32_t inRow, const VGridCellValue& inNewValue,
                                 const VGridCellValue& inOldValue)
{
    VGridDataArray* array = GetColumnArray(inColumn);
    if (array == nullptr || inRow < 1 || inRow > array->GetArraySize(false))
        return false;
    if (array->SetRowValue(inRow, inNewValue, 0, nullptr) != 0)
        return false;
    (void)array->SetRowValue(0, inOldValue, 0, nullptr);
    array->SetCurrentPos(inRow, false);
    return true;
}

bool VFormListBox::_LoadCellData(int32_t inColumn, int32_t inRow, bool inReport)
{
    (void)inColumn;
    (void)inRow;
    (void)inReport;
    // The values already lie in the arrays, so there is nothing to fetch and the row can be edited
    // at once. EditCell refuses the cell when this answers false.
    return true;
}

void VFormListBox::_UnloadRowData(int32_t inRow, bool inSave)
{
    (void)inRow;
    (void)inSave;
}

bool VFormListBox::_IsCellControlEnabled(int32_t inColumn, int32_t inRow) const
{
    const VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr || inRow < 1 || inRow > fDataRowCount || column->GetDataSource() == nullptr)
        return false;
    // Decides whether a control in a cell reacts. It asks the column as a whole and refuses
    // read-only data, whereas _IsCellEnterable below asks the column about the given row.
    return column->IsEnterable() && !column->IsHidden() && !column->GetDataSource()->IsReadOnly() &&
           fModel->IsRowVisible(inRow) && _IsRowEnabled(inRow);
}

bool VFormListBox::_IsCellEnterable(int32_t inColumn, int32_t inRow) const
{
    const VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr || inRow < 1 || inRow > fDataRowCount)
        return false;
    return column->IsEditable(inRow) && !column->IsHidden() && fModel->IsRowVisible(inRow) && _IsRowEnabled(inRow);
}

// The two numbers are written in either case; a false result means that at least one of them is 0
// and no cell is focused.
bool VFormListBox::GetFocusedCell(int32_t& outColumn, int32_t& outRow) const
{
    outColumn = fFocusedColumn;
    outRow = fFocusedRow;
    return fFocusedColumn != 0 && fFocusedRow != 0;
}

// Moves the edit to a cell: the old edit is stored and closed, the new cell is shown, its row is
// selected, and the editor opens. Returns false if the old cell keeps the focus or the new one
// can't be entered.
bool VFormListBox::EditCell(int32_t inColumn, int32_t inRow)
{
    if (!fView || inRow < 1 || inRow > fDataRowCount || !fModel->IsRowVisible(inRow))
        return false;
    VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr)
        return false;
    // The cell already edited keeps its editor and its typed text.
    if (IsCurEdited() && fFocusedColumn == inColumn && fFocusedRow == inRow && fCellEditor)
        return true;
    // The old cell is validated and not forced, so a text that is no value keeps the focus there
    // and the new cell is not touched.
    if (IsCurEdited() && !RemoveFocusFromCol(fFocusedColumn, true, false, false, true))
        return false;
    // The cell comes into view and its row becomes the arrays' current
    // element.
    (void)ShowRow(inRow);
    (void)ShowColumn(inColumn, false);
    _SetCurrentPos(inRow, true);
    if (!_IsCellEnterable(inColumn, inRow) || !_LoadCellData(inColumn, inRow, true)) {
        (void)SelectRow(inRow, kListSelect_Replace);
        fLastEventColumn = 0;
        fLastEventRow = inRow;
        return false;
    }
    (void)SelectRow(inRow, kListSelect_Replace);
    // The column's flag and the two focus numbers go together: RemoveFocusFromCol and
    // _EndFocusInCell do nothing unless all of them are set. The editor opens after that, and the
    // focus event is sent last, so the column's method finds the edit already in place.
    column->SetFocused(true);
    fFocusedColumn = inColumn;
    fFocusedRow = inRow;
    fEditing = true;
    fLastEventColumn = inColumn;
    fLastEventRow = inRow;
    _OpenCellEditor(inColumn, inRow);
    _SendColumnEvent(15, column);   // onGettingFocus
    RequestInval(false);
    return true;
}

bool VFormListBox::EditListItem(int32_t inRow, const VFormObjectRef* inReference)
{
    const VGridFoundItem found = _FindFirstItem(inReference, true, true, false, false);
    if (!fView || found.kind != kGridItem_Column)
        return false;
    // A negative row asks for the current element. If that is missing too, the first shown row is
    // taken: with -1 given and a current element of 0, the edit starts at the first row not
    // hidden. A row past the end is refused by EditCell.
    int32_t row = inRow < 0 ? _GetCurrentPos() : inRow;
    if (row < 1)
        row = _GetFirstShownRow(1);
    return EditCell(found.column, row);
}

// Leaves a cell in the regular way, with its events. Returns false only when validation fails and
// nothing forces the end; a column that is not being edited counts as left already. With inForce,
// a text that is no value is dropped.
bool VFormListBox::RemoveFocusFromCol(int32_t inColumn, bool inValidate, bool inKeepRowData, bool inForce,
                                      bool inRedraw)
{
    VGridColumn* column = GetColumn(inColumn);
    if (!fView || column == nullptr || !column->IsFocused() || fFocusedColumn == 0 || fFocusedRow == 0)
        return true;
    if (inValidate) {
        // A text that is no value keeps the cell edited.
        if (!_StoreCellEditorValue() && !inForce)
            return false;
        if (fStoredChange)
            _SendColumnEvent(20, column);   // onDataChange, for a stored change
        fStoredChange = false;
    }
    // Both events run while the cell is still focused, onDataChange before onLosingFocus, so the
    // column's method can still ask which cell it concerns. The edit is closed only afterwards.
    _SendColumnEvent(14, column);   // onLosingFocus
    (void)_EndFocusInCell(inColumn, false, inKeepRowData, inRedraw);
    return true;
}

// Closes the edit without sending onLosingFocus; callers that need that event send it themselves.
// The result is that of the validation, and false when none was asked for.
bool VFormListBox::_EndFocusInCell(int32_t inColumn, bool inValidate, bool inKeepRowData, bool inRedraw)
{
    VGridColumn* column = GetColumn(inColumn);
    if (!fView || column == nullptr || !column->IsFocused() || fFocusedColumn == 0 || fFocusedRow == 0)
        return false;
    bool result = false;
    if (fEditing) {
        // Validation must come first, because DoValidateInput reads the focused cell and its
        // editor, both of which are cleared further down.
        result = inValidate ? DoValidateInput() : false;
        fEditing = false;
    }
    // The row stays ready when the edit moves to another of its cells.
    if (!inKeepRowData)
        _UnloadRowData(fFocusedRow, false);
    column->SetFocused(false);
    fFocusedColumn = 0;
    fFocusedRow = 0;
    fCellEditor.reset();
    Trace("end-edit");
    if (inRedraw)
        RequestInval(false);
    return result;
}

// Stores the typed text and reports onDataChange only when a value was stored and it differs from
// the old one. The change flag is cleared afterwards, so one change is reported once.
bool VFormListBox::DoValidateInput()
{
    if (!IsCurEdited())
        return true;
    VGridColumn* column = GetColumn(fFocusedColumn);
    if (_StoreCellEditorValue() && fStoredChange && column != nullptr)
        (void)_SendColumnEvent(20, column);   // onDataChange
    fStoredChange = false;
    return true;
}

bool VFormListBox::DoLoseFocus(bool inValidate)
{
    TouchDataCache();
    fGridStatus &= ~kGridStatus_EditArmed;
    if (fView && fFocusedColumn != 0 && fFocusedRow != 0) {
        // The row is copied because _EndFocusInCell sets fFocusedRow to 0, and it is needed for
        // the selection that follows.
        const int32_t row = fFocusedRow;
        // The frame's handling below reports onLosingFocus once.
        (void)_EndFocusInCell(fFocusedColumn, false, false, true);
        (void)SelectRow(row, kListSelect_Replace, false, true);
    }
    return VFormFrame::DoLoseFocus(inValidate);
}

bool VFormListBox::DoTakeFocus()
{
    TouchDataCache();
    const int32_t pending = fFocusColumnPending;
    // The pending column left by PrepareFocusByReference is used up before its event runs, so a
    // method that moves the focus again doesn't meet the old request.
    fFocusColumnPending = 0;
    if (VGridColumn* column = pending != 0 ? GetColumn(pending) : nullptr)
        (void)_SendColumnEvent(15, column);   // onGettingFocus
    const bool taken = VFormFrame::DoTakeFocus();
    RequestInval(false);
    return taken;
}

bool VFormListBox::DoIsFocusable(int32_t inMode) const
{
    (void)inMode;
    return fView && fView->IsFocusable();
}

bool VFormListBox::PrepareFocusByReference(const VFormObjectRef& inReference)
{
    // An earlier request is dropped first, so a refused reference leaves no column waiting. Only
    // the list box itself or one of its columns can take the focus; a header or footer is refused.
    fFocusColumnPending = 0;
    const VGridFoundItem found = _FindFirstItem(&inReference, true, true, true, true);
    if (!found.found || (found.kind != kGridItem_ListBox && found.kind != kGridItem_Column))
        return false;
    if (found.kind == kGridItem_Column)
        fFocusColumnPending = found.column;
    return true;
}

// Keeps the header flags and the focused cell in step with new columns. Inserting 2 columns at 2
// while column 3 is edited puts two flags at index 1 and moves the edit to column 5. A position
// below 1 counts as 1, and one past the end appends.
int32_t VFormListBox::DoInsertColumns(int32_t inAt, int32_t inCount)
{
    if (inCount <= 0)
        return kGridCtl_Done;
    fHeaderSelection.insert(fHeaderSelection.begin() +
                                std::min<size_t>(size_t(std::max(inAt, 1) - 1), fHeaderSelection.size()),
                            size_t(inCount), false);
    if (fFocusedColumn != 0 && inAt <= fFocusedColumn)
        _MoveFocusedColumn(fFocusedColumn + inCount);
    return kGridCtl_Done;
}

int32_t VFormListBox::DoRemoveColumns(int32_t inAt, int32_t inCount)
{
    if (inCount <= 0 || inAt < 1)
        return kGridCtl_Done;
    // The end of the range is capped at the size of the vector, so a count that reaches past the
    // last column removes only what is there.
    if (size_t(inAt - 1) < fHeaderSelection.size())
        fHeaderSelection.erase(fHeaderSelection.begin() + (inAt - 1),
                               fHeaderSelection.begin() +
                                   std::min<size_t>(size_t(inAt - 1 + inCount), fHeaderSelection.size()));
    // A removal that takes the edited column leaves it alone (its edit
    // was ended before).
    if (fFocusedColumn != 0 && inAt + inCount <= fFocusedColumn)
        _MoveFocusedColumn(fFocusedColumn - inCount);
    return kGridCtl_Done;
}

// Follows the edited column through a move. With column 4 edited, moving 2 to 5 closes the gap on
// its left and makes it 3; with column 3 edited, moving 5 to 2 pushes it to 4. Moves that stay on
// one side of it change nothing.
int32_t VFormListBox::DoMoveColumns(int32_t inFrom, int32_t inTo)
{
    if (fFocusedColumn == 0 || inFrom == inTo)
        return kGridCtl_Done;
    if (inFrom == fFocusedColumn)
        _MoveFocusedColumn(inTo);
    else if (inFrom < fFocusedColumn && inTo >= fFocusedColumn)
        _MoveFocusedColumn(fFocusedColumn - 1);
    else if (inFrom > fFocusedColumn && inTo <= fFocusedColumn)
        _MoveFocusedColumn(fFocusedColumn + 1);
    return kGridCtl_Done;
}

void VFormListBox::_MoveFocusedColumn(int32_t inColumn)
{
    // The last event cell, when it is the edited one, goes with it.
    if (fLastEventRow == fFocusedRow && fLastEventColumn == fFocusedColumn)
        fLastEventColumn = inColumn;
    fFocusedColumn = inColumn;
    // The open editor is attached again under the new number and not rebuilt, since the cell being
    // edited is still the same one.
    if (fCellEditor) {
        (void)fCellEditor->DetachCell();
        (void)fCellEditor->AttachCell(fFocusedColumn, fFocusedRow);
    }
}

void VFormListBox::DoActivate(bool inActive, bool inTextToo)
{
    (void)inTextToo;   // the cell editor follows the list box's focus
    if (!fView)
        return;
    TouchDataCache();
    if (!inActive && fCellEditor != nullptr && IsCurEdited() && fStopEditOnLoseActivate) {
        // Fetched now because ending the edit sets fFocusedColumn to 0, and the event below still
        // needs the column.
        VGridColumn* column = GetColumn(fFocusedColumn);
        // A text that is no value is dropped with the edit.
        const bool stored = fValidateOnLoseActivate && _StoreCellEditorValue();
        // The change is kept in a local, since ending the edit may run DoValidateInput, which
        // clears fStoredChange itself. The event goes out after the edit has closed.
        const bool changed = stored && fStoredChange;
        fStoredChange = false;
        if (_EndFocusInCell(fFocusedColumn, stored, false, true) && changed)
            (void)_SendColumnEvent(20, column);   // onDataChange
    }
    RequestInval(false);
}

bool VFormListBox::_IsRowEnabled(int32_t inRow) const
{
    return fView && inRow >= 1 && inRow <= fDataRowCount && fModel->IsRowVisible(inRow) && fView->IsRowEnabled(inRow);
}

// Looks for an enabled row from the start row on; despite its name, no column is asked. With 5
// rows, a start at 4 and rows 4 and 5 disabled, wrapping tries 4, 5, 1 and so on. A start outside
// the rows fails at once and comes back unchanged in outRow.
bool VFormListBox::GetFirstEditableRow(int32_t inStart, int32_t& outRow, bool inBackwards, bool inWrap) const
{
    outRow = inStart;
    const int32_t rows = fDataRowCount;
    if (!fView || inStart < 1 || inStart > rows)
        return false;
    int32_t row = inStart;
    while (true) {
        if (_IsRowEnabled(row)) {
            outRow = row;
            return true;
        }
        row += inBackwards ? -1 : 1;
        if (inWrap && row < 1)
            row = rows;
        else if (inWrap && row > rows)
            row = 1;
        if (row < 1 || row > rows) {
            // Without wrapping, outRow tells on which side the search ran out: 0 when going up,
            // one more than the row count when going down.
            outRow = row;
            return false;
        }
        if (row == inStart) {
            // Round once: nothing qualifies.
            outRow = -1;
            return false;
        }
    }
}

void VFormListBox::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const
{
    // Enter always; Tab and Return only while no cell is focused.
    outKeys = {43};
    if (fFocusedColumn == 0 || fFocusedRow == 0) {
        outKeys.push_back(9);
        outKeys.push_back(13);
    }
}

// Sets the current element of the selection array and of every array column, so that code sees the
// same row in all of them. Row 0 is accepted and stands for no current row; negative rows are
// ignored.
void VFormListBox::_SetCurrentPos(int32_t inRow, bool inSynchronize)
{
    if (inRow < 0)
        return;
    if (fSelection)
        fSelection->SetCurrentPos(inRow, inSynchronize);
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        if (VGridDataArray* array = GetColumnArray(c))
            array->SetCurrentPos(inRow, inSynchronize);
    }
}

int32_t VFormListBox::_GetCurrentPos() const
{
    // Without a selection variable the answer is -1, which EditListItem treats like any row below
    // 1.
    return fSelection && fSelection->GetDataSource(0) != nullptr ? fSelection->GetCurrentPos() : -1;
}

// Null when the object from GetZ does not implement the action handler interface.
I8ZActionHandler* VFormListBox::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }
