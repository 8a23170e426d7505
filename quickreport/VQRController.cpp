// Quick report controllers, their selection and the factory that numbers
// them.
#include "quickreport/detail/VQRController.h"

#include <algorithm>
#include <atomic>

#include "quickreport/detail/VQRCrossTable.h"
#include "quickreport/detail/VQROutputGenerator.h"
#include "quickreport/detail/VQRSerializer.h"
#include "quickreport/detail/VQRSylk.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VQRFactorySlot.h"
#include "values/datasources/VDataSources.h"

namespace {

// One counter for the application. Atomic rather than a plain static, so
// that preemptive processes creating reports never draw the same number.
std::atomic<int32_t> sQRLastControllerId{0};

}   // namespace

// ------------------------------------------------------------------ selection

int32_t VQRControllerSelection::CountColumns() const
{
    // Without a document both counts are 0, so a rectangle that starts at column or row 1 or later
    // is refused.
    if (fDocument == nullptr)
        return 0;
    if (fDocument->GetReportKind() == kQRListReport)
        return fDocument->CountColumns();
    return fDocument->GetReportKind() == kQRCrossTable ? 3 : 0;
}

// A list report has two rows beyond its break count, so 3 breaks give rows 1 to 5. A cross-table
// is a fixed grid of 3 by 3, however many keys its data yields.
int32_t VQRControllerSelection::CountRows() const
{
    if (fDocument == nullptr)
        return 0;
    if (fDocument->GetReportKind() == kQRListReport)
        return fDocument->GetBreakCount() + 2;
    return fDocument->GetReportKind() == kQRCrossTable ? 3 : 0;
}

void VQRControllerSelection::SetSelected(bool inSelected)
{
    fSelected = inSelected;
    _Relay();
}

// Columns and rows count from 1. A first value of 0 stands for the whole axis, and the last value
// is then not looked at. In a cross-table columns 2 to 3 pass, while 2 to 4 fail because
// CountColumns gives 3.
bool VQRControllerSelection::IsSelectionRectValid() const
{
    const bool columns =
        fFirstColumn == 0 || (fFirstColumn >= 1 && fFirstColumn <= fLastColumn && fLastColumn <= CountColumns());
    const bool rows = fFirstRow == 0 || (fFirstRow >= 1 && fFirstRow <= fLastRow && fLastRow <= CountRows());
    return columns && rows;
}

// Stores the bounds even when they are refused; fSelected tells whether they count. A whole axis
// keeps 0 as its first value and gets the current count as its last: with 5 columns, 0 and 0 are
// stored as 0 and 5.
void VQRControllerSelection::SetSelectedRect(int32_t inFirstColumn, int32_t inLastColumn, int32_t inFirstRow,
                                             int32_t inLastRow)
{
    fFirstColumn = inFirstColumn;
    fLastColumn = inLastColumn;
    fFirstRow = inFirstRow;
    fLastRow = inLastRow;
    if (IsSelectionRectValid()) {
        if (fFirstColumn == 0)
            fLastColumn = CountColumns();
        if (fFirstRow == 0)
            fLastRow = CountRows();
        fSelected = true;
    } else {
        fSelected = false;
    }
    _Relay();
}

void VQRControllerSelection::GetSelectedRect(int32_t* outFirstColumn, int32_t* outLastColumn, int32_t* outFirstRow,
                                             int32_t* outLastRow) const
{
    *outFirstColumn = fFirstColumn;
    *outLastColumn = fLastColumn;
    *outFirstRow = fFirstRow;
    *outLastRow = fLastRow;
}

// The first relay goes out with the old selected state, so a second one follows if the change made
// the rectangle invalid.
void VQRControllerSelection::DocumentUpdated()
{
    _Relay();
    if (fSelected && !IsSelectionRectValid()) {
        fSelected = false;
        _Relay();
    }
}

// The document counts columns from 0 and the selection from 1: an insertion at 2 selects column 3
// with all its rows. The listener hears of the new column before the selection moves to it.
void VQRControllerSelection::ColumnInserted(int32_t inColumn)
{
    if (fListener != nullptr)
        fListener->ColumnInserted(inColumn);
    SetSelectedRect(inColumn + 1, inColumn + 1, 0, 0);
}

// The bounds keep their old numbers; clearing fSelected is what retires them.
void VQRControllerSelection::ColumnDeleted(int32_t inColumn)
{
    if (fListener != nullptr)
        fListener->ColumnDeleted(inColumn);
    fSelected = false;
    _Relay();
}

// The selection follows the column to its new place: a swap of 0 and 3 selects column 4.
void VQRControllerSelection::ColumnSwaped(int32_t inFrom, int32_t inTo)
{
    if (fListener != nullptr)
        fListener->ColumnSwaped(inFrom, inTo);
    SetSelectedRect(inTo + 1, inTo + 1, 0, 0);
}

void VQRControllerSelection::ColumnMoved(int32_t inFrom, int32_t inTo)
{
    if (fListener != nullptr)
        fListener->ColumnMoved(inFrom, inTo);
    SetSelectedRect(inTo + 1, inTo + 1, 0, 0);
}

void VQRControllerSelection::SortsChanged()
{
    if (fListener != nullptr)
        fListener->SortsChanged();
    fSelected = false;
    _Relay();
}

// ------------------------------------------------------------------ controller

VQRController::VQRController(int32_t inID, VQRControllerFactory* inFactory)
    : fDocument(std::make_unique<VQRDocument>()), fID(inID),
      fSelection(std::make_unique<VQRControllerSelection>(fDocument.get())), fFactory(inFactory)
{}

VQRController::~VQRController()
{
    // The document goes before the selection it notifies.
    fDocument->SetListener(nullptr);
}

bool VQRController::LoadFromStream(ovak::VStream* ioStream)
{
    const bool ok = VQRSerializer::LoadFromStream(ioStream, fDocument.get(), fAreaOptions[kQRAreaSlotFormulasUnicode]);
    if (ok)
        fDocument->SetModified(false);
    return ok;
}

// The modified mark is cleared only after success, so a failed save doesn't make a changed
// document look saved.
bool VQRController::SaveToStream(ovak::VStream* ioStream)
{
    const bool ok = VQRSerializer::SaveToStream(ioStream, fDocument.get());
    if (ok)
        fDocument->SetModified(false);
    return ok;
}

// Puts the selection between document and listener: the document notifies the selection, which
// passes the news on and adjusts its rectangle. The destructor cuts the first link.
void VQRController::RegisterDocumentListener(IQRDocumentListener* inListener)
{
    fDocument->SetListener(fSelection.get());
    fSelection->RegisterListener(inListener);
}

// Builds new settings on each call, so a template given to earlier settings is not carried over.
// An unknown kind returns false and leaves the present settings in place.
bool VQRController::SetOutput(int32_t inKind, const ovak::VString& inName)
{
    switch (inKind) {
        case kQROutputKindPrinter: {
            auto* settings = new VQROutput_Printer::Settings();
            settings->noPrintDialog = inName == ovak::VString("*");
            fDocument->SetOutputSettings(settings);
            return true;
        }
        case kQROutputKindTextFile: {
            // The delimiters are read from the document at this moment, each cut to one byte.
            auto* settings = new VQROutput_TextFile::Settings(uint8_t(fDocument->GetFieldDelimiter()),
                                                              uint8_t(fDocument->GetRecordDelimiter()));
            settings->SetFileName(inName);
            fDocument->SetOutputSettings(settings);
            return true;
        }
        case kQROutputKindHtmlFile: {
            auto* settings = new VQROutput_HtmlFile::Settings();
            settings->SetFileName(inName);
            fDocument->SetOutputSettings(settings);
            return true;
        }
        case kQROutputKindSpreadsheet: {
            // Only with the plug-in. A name would be the target text of the
            // runs, which a caller of the plug-in interface keeps alive; the
            // language's name text ends with its command, so it is not
            // kept: each run opens a plug-in window.
            if (!IsGridoraPresent())
                return false;
            fDocument->SetOutputSettings(new VQROutput_Gridora::Settings());
            return true;
        }
        default:
            return false;
    }
}

// Needs HTML settings from an earlier SetOutput. With other settings, or none, the cast gives null
// and the template is dropped without an error.
void VQRController::SetHtmlTemplate(const ovak::VString& inTemplate)
{
    if (auto* html = dynamic_cast<VQROutput_HtmlFile::Settings*>(fDocument->GetOutputSettings()))
        html->SetHTMLTemplate(inTemplate);
}

bool VQRController::InsertColumn(int32_t inPosition, const ovak::VString& inSource)
{
    return fDocument->GetReportKind() == kQRListReport && fDocument->InsertColumn(inPosition, inSource);
}

// The generator lives for one run, and the data it gathers goes with it. Kinds other than the
// cross-table take the list report path.
bool VQRController::Run(VDBLanguageContext* inContext)
{
    if (fDocument->GetReportKind() == kQRCrossTable) {
        VQROutputGenerator_CrossTable generator(*fDocument);
        return generator.Run(inContext);
    }
    VQROutputGenerator_ListReport generator(*fDocument);
    return generator.Run(inContext);
}

bool VQRController::RunPrintPreview(VDBLanguageContext* inContext)
{
    if (fDocument->GetReportKind() == kQRCrossTable) {
        VQROutputGenerator_CrossTable generator(*fDocument);
        return generator.RunPrintPreview(inContext);
    }
    VQROutputGenerator_ListReport generator(*fDocument);
    return generator.RunPrintPreview(inContext);
}

// Makes an output object just for the dialog and frees it on return. False also covers missing
// settings and an output without page setup, so a caller can't tell these cases apart.
bool VQRController::DoPageSetup()
{
    VQROutput::Settings* settings = fDocument->GetOutputSettings();
    if (settings == nullptr || !settings->CanDoPageSetup())
        return false;
    std::unique_ptr<VQROutput> output(settings->RetainNewOutputObject(fDocument.get()));
    return output != nullptr && output->DoPageSetup(nullptr);
}

// The value is stored before the view update, which can then read it. Writing the same value
// again, or changing the last-drop slot, causes no update.
void VQRController::SetAreaProperty(int32_t inSlot, int32_t inValue)
{
    if (inSlot < 0 || inSlot >= kQRAreaOptionCount)
        return;
    const bool changed = fAreaOptions[inSlot] != inValue;
    fAreaOptions[inSlot] = inValue;
    if (changed && inSlot != kQRAreaSlotLastDrop)
        ForceViewUpdate();
}

int32_t VQRController::GetAreaProperty(int32_t inSlot) const
{
    return inSlot >= 0 && inSlot < kQRAreaOptionCount ? fAreaOptions[inSlot] : 0;
}

// ------------------------------------------------------------------ factory

VQRControllerFactory::~VQRControllerFactory() = default;

// Creates the factory on first use and leaves it with the context, so report numbers are looked up
// per context. The returned pointer is borrowed.
VQRControllerFactory* VQRControllerFactory::Get(VDBLanguageContext* inContext)
{
    if (inContext == nullptr)
        return nullptr;
    if (auto* factory = static_cast<VQRControllerFactory*>(lc_GetQRControllerFactory(inContext)))
        return factory;
    auto* factory = new VQRControllerFactory();
    lc_SetQRControllerFactory(inContext, factory);
    // Must follow the hand-over to the context; releasing earlier would drop the sole reference.
    factory->Release();   // the context keeps the one reference
    return factory;
}

// The mask keeps 27 bits and the OR sets the leading digit, so numbers run from 0x70000000 to
// 0x77FFFFFF and stay positive: 0 is followed by 0x70000001, and 0x77FFFFFF wraps to 0x70000000.
// The sum is unsigned because signed overflow is undefined.
int32_t VQRControllerFactory::GenerateNewId()
{
    int32_t expected = sQRLastControllerId.load();
    for (;;) {
        int32_t next = expected;
        // After a wrap a number may still belong to a living report of this factory; such numbers
        // are skipped.
        do {
            next = int32_t(((uint32_t(next) + 1) & 0x7FFFFFFu) | 0x70000000u);
        } while (fControllers.count(next) != 0);
        // If another thread has moved the counter, the exchange fails and loads the current value
        // into expected, and the search starts again from there.
        if (sQRLastControllerId.compare_exchange_weak(expected, next))
            return next;
    }
}

int32_t VQRControllerFactory::CreateController()
{
    const int32_t id = GenerateNewId();
    fControllers[id] = std::make_unique<VQRController>(id, this);
    return id;
}

// The factory keeps ownership: the pointer is good until ReleaseController. An unknown number
// gives null.
VQRController* VQRControllerFactory::GetControllerById(int32_t inID) const
{
    auto found = fControllers.find(inID);
    return found != fControllers.end() ? found->second.get() : nullptr;
}

void VQRControllerFactory::ReleaseController(int32_t inID) { fControllers.erase(inID); }

void VQRControllerFactory::ReleaseController(VQRController* inController)
{
    if (inController != nullptr)
        ReleaseController(inController->GetID());
}

// The last number drawn in the whole application, which may belong to another factory; 0 before
// the first.
int32_t VQRControllerFactory::GetLastId() { return sQRLastControllerId.load(); }

void VQRControllerFactory::SetLastIdForTest(int32_t inID) { sQRLastControllerId.store(inID); }

// The list holds plain pointers that FindEditor reads through, so an editor must be removed before
// it dies. Null and editors already listed are ignored.
void VQRControllerFactory::AddEditor(const Editor* inEditor)
{
    if (inEditor != nullptr && std::find(fEditors.begin(), fEditors.end(), inEditor) == fEditors.end())
        fEditors.push_back(inEditor);
}

void VQRControllerFactory::RemoveEditor(const Editor* inEditor)
{
    fEditors.erase(std::remove(fEditors.begin(), fEditors.end(), inEditor), fEditors.end());
}

// The number is read afresh from each editor's context, so a change of the variable counts at
// once. With several matches the editor added first wins.
const VQRControllerFactory::Editor* VQRControllerFactory::FindEditor(const VQRController* inController) const
{
    if (inController == nullptr)
        return nullptr;
    for (const Editor* editor : fEditors) {
        // The editor's report is the one whose number its area variable holds.
        ovak::VRefPtr<VDataSource> area =
            ovak::AdoptRef<VDataSource>(new VDataSource_variable(editor->fContext, 1, ovak::VString("QR_area"), 0));
        int32_t number = 0;
        // GetLong answers 0 on success; an area that can't be read is passed over.
        if (area->GetLong(number) == 0 && number == inController->GetID())
            return editor;
    }
    return nullptr;
}
