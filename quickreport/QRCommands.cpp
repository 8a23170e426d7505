// The quick report commands and their table of handlers.
#include "quickreport/QRCommands.h"

#include <span>
#include <vector>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/run/VFormulaObject.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "quickreport/detail/VQRController.h"
#include "quickreport/detail/VQRDataRef.h"
#include "forms/printing/VFormPrinting.h"
#include "quickreport/VQRReportEntry.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/datasources/VDataSource.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VDatabaseAccess.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

// Carries out the quick report commands of the language. A typical handler finds the report's
// controller from the area number in parameter 1, checks its other parameters, then reads or
// changes the controller's document. On the way it turns the language's numbering (columns from 1,
// negative rows, red-first colours) into the document's own. Faults are raised through one helper,
// whose error number tells which parameter was wrong. The install function at the end ties the
// handlers to their command numbers.
constexpr int32_t kQRErrBadArea = 9850;

// The error of the running command; its text names the command and the
// parameter at fault (0: the area reference).
void QRCmd_Error(runtime8zLink* inLink, int32_t inNumber, int inParameter)
{
    // Stays empty when there is no current language; the error is still raised, with a text that
    // starts at the colon.
    VString name;
    if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
        language->GetCommandName(inLink->fCommandNumber, name);
    VString detail(name);
    if (inParameter > 0) {
        detail += ": parameter ";
        detail.AppendLong(inParameter);
        detail += " is not valid";
    } else {
        detail += ": no report area has that reference";
    }
    (void)ThrowErrorAndRelease(inLink->fBlock, new VError8Z_generic(inNumber, name, detail));
}

void BadAreaError(runtime8zLink* inLink) { QRCmd_Error(inLink, kQRErrBadArea, 0); }

// The position is added to the area error's number, so a wrong parameter 2 raises 9852 and a wrong
// parameter 8 raises 9858.
void BadParameterError(runtime8zLink* inLink, int inParameter)
{
    QRCmd_Error(inLink, kQRErrBadArea + inParameter, inParameter);
}

VQRControllerFactory* QRCmd_Factory(runtime8zLink* inLink)
{
    return VQRControllerFactory::Get(runtime8zLink::LanguageContextOf(inLink));
}

// The controller of parameter 1, or null after raising 9850.
VQRController* RetrieveAndCheckController(runtime8zLink* inLink)
{
    VQRControllerFactory* factory = QRCmd_Factory(inLink);
    // A missing factory and an unknown number both end as null and raise the same error. Handlers
    // only need to test for null and return, since the error has then been raised.
    VQRController* controller = factory != nullptr ? factory->GetControllerById(GetLongParam(inLink, 1)) : nullptr;
    if (controller == nullptr)
        BadAreaError(inLink);
    return controller;
}

// Colours travel as 0x00RRGGBB and are kept as 0x00BBGGRR.
int32_t QRCmd_SwapColor(int32_t inColor)
{
    // Unsigned, so that the shifts are well defined for negative values too. Green and the top
    // byte stay where they are while the outer two bytes change places: 0x00112233 becomes
    // 0x00332211. Swapping twice gives the first value back, so setters and getters share this
    // method.
    const uint32_t c = uint32_t(inColor);
    return int32_t((c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu));
}

// Language justification 0 default, 1 left, 2 centre, 3 right.
constexpr int16_t kQRJustifications[4] = {0, 10, 11, 9};

// Reads the table backwards: the index at which the stored value stands is the language's number,
// so 11 gives 2. A stored value that is not in the table reads as 0, the default.
int32_t QRCmd_JustificationToLanguage(int16_t inStored)
{
    for (int32_t i = 0; i < 4; ++i)
        if (kQRJustifications[i] == inStored)
            return i;
    return 0;
}

// Border edge bits of the language, by edge position.
struct QRCmdEdgeBit {
    int32_t bit;
    VQRBorder::EdgePosition edge;
};
// Each edge has a bit of its own, so a sum names several: 5 is left and right. All six together
// make 63, the upper limit that QR_SetBorders accepts.
constexpr QRCmdEdgeBit kQREdgeBits[] = {
    {1, VQRBorder::kLeft},           {2, VQRBorder::kTop},
    {4, VQRBorder::kRight},          {8, VQRBorder::kBottom},
    {16, VQRBorder::kInnerVertical}, {32, VQRBorder::kInnerHorizontal},
};

// Columns count from 1 in the language and from 0 in the document, so callers subtract 1 once this
// test has passed. With no columns, no number is valid.
bool QRCmd_ColumnValid(const VQRDocument& inDoc, int32_t inColumn)
{
    return inColumn >= 1 && inColumn <= inDoc.CountColumns();
}

// Rows of the language: list reports -1, -2, -3 and 1..n (n sort entries);
// cross tables 1..3; page rows -4 and -5 where allowed.
bool QRCmd_RowValid(const VQRDocument& inDoc, int32_t inRow, bool inPageRows)
{
    // The page rows belong to the whole report, so they are accepted before its kind is looked at.
    if (inPageRows && (inRow == -4 || inRow == -5))
        return true;
    if (inDoc.GetReportKind() != kQRListReport)
        return inRow >= 1 && inRow <= 3;
    // The break count includes the grand total, which the language calls -3. With two sorts the
    // count is 3, so the positive rows are 1 and 2.
    return inRow != 0 && inRow >= -3 && inRow <= inDoc.GetBreakCount() - 1;
}

// The document row of the border operations for a language row: the same
// numbers (the grand total -3).
int32_t QRCmd_BorderRow(const VQRDocument& /*inDoc*/, int32_t inRow) { return inRow; }

// A parameter that cannot be read as text gives an empty text and raises nothing here, so callers
// cannot tell it from a text that was passed empty.
VString QRCmd_ObjectText(runtime8zLink* inLink, int inNumber)
{
    VString text;
    if (!GetStringParam(inLink, inNumber, text))
        text.Clear();
    return text;
}

// A parameter that takes "a text or a pointer": the text, or the text form
// of what the pointer points to ("[table]field", a variable's name).
VString QRCmd_TextOrPointer(runtime8zLink* inLink, int inNumber)
{
    if (GetParamKind(inLink, inNumber) != CV_Pointer)
        return QRCmd_ObjectText(inLink, inNumber);
    // A null pointer leaves the text empty. QR_InsertColumn refuses that, while QR_SetInfoColumn
    // takes it as "keep the present source".
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, inNumber, pointer);
    VString text;
    if (pointer)
        pointer->ToString(runtime8zLink::LanguageContextOf(inLink), text, false);
    return text;
}

// ------------------------------------------------------------------ areas and kind

// Ties a report to the variable that holds its number: every change of the
// document touches the variable's stamp, so the forms showing it redraw.
class VQRDocumentListener_VarPinger : public IQRDocumentListener {
public:
    // Takes a reference of its own on the variable, because the one held by QR_NewArea ends with
    // the command while the listener lives on.
    explicit VQRDocumentListener_VarPinger(VDataSource* inSource) : fSource(RetainRefCountable(inSource)) {}
    ~VQRDocumentListener_VarPinger() override
    {
        if (fSource != nullptr)
            fSource->Release();
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release it twice.
    VQRDocumentListener_VarPinger(const VQRDocumentListener_VarPinger&) = delete;
    VQRDocumentListener_VarPinger& operator=(const VQRDocumentListener_VarPinger&) = delete;

    void DocumentUpdated() override
    {
        if (fSource != nullptr)
            fSource->TouchStamp();
    }
    // The detailed notices are ignored; the variable is touched from DocumentUpdated alone.
    void ColumnInserted(int32_t) override {}
    void ColumnDeleted(int32_t) override {}
    void ColumnSwaped(int32_t, int32_t) override {}
    void ColumnMoved(int32_t, int32_t) override {}
    void SortsChanged() override {}

private:
    VDataSource* fSource;
};

void QR_NewArea(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> variable = AdoptRef(CreateDataSourceFromPointerParam(inLink, 1));
    VQRControllerFactory* factory = QRCmd_Factory(inLink);
    if (!variable || factory == nullptr)
        return BadAreaError(inLink);
    const int32_t id = factory->CreateController();
    // The controller has to exist first, since its number is what the variable receives. If the
    // variable refuses the number, the controller is released again; otherwise it would remain
    // with nobody knowing its number.
    if (variable->SetLong(id) != kDS_OK) {
        factory->ReleaseController(id);
        return BadAreaError(inLink);
    }
    // Registered only after the variable has taken the number, so the failure path above has no
    // listener to undo.
    factory->GetControllerById(id)->RegisterDocumentListener(new VQRDocumentListener_VarPinger(variable.Get()));
}

void QR_NewOffscreen(runtime8zLink* inLink)
{
    VQRControllerFactory* factory = QRCmd_Factory(inLink);
    // 0 stands for "no area" when there is no factory. No variable is tied to the report, so the
    // caller must keep the number and hand it to QR_DeleteOffscreen.
    returnLong(inLink, factory != nullptr ? factory->CreateController() : 0);
}

void QR_DeleteOffscreen(runtime8zLink* inLink)
{
    if (VQRController* controller = RetrieveAndCheckController(inLink))
        controller->GetFactory()->ReleaseController(controller);
}

void QR_SetReportKind(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t kind = GetLongParam(inLink, 2);
    if (kind != 1 && kind != 2)
        return BadParameterError(inLink, 2);
    // Kinds 1 and 2 of the language are 0 and 1 in the document. QR_GetReportKind adds the 1 back,
    // which leaves 0 free there to mean a wrong area.
    controller->GetDocument()->SetReportKind(kind - 1);
}

void QR_GetReportKind(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    returnLong(inLink, controller != nullptr ? controller->GetDocument()->GetReportKind() + 1 : 0);
}

void QR_SetOutput(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    int32_t kind = -1;
    // Turns the language's output numbers into the internal kinds. 4 has no case, so it is refused
    // like any unknown number.
    switch (GetLongParam(inLink, 2)) {
        case 1:
            kind = kQROutputKindPrinter;
            break;
        case 2:
            kind = kQROutputKindTextFile;
            break;
        case 3:
            kind = kQROutputKindSpreadsheet;
            break;
        case 5:
            kind = kQROutputKindHtmlFile;
            break;
        default:
            return BadParameterError(inLink, 2);
    }
    VString name;
    if (inLink->fParameterCount >= 3)
        name = QRCmd_ObjectText(inLink, 3);
    // A refusal by the controller is reported on parameter 2, even when a name was passed in
    // parameter 3.
    if (!controller->SetOutput(kind, name))
        return BadParameterError(inLink, 2);
    controller->ForceViewUpdate();
}

void QR_GetOutput(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const VQROutput::Settings* settings = controller->GetDocument()->GetOutputSettings();
    int32_t type = 0;
    VString name;
    // Missing settings are read as -1 and fall to the default, which gives type 0 and an empty
    // name. The stored types 0, 2, 3 and 4 go back as 1, 2, 5 and 3, so the two numberings must
    // not be mixed.
    switch (settings != nullptr ? settings->GetOutputType() : -1) {
        case 0:
            type = 1;
            // For a printer the name carries no file: "*" says that the print dialog is not shown.
            if (static_cast<const VQROutput_Printer::Settings*>(settings)->noPrintDialog)
                name = VString("*");
            break;
        case 2:
            type = 2;
            break;
        case 3:
            type = 5;
            break;
        case 4:
            type = 3;
            break;
        default:
            break;
    }
    // Fills in the name for outputs that write a file. The cast gives null for other settings and
    // for missing ones, so no separate null test is needed.
    if (auto* file = dynamic_cast<const VQROutput_File::Settings*>(settings))
        name = file->GetFileName();
    SetLongParam(inLink, 2, type);
    if (inLink->fParameterCount >= 3)
        SetStringParam(inLink, 3, name);
}

void QR_GetLastDrop(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return returnLong(inLink, 0);
    // The value is read before the slot is cleared, so a drop is reported once; a second call
    // gives 0 until the slot is set again.
    returnLong(inLink, controller->GetAreaProperty(kQRAreaSlotLastDrop));
    controller->SetAreaProperty(kQRAreaSlotLastDrop, 0);
}

// ------------------------------------------------------------------ columns

void QR_InsertColumn(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t position = GetLongParam(inLink, 2);
    const VString object = QRCmd_TextOrPointer(inLink, 3);
    // Catches a null pointer as well as an empty text, since both arrive here as an empty source.
    if (object.IsEmpty())
        return BadParameterError(inLink, 3);
    (void)controller->InsertColumn(position - 1, object);   // a source that does not parse inserts nothing
}

void QR_DeleteColumn(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t column = GetLongParam(inLink, 2);
    // A cross table keeps its three columns.
    if (!QRCmd_ColumnValid(doc, column) || (doc.GetReportKind() != kQRListReport && column <= 3))
        return BadParameterError(inLink, 2);
    // In a cross table only columns from 4 up get here; in a list report any existing column does.
    doc.DeleteColumn(column - 1);
}

void QR_MoveColumn(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t column = GetLongParam(inLink, 2);
    const int32_t to = GetLongParam(inLink, 3);
    // A wrong destination and a cross table are reported on parameter 2 as well, so error 9852
    // does not prove that the column to move was wrong.
    if (!QRCmd_ColumnValid(doc, column) || !QRCmd_ColumnValid(doc, to) || doc.GetReportKind() != kQRListReport)
        return BadParameterError(inLink, 2);
    doc.MoveColumn(column - 1, to - 1);
}

void QR_SetInfoColumn(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t column = GetLongParam(inLink, 2);
    // The only check that can stop the command. After it, the properties are written one after
    // another with nothing undone: a source that does not parse still leaves the new title in
    // place.
    if (!QRCmd_ColumnValid(doc, column))
        return BadParameterError(inLink, 2);
    const int32_t c = column - 1;
    doc.SetColumnTitle(c, QRCmd_ObjectText(inLink, 3));
    const VString object = QRCmd_TextOrPointer(inLink, 4);
    // An empty source keeps the column's present one, whereas an empty title above does replace
    // the old title.
    if (!object.IsEmpty())
        (void)doc.SetDataSource(c, object);   // a source that does not parse leaves the column's
    doc.SetColHidden(c, GetLongParam(inLink, 5) != 0);
    const int32_t size = GetLongParam(inLink, 6);
    // -1 asks for an automatic width, and anything below it counts as -1 too: -20 is stored as -1.
    doc.SetColumnWidth(c, int16_t(size < -1 ? -1 : size));
    doc.SetColRepeat(c, GetLongParam(inLink, 7) != 0);
    VString format = QRCmd_ObjectText(inLink, 8);
    // A one-character format of code 0 is no format.
    if (format.GetLength() == 1 && format.GetCPointer()[0] == 0)
        format.Clear();
    doc.SetColumnFormat(c, format);
    controller->ForceViewUpdate();
}

void QR_GetInfoColumn(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const VQRDocument& doc = *controller->GetDocument();
    const int32_t column = GetLongParam(inLink, 2);
    if (!QRCmd_ColumnValid(doc, column))
        return BadParameterError(inLink, 2);
    const int32_t c = column - 1;
    VString title, source, format;
    doc.GetColumnTitle(c, title);
    doc.GetDataSource(c, source, false);
    doc.GetColumnFormat(c, format);
    // A format of one digit 1 to 9 goes back as the character of that code.
    if (format.GetLength() == 1 && format.GetCPointer()[0] >= '1' && format.GetCPointer()[0] <= '9') {
        // The format "3" goes back as one character of code 3. "12" is two characters long and "0"
        // is outside the range, so both go back unchanged.
        const UniChar code = UniChar(format.GetCPointer()[0] - '0');
        format = VString(&code, 1);
    }
    SetStringParam(inLink, 3, title);
    SetStringParam(inLink, 4, source);
    SetLongParam(inLink, 5, doc.GetColHidden(c) ? 1 : 0);
    // An automatic width is reported as -1 in place of the column's stored width, so the value can
    // be given back to QR_SetInfoColumn and stay automatic.
    SetLongParam(inLink, 6, doc.GetAutoWidth(c) ? -1 : doc.GetColumnWidth(c));
    SetLongParam(inLink, 7, doc.GetColRepeat(c) ? 1 : 0);
    SetStringParam(inLink, 8, format);
    if (inLink->fParameterCount >= 9) {
        VString formula;
        // Only a formula column has a text here; a field, or a column without any reference, gives
        // an empty one. The cast accepts null, so the reference needs no test of its own.
        if (const VQRDocument_DataRef* ref = doc.GetDataRef(c); dynamic_cast<const VQRDocument_Formula*>(ref))
            ref->GetRefShortString(formula, doc.GetCurrentTable());
        SetStringParam(inLink, 9, formula);
    }
}

void QR_SetHeaderAndFooter(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t selector = GetLongParam(inLink, 2);
    if (selector != 1 && selector != 2)
        return BadParameterError(inLink, 2);
    int32_t align = 1;
    // The alignment is read ahead of the texts and the logo, so that a wrong one ends the command
    // before anything in the document has changed.
    if (inLink->fParameterCount >= 8) {
        align = GetLongParam(inLink, 8);
        if (align < 1 || align > 3)
            return BadParameterError(inLink, 8);
    }
    VQRDocument& doc = *controller->GetDocument();
    const bool header = selector == 1;
    // Parameters 3, 4 and 5 fill the positions 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        doc.SetFooterHeaderString(header, i, QRCmd_ObjectText(inLink, 3 + i));
    doc.SetHeaderHeight(header, int16_t(GetLongParam(inLink, 6)));
    if (inLink->fParameterCount >= 7) {
        VPicture picture;
        // A parameter that cannot be read as a picture leaves the logo alone, while an empty
        // picture passes null to the document in place of a logo.
        if (GetVPictureParam(inLink, 7, picture))
            doc.SetFooterHeaderLogo(header, align - 1, picture.IsPictEmpty() ? nullptr : &picture);
    }
    controller->ForceViewUpdate();
}

void QR_GetHeaderAndFooter(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t selector = GetLongParam(inLink, 2);
    if (selector != 1 && selector != 2)
        return BadParameterError(inLink, 2);
    const VQRDocument& doc = *controller->GetDocument();
    const bool header = selector == 1;
    for (int i = 0; i < 3; ++i) {
        VString text;
        doc.GetFooterHeaderString(header, i, text);
        SetStringParam(inLink, 3 + i, text);
    }
    SetLongParam(inLink, 6, doc.GetHeaderHeight(header));
    int32_t align = 0;
    const VPicture* logo = doc.GetFooterHeaderLogo(header, &align);
    // Without a logo the parameter receives an empty picture, so the caller's variable does not
    // keep an earlier one.
    if (inLink->fParameterCount >= 7)
        (void)SetVPictureParam(inLink, 7, logo != nullptr ? *logo : VPicture());   // a failure raised its error
    // The document counts the positions from 0 and the language from 1, the reverse of the
    // subtraction in QR_SetHeaderAndFooter.
    if (inLink->fParameterCount >= 8)
        SetLongParam(inLink, 8, align + 1);
}

void QR_CountColumns(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    returnLong(inLink, controller != nullptr ? controller->GetDocument()->CountColumns() : 0);
}

void QR_FindColumn(runtime8zLink* inLink)
{
    VQRControllerFactory* factory = QRCmd_Factory(inLink);
    // Looks the area up itself instead of calling RetrieveAndCheckController, because here a wrong
    // area is an answer (-1) and not an error.
    VQRController* controller = factory != nullptr ? factory->GetControllerById(GetLongParam(inLink, 1)) : nullptr;
    if (controller == nullptr)
        return returnLong(inLink, -1);
    const VString object = QRCmd_TextOrPointer(inLink, 2);
    const VQRDocument& doc = *controller->GetDocument();
    // Runs from the last column to the first, so the rightmost match wins: with sources A, B, A a
    // search for A gives 3.
    for (int32_t c = doc.CountColumns(); c-- > 0;) {
        VString source;
        doc.GetDataSource(c, source, false);
        if (source.EqualToString(object, false))
            return returnLong(inLink, c + 1);
    }
    returnLong(inLink, -1);
}

// OK tells whether the report was output (its file written, its pages
// printed), as for a stored report the report command runs.
void QR_Run(runtime8zLink* inLink)
{
    if (VQRController* controller = RetrieveAndCheckController(inLink))
        SetCallOK(inLink, controller->Run(runtime8zLink::LanguageContextOf(inLink)));
}

void QR_SetHTMLTemplate(runtime8zLink* inLink)
{
    if (VQRController* controller = RetrieveAndCheckController(inLink))
        controller->SetHtmlTemplate(QRCmd_ObjectText(inLink, 2));
}

void QR_GetHTMLTemplate(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    VString text;
    // The template belongs to the HTML output's settings, so with any other output the result is
    // an empty text.
    if (controller != nullptr)
        if (auto* html =
                dynamic_cast<const VQROutput_HtmlFile::Settings*>(controller->GetDocument()->GetOutputSettings()))
            text = html->GetHTMLTemplate();
    returnString(inLink, text);
}

// ------------------------------------------------------------------ sorts

constexpr int32_t kQRMaxSortEntries = 30;

// The elements of an array parameter of the given kinds as numbers; false,
// after the data source's array error, for a parameter of another kind.
bool QRCmd_ReadNumberArray(runtime8zLink* inLink, int inNumber, std::initializer_list<uint8_t> inKinds,
                           uint8_t inReportedKind, std::vector<int32_t>& outValues)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    champvar_template<256> array;
    // Gives the cell a defined, empty state before the data source writes its value into it.
    BuildEmptyCV(CV_Undefined, 0, &array);
    // Stays false for a missing source, a failed read and a wrong kind alike; all three are
    // reported as a wrong kind, with inReportedKind as the kind expected. outValues is not touched
    // in those cases.
    bool kindOK = false;
    if (source && source->GetValue(array) == kDS_OK)
        for (uint8_t kind : inKinds)
            kindOK = kindOK || array.fKind == kind;
    if (!kindOK) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, inReportedKind);
        return false;
    }
    const int count = GetArraySize(&array);
    outValues.clear();
    // Array elements count from 1 and the vector from 0, so element 1 becomes outValues[0].
    // Element 0 is not read.
    for (int i = 1; i <= count; ++i)
        outValues.push_back(GetLongFromArray(array, i));
    return true;
}

bool QRCmd_WriteLongArray(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues)
{
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(inValues.size());
    // Sizing to 0 before the real count empties the array first, so that earlier elements do not
    // remain. A failure of either step ends the write with false.
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, CV_LongArray, 0, true) ||
        !array.ResizeForKindAndReport(count, CV_LongArray, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    // The first element that fails stops the loop and also skips the flush, so that its error is
    // the one reported.
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i)
        err = array.SetLong(i, inValues[size_t(i) - 1]);
    if (err == kDS_OK)
        err = array.Flush();
    // Reached on success too: the result for kDS_OK is what callers read as success, so this call
    // must not be made only on errors.
    return ReportDataSourceError(inLink->fBlock, err, CV_LongArray, false, 62);
}

void QR_SetSorts(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    std::vector<int32_t> columns, orders;
    if (!QRCmd_ReadNumberArray(inLink, 2, {CV_ShortArray, CV_LongArray}, CV_ShortArray, columns))
        return;
    const bool withOrders = inLink->fParameterCount >= 3;
    if (withOrders && !QRCmd_ReadNumberArray(inLink, 3, {CV_LongArray}, CV_LongArray, orders))
        return;
    // Checked before any entry is built, so a list of 31 columns leaves the present sorts as they
    // are.
    if (int32_t(columns.size()) > kQRMaxSortEntries)
        return BadParameterError(inLink, 2);
    // Arrays of different lengths end the command without an error and without changing the sorts.
    // It also makes orders[i] valid for each column in the loop below.
    if (withOrders && orders.size() != columns.size())
        return;
    // The entries read before a wrong column still become the sorts.
    std::vector<int16_t> entries;
    bool bad = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!QRCmd_ColumnValid(doc, columns[i])) {
            bad = true;
            break;
        }
        const int16_t entry = int16_t(columns[i]);
        // The sign carries the direction: columns 2 and 5 with orders 1 and -1 become 2 and -5. An
        // order of 0 counts as ascending. Entries keep the language's column numbers from 1, since
        // a 0 could not carry a sign.
        entries.push_back(withOrders && orders[i] < 0 ? int16_t(-entry) : entry);
    }
    // Runs with no entries as well, so an empty array hands the document an empty list of sorts.
    doc.SetSorts(entries);
    if (bad)
        BadParameterError(inLink, 2);
}

void QR_GetSorts(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    std::vector<int32_t> columns, orders;
    for (int16_t entry : controller->GetDocument()->GetSorts()) {
        // Splits each entry again into what QR_SetSorts was given: -5 becomes column 5 with order
        // -1.
        columns.push_back(entry < 0 ? -entry : entry);
        orders.push_back(entry < 0 ? -1 : 1);
    }
    // When the first array cannot be written the second is not tried, so a call raises one error
    // at most.
    if (!QRCmd_WriteLongArray(inLink, 2, columns))
        return;
    if (inLink->fParameterCount >= 3)
        (void)QRCmd_WriteLongArray(inLink, 3, orders);   // an error is already raised
}

// ------------------------------------------------------------------ table, rows, breaks

void QR_SetReportTable(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t table = GetLongParam(inLink, 2);
    // The range is checked before the cast to 16 bits; otherwise 65537 would wrap round to table 1
    // and be accepted.
    if (table < 1 || table > 32767 || !controller->GetDocument()->SetCurrentTable(int16_t(table)))
        return BadParameterError(inLink, 2);
    controller->ForceViewUpdate();
}

void QR_GetReportTable(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    returnLong(inLink, controller != nullptr ? controller->GetDocument()->GetCurrentTable() : 0);
}

void QR_HideRow(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t row = GetLongParam(inLink, 2);
    // With a break count of 3 this accepts -3 to -1, 1 and 2. The same limits hold whatever the
    // kind of report.
    if (row == 0 || row < -3 || row > doc.GetBreakCount() - 1)
        return BadParameterError(inLink, 2);
    doc.SetRowHidden(row, GetLongParam(inLink, 3) != 0);
    controller->ForceViewUpdate();
}

void QR_IsRowHidden(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return returnLong(inLink, 0);
    const VQRDocument& doc = *controller->GetDocument();
    const int32_t row = GetLongParam(inLink, 2);
    if (row == 0 || row < -3 || row > doc.GetBreakCount() - 1) {
        BadParameterError(inLink, 2);
        // The result is set after the error too, so the function gives a value on each path.
        return returnLong(inLink, 0);
    }
    returnLong(inLink, doc.GetRowHidden(row) ? 1 : 0);
}

void QR_SetBreakExtraSpace(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t row = GetLongParam(inLink, 2);
    // Only the positive break rows have extra space; the rows -1, -2 and -3, which QR_HideRow
    // takes, are refused here.
    if (row < 1 || row > doc.GetBreakCount() - 1)
        return BadParameterError(inLink, 2);
    doc.SetBreakExtraSpace(row, int16_t(GetLongParam(inLink, 3)));
}

void QR_GetBreakExtraSpace(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return returnLong(inLink, 0);
    const VQRDocument& doc = *controller->GetDocument();
    const int32_t row = GetLongParam(inLink, 2);
    if (row < 1 || row > doc.GetBreakCount() - 1) {
        BadParameterError(inLink, 2);
        return returnLong(inLink, 0);
    }
    returnLong(inLink, doc.GetBreakExtraSpace(row));
}

// The break index of a language break number (list: -3 or 1..n + 1; cross
// table 1..3), or -1.
int32_t QRCmd_BreakIndex(const VQRDocument& inDoc, int32_t inBreak)
{
    if (inDoc.GetReportKind() != kQRListReport)
        return inBreak >= 1 && inBreak <= 3 ? inBreak - 1 : -1;
    if (inBreak == -3)
        return inDoc.GetBreakCount() - 1;
    // The grand total can be named in two ways. With two sorts the break count is 3, so breaks 1
    // and 2 give indexes 0 and 1, and both 3 and -3 give index 2.
    return inBreak >= 1 && inBreak <= inDoc.GetBreakCount() ? inBreak - 1 : -1;
}

void QR_SetBreakData(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t column = GetLongParam(inLink, 2);
    if (!QRCmd_ColumnValid(doc, column))
        return BadParameterError(inLink, 2);
    const int32_t index = QRCmd_BreakIndex(doc, GetLongParam(inLink, 3));
    if (index < 0)
        return BadParameterError(inLink, 3);
    // The type of parameter 4 decides what is set: a text becomes the title, anything else is read
    // as the computation. The number 1 and the text "1" therefore do different things.
    const uint8_t kind = GetParamKind(inLink, 4);
    if (kind == CV_Alpha || kind == CV_Text || kind == CV_StrVar || kind == CV_StrUnicode) {
        doc.SetBreakTitle(column - 1, index, QRCmd_ObjectText(inLink, 4));
        return;
    }
    // The title is emptied before the computation is set, so a break that had a text shows none
    // once it is given a number. Setting a title, on the other hand, leaves the computation as it
    // was.
    doc.SetBreakTitle(column - 1, index, VString());
    doc.SetBreakComputation(column - 1, index, uint8_t(GetLongParam(inLink, 4)));
}

void QR_GetBreakData(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const VQRDocument& doc = *controller->GetDocument();
    const int32_t column = GetLongParam(inLink, 2);
    if (!QRCmd_ColumnValid(doc, column))
        return BadParameterError(inLink, 2);
    const int32_t index = QRCmd_BreakIndex(doc, GetLongParam(inLink, 3));
    if (index < 0)
        return BadParameterError(inLink, 3);
    VString title;
    doc.GetBreakTitle(column - 1, index, title);
    // Both values are returned whichever was set last: the computation in parameter 4 and the
    // title in parameter 5.
    SetLongParam(inLink, 4, doc.GetBreakComputation(column - 1, index));
    SetStringParam(inLink, 5, title);
}

// ------------------------------------------------------------------ text properties and borders

// The font of a language row: page rows the header or footer font, others
// the column's font of the document row.
bool QRCmd_TextFont(runtime8zLink* inLink, const VQRDocument& inDoc, int32_t* outFontRow, VQRFontInfo& outFont)
{
    const int32_t column = GetLongParam(inLink, 2);
    const int32_t row = GetLongParam(inLink, 3);
    // Header and footer have one font each, so the column is neither checked nor used for these
    // rows.
    const bool page = row == -4 || row == -5;
    if (!page && !QRCmd_ColumnValid(inDoc, column)) {
        BadParameterError(inLink, 2);
        return false;
    }
    if (!QRCmd_RowValid(inDoc, row, true)) {
        BadParameterError(inLink, 3);
        return false;
    }
    const int32_t property = GetLongParam(inLink, 4);
    // Checked here for setter and getter alike, after column and row; when several parameters are
    // wrong, the first in that order is the one reported.
    if (property < 1 || property > 10) {
        BadParameterError(inLink, 4);
        return false;
    }
    // The markers 1000 (header) and 1001 (footer) are no rows of the document.
    // QR_SetTextProperties tells them by the test for 1000 or more and writes the font back to the
    // right place.
    if (page) {
        *outFontRow = row == -4 ? 1000 : 1001;
        inDoc.GetFooterHeaderFont(row == -4, outFont);
        return true;
    }
    *outFontRow = row == -1 ? 0 : row == -2 ? 1 : row == -3 ? inDoc.GetBreakCount() + 1 : row + 1;
    // The document's font rows run on from 0: -1 is 0, -2 is 1, break 1 is 2. With two sorts the
    // break count is 3, so break 2 is row 3 and the grand total, -3, is row 4.
    inDoc.GetFontInfo(column - 1, *outFontRow, outFont);
    return true;
}

void QR_SetTextProperties(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    int32_t fontRow = 0;
    VQRFontInfo font;
    if (!QRCmd_TextFont(inLink, doc, &fontRow, font))
        return;
    const int32_t property = GetLongParam(inLink, 4);
    // Property 10 takes a font name, so parameter 5 is not read as a number for it.
    const int32_t value = property == 10 ? 0 : GetLongParam(inLink, 5);
    bool badJustification = false;
    // Sets or clears one bit and leaves the others: with style 3, a value of 0 for bit 2 gives 1.
    // The switch changes only the copy of the font; the document gets it in one piece at the end.
    auto setStyle = [&font, value](uint8_t inBit) {
        font.style = uint8_t(value != 0 ? (font.style | inBit) : (font.style & ~inBit));
    };
    switch (property) {
        case 1:
            // Property 1 is accepted without effect, and the getter answers 0 for it.
            return;
        case 2:
            font.size = int16_t(value);
            break;
        case 3:
            setStyle(1);
            break;
        case 4:
            setStyle(2);
            break;
        case 5:
            setStyle(4);
            break;
        case 6:
            font.textColor = QRCmd_SwapColor(value);
            break;
        case 7:
            // The table has four entries, so this test also guards the index on the next line.
            badJustification = value < 0 || value > 3;
            font.justification = badJustification ? int16_t(0) : kQRJustifications[value];
            break;
        case 8:
            font.backColor = QRCmd_SwapColor(value);
            break;
        case 9:
            // Any negative value is stored as -1, a marker that is not a colour; the getter hands
            // it back without swapping.
            font.altBackColor = value < -1 ? -1 : value == -1 ? -1 : QRCmd_SwapColor(value);
            break;
        case 10: {
            const VString name = QRCmd_ObjectText(inLink, 5);
            // An empty name leaves the font as it is, and nothing is written.
            if (name.IsEmpty())
                return;
            font.fontName = name;
            break;
        }
        default:
            return;
    }
    // A justification out of range is still written, as the default.
    if (fontRow >= 1000)
        doc.SetFooterHeaderFont(fontRow == 1000, font);
    else
        doc.SetFontInfo(GetLongParam(inLink, 2) - 1, fontRow, font);
    // Raised after the write, so on this error the cell already has the default justification.
    if (badJustification)
        BadParameterError(inLink, 5);
}

void QR_GetTextProperties(runtime8zLink* inLink)
{
    const int32_t property = GetLongParam(inLink, 4);
    // The result is set before anything can fail, since the checks below raise their error and
    // simply return. Its type follows the property: an empty text for the font name, -1 for the
    // others.
    if (property == 10)
        returnString(inLink, VString());
    else
        returnLong(inLink, -1);
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    int32_t fontRow = 0;
    VQRFontInfo font;
    if (!QRCmd_TextFont(inLink, *controller->GetDocument(), &fontRow, font))
        return;
    switch (property) {
        case 1:
            return returnLong(inLink, 0);
        case 2:
            return returnLong(inLink, font.size);
        case 3:
            return returnLong(inLink, (font.style & 1) != 0);
        case 4:
            return returnLong(inLink, (font.style & 2) != 0);
        case 5:
            return returnLong(inLink, (font.style & 4) != 0);
        case 6:
            return returnLong(inLink, QRCmd_SwapColor(font.textColor));
        case 7:
            // Stored justifications are not the language's numbers, so they go back through the
            // table: 9 gives 3.
            return returnLong(inLink, QRCmd_JustificationToLanguage(font.justification));
        case 8:
            return returnLong(inLink, QRCmd_SwapColor(font.backColor));
        case 9:
            return returnLong(inLink, font.altBackColor == -1 ? -1 : QRCmd_SwapColor(font.altBackColor));
        case 10:
            return returnString(inLink, font.fontName);
        default:
            return;
    }
}

bool QRCmd_BorderCell(runtime8zLink* inLink, const VQRDocument& inDoc)
{
    if (!QRCmd_ColumnValid(inDoc, GetLongParam(inLink, 2))) {
        BadParameterError(inLink, 2);
        return false;
    }
    // Page rows have no borders, hence the false: -4 and -5, valid for text properties, are
    // refused here. When the method gives false the error has already been raised.
    if (!QRCmd_RowValid(inDoc, GetLongParam(inLink, 3), false)) {
        BadParameterError(inLink, 3);
        return false;
    }
    return true;
}

void QR_SetBorders(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    if (!QRCmd_BorderCell(inLink, doc))
        return;
    const int32_t edges = GetLongParam(inLink, 4);
    if (edges < 1 || edges > 63)
        return BadParameterError(inLink, 4);
    const int32_t line = GetLongParam(inLink, 5);
    if (line < 0 || line > 4)
        return BadParameterError(inLink, 5);
    // A missing colour and a colour of -1 mean the same: the chosen edges get the new line style
    // and keep their colour.
    const bool withColor = inLink->fParameterCount >= 6 && GetLongParam(inLink, 6) != -1;
    const int32_t column = GetLongParam(inLink, 2) - 1;
    const int32_t row = QRCmd_BorderRow(doc, GetLongParam(inLink, 3));
    // Filled with the cell's present borders first, because SetBorder writes the whole set; edges
    // that are not named must keep their style and colour.
    VQRBorder border;
    (void)doc.GetBorder(column, row, border);   // checked above: the cell exists
    for (const QRCmdEdgeBit& e : kQREdgeBits) {
        if ((edges & e.bit) == 0)
            continue;
        border.edges[e.edge].lineStyle = line;
        if (withColor)
            border.SetColor(e.edge, QRCmd_SwapColor(GetLongParam(inLink, 6)));
    }
    doc.SetBorder(column, row, border);
}

void QR_GetBorders(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const VQRDocument& doc = *controller->GetDocument();
    if (!QRCmd_BorderCell(inLink, doc))
        return;
    const int32_t bit = GetLongParam(inLink, 4);
    const QRCmdEdgeBit* found = nullptr;
    // Only an exact match counts, since a single style and colour are returned: 4 finds the right
    // edge, while 5, a valid sum for QR_SetBorders, finds nothing and is an error.
    for (const QRCmdEdgeBit& e : kQREdgeBits)
        if (e.bit == bit)
            found = &e;
    if (found == nullptr)
        return BadParameterError(inLink, 4);
    VQRBorder border;
    (void)doc.GetBorder(GetLongParam(inLink, 2) - 1, QRCmd_BorderRow(doc, GetLongParam(inLink, 3)), border);
    SetLongParam(inLink, 5, border.edges[found->edge].lineStyle);
    if (inLink->fParameterCount >= 6) {
        const int32_t color = border.GetColor(found->edge);
        // -1 marks an edge without a colour of its own and must go back as -1, so it is not
        // swapped.
        SetLongParam(inLink, 6, color == -1 ? -1 : QRCmd_SwapColor(color));
    }
}

// ------------------------------------------------------------------ stored reports

void QR_Report2Blob(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return returnBlob(inLink, nullptr, 0);
    ovak::VPtrStream stream;
    // When the report cannot be saved the result is an empty blob, as it is for a wrong area.
    if (!controller->SaveToStream(&stream))
        return returnBlob(inLink, nullptr, 0);
    returnBlob(inLink, stream.GetDataPtr(), int64_t(stream.GetDataSize()));
    controller->ForceViewUpdate();
}

void QR_Blob2Report(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    // The stream below is given this buffer's pointer and size, so the buffer has to live until
    // the loading is done.
    ovak::VMemoryBuffer<> bytes;
    if (!GetBlobParam(inLink, 2, bytes))
        return BadParameterError(inLink, 2);
    ovak::VConstPtrStream stream(bytes.GetDataPtr(), bytes.GetDataSize());
    (void)controller->LoadFromStream(&stream);   // a damaged report leaves an empty one
    // The view is refreshed after a failed load as well, since the document has changed then too.
    controller->ForceViewUpdate();
}

// ------------------------------------------------------------------ options and selection

void QR_SetDocumentOption(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    VQRDocument& doc = *controller->GetDocument();
    const int32_t value = GetLongParam(inLink, 3);
    switch (GetLongParam(inLink, 2)) {
        case 1:
            return doc.SetShowPrintingDialogs(value != 0);
        case 2:
            // Checked before the cast to 8 bits; otherwise 256 would wrap round to 0 and pass as a
            // valid unit.
            if (value < 0 || value >= 3)
                return BadParameterError(inLink, 3);
            return doc.SetDisplayUnit(uint8_t(value));
        case 3:
            return controller->SetFieldDelimiter(uint16_t(value));
        case 4:
            return controller->SetRecordDelimiter(uint16_t(value));
        default:
            return BadParameterError(inLink, 2);
    }
}

void QR_GetDocumentOption(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return returnLong(inLink, -1);
    const VQRDocument& doc = *controller->GetDocument();
    switch (GetLongParam(inLink, 2)) {
        case 1:
            return returnLong(inLink, doc.GetShowPrintingDialogs() ? 1 : 0);
        case 2:
            return returnLong(inLink, doc.GetDisplayUnit());
        case 3:
            return returnLong(inLink, doc.GetFieldDelimiter());
        case 4:
            return returnLong(inLink, doc.GetRecordDelimiter());
        default:
            BadParameterError(inLink, 2);
            // -1 is set after the error and also for a wrong area, so a caller that goes on after
            // the error still gets a value.
            return returnLong(inLink, -1);
    }
}

// Area option codes to property slots (-1: none).
int32_t QRCmd_AreaSlot(int32_t inOption)
{
    // Options 1 to 7 are the slots 0 to 6. Option -100 reaches the same slot as QR_GetLastDrop,
    // but reading it through QR_GetAreaOption does not clear it.
    if (inOption >= 1 && inOption <= 7)
        return inOption - 1;
    if (inOption == 1000)
        return kQRAreaSlotFormulasUnicode;
    if (inOption == -100)
        return kQRAreaSlotLastDrop;
    return -1;
}

void QR_GetAreaOption(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return returnLong(inLink, -1);
    const int32_t slot = QRCmd_AreaSlot(GetLongParam(inLink, 2));
    if (slot < 0) {
        BadParameterError(inLink, 2);
        return returnLong(inLink, -1);
    }
    returnLong(inLink, controller->GetAreaProperty(slot));
}

void QR_SetAreaOption(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t slot = QRCmd_AreaSlot(GetLongParam(inLink, 2));
    // A slot below 0 must not reach the controller; it is the mark for an unknown option.
    if (slot < 0)
        return BadParameterError(inLink, 2);
    controller->SetAreaProperty(slot, GetLongParam(inLink, 3));
}

void QR_GetSelection(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const VQRControllerSelection& selection = *controller->GetSelection();
    // Stays at -1 throughout when nothing is selected, the same four values that QR_SetSelection
    // takes as "select nothing".
    int32_t values[4] = {-1, -1, -1, -1};
    // The selection gives left, right, top, bottom while the array is in parameter order; hence
    // the indexes 0, 2, 1, 3.
    if (selection.IsSelected())
        selection.GetSelectedRect(&values[0], &values[2], &values[1], &values[3]);
    // left, top, right, bottom
    for (int i = 0; i < 4 && i + 2 <= inLink->fParameterCount; ++i)
        SetLongParam(inLink, i + 2, values[i]);
}

void QR_SetSelection(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t left = GetLongParam(inLink, 2), top = GetLongParam(inLink, 3);
    // Without both parameters 4 and 5 the selection is the single cell at left and top; a fourth
    // parameter on its own is not read.
    int32_t right = left, bottom = top;
    if (inLink->fParameterCount >= 5) {
        right = GetLongParam(inLink, 4);
        bottom = GetLongParam(inLink, 5);
    }
    VQRControllerSelection& selection = *controller->GetSelection();
    // All four must be -1. In the short form, -1 for left and top is enough, because right and
    // bottom were copied from them.
    if (left == -1 && right == -1 && top == -1 && bottom == -1)
        return selection.SetSelected(false);
    // The order here is left, right, top, bottom, unlike the order of the command's parameters.
    selection.SetSelectedRect(left, right, top, bottom);
}

// Accepts the command without effect: no area is looked up and no error is raised.
void QR_OnCommand(runtime8zLink* /*inLink*/) {}

// The editor's commands. A report shown in the report editor hands them to
// the editor: the function "doAction" of the editor form's object runs with
// the command, in the editor's language context (it is the editor's code).
// Otherwise page setup, print preview and run act on the area itself.
constexpr int32_t kQRCmdPageSetup = 2006;
constexpr int32_t kQRCmdPrintPreview = 2007;
constexpr int32_t kQRCmdRun = 2008;

bool QR_IsEditorCommand(int32_t inCommand)
{
    // Covers 2001 to 2003 and 2006 to 2008; 2004 and 2005 lie between the two ranges and are
    // refused.
    return (inCommand >= 2001 && inCommand <= 2003) || (inCommand >= kQRCmdPageSetup && inCommand <= kQRCmdRun);
}

void QR_CallEditorAction(const VQRControllerFactory::Editor& inEditor, int32_t inCommand)
{
    VJSONValue action;
    // An editor without a form object, or one whose "doAction" is missing or no object, ignores
    // the command without an error. The order matters, since the form must be known to exist
    // before its property is read.
    if (inEditor.fForm == nullptr || !inEditor.fForm->GetProperty(VString("doAction"), action) || !action.IsObject())
        return;
    // The value keeps the function alive while it runs.
    const VFormulaObject* formula = VFormulaObject::From(action.GetObject());
    if (formula == nullptr)
        return;
    champvar_template<256> cells[2];
    // Both cells are built before use and disposed of after the call. The first stays undefined
    // and the second carries the command's number; the form object is passed beside them as the
    // object the function works on.
    for (champvar_template<256>& cell : cells)
        BuildEmptyCV(CV_Undefined, 0, &cell);
    {
        // The inner block ends the data source before the cell is handed to the function, so that
        // nothing still holds the cell while it runs.
        VDataSource_value command(&cells[1], true, 0);
        (void)command.SetLong(inCommand);
    }
    (void)formula->Execute(inEditor.fContext, cells, 2, VJSONValue(inEditor.fForm));
    // Reached whether or not the function succeeded, since its result is not looked at.
    for (champvar_template<256>& cell : cells)
        DisposeCV(&cell);
}

void QR_DoCommand(runtime8zLink* inLink)
{
    VQRController* controller = RetrieveAndCheckController(inLink);
    if (controller == nullptr)
        return;
    const int32_t command = GetLongParam(inLink, 2);
    VQRControllerFactory* factory = VQRControllerFactory::Get(runtime8zLink::LanguageContextOf(inLink));
    // A report shown in an editor is served by the editor alone, even for page setup, preview and
    // run. Without an editor only 2006, 2007 and 2008 are accepted, so 2001 is valid for one area
    // and an error for another.
    if (const VQRControllerFactory::Editor* editor = factory != nullptr ? factory->FindEditor(controller) : nullptr) {
        if (QR_IsEditorCommand(command))
            QR_CallEditorAction(*editor, command);
        else
            BadParameterError(inLink, 2);
        return;
    }
    switch (command) {
        case kQRCmdPageSetup:
            (void)controller->DoPageSetup();
            break;
        case kQRCmdPrintPreview:
            (void)controller->RunPrintPreview(runtime8zLink::LanguageContextOf(inLink));
            break;
        case kQRCmdRun:
            (void)controller->Run(runtime8zLink::LanguageContextOf(inLink));
            break;
        default:
            BadParameterError(inLink, 2);
            break;
    }
}

// Answers 0 for any command and any area, without checking either.
void QR_CommandStatus(runtime8zLink* inLink) { returnLong(inLink, 0); }

}   // namespace

void quickreport_InstallCommands()
{
    quickreport_InstallPluginServices();
    // Each number is the command's line in gram.8zsyntax and its row of the
    // core command table.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ReportNewOffscreen, &QR_NewOffscreen},
        {kCmd_ReportSetReportKind, &QR_SetReportKind},
        {kCmd_ReportSetOutput, &QR_SetOutput},
        {kCmd_ReportRun, &QR_Run},
        {kCmd_ReportGetLastDrop, &QR_GetLastDrop},
        {kCmd_ReportInsertColumn, &QR_InsertColumn},
        {kCmd_ReportDeleteColumn, &QR_DeleteColumn},
        {kCmd_ReportSetSorts, &QR_SetSorts},
        {kCmd_ReportGetSorts, &QR_GetSorts},
        {kCmd_ReportSetHtmlTemplate, &QR_SetHTMLTemplate},
        {kCmd_ReportGetHtmlTemplate, &QR_GetHTMLTemplate},
        {kCmd_ReportDeleteOffscreen, &QR_DeleteOffscreen},
        {kCmd_ReportGetReportKind, &QR_GetReportKind},
        {kCmd_ReportGetOutput, &QR_GetOutput},
        {kCmd_ReportSetReportTable, &QR_SetReportTable},
        {kCmd_ReportGetReportTable, &QR_GetReportTable},
        {kCmd_ReportSetTextProperties, &QR_SetTextProperties},
        {kCmd_ReportGetTextProperties, &QR_GetTextProperties},
        {kCmd_ReportSetBreakExtraSpace, &QR_SetBreakExtraSpace},
        {kCmd_ReportGetBreakExtraSpace, &QR_GetBreakExtraSpace},
        {kCmd_ReportHideRow, &QR_HideRow},
        {kCmd_ReportCountColumns, &QR_CountColumns},
        {kCmd_ReportSetInfoColumn, &QR_SetInfoColumn},
        {kCmd_ReportGetInfoColumn, &QR_GetInfoColumn},
        {kCmd_ReportSetHeaderAndFooter, &QR_SetHeaderAndFooter},
        {kCmd_ReportGetHeaderAndFooter, &QR_GetHeaderAndFooter},
        {kCmd_ReportSetBreakData, &QR_SetBreakData},
        {kCmd_ReportGetBreakData, &QR_GetBreakData},
        {kCmd_ReportIsRowHidden, &QR_IsRowHidden},
        {kCmd_ReportReportToBlob, &QR_Report2Blob},
        {kCmd_ReportBlobToReport, &QR_Blob2Report},
        {kCmd_ReportSetDocumentOption, &QR_SetDocumentOption},
        {kCmd_ReportGetDocumentOption, &QR_GetDocumentOption},
        {kCmd_ReportFindColumn, &QR_FindColumn},
        {kCmd_ReportOnCommand, &QR_OnCommand},
        {kCmd_ReportDoCommand, &QR_DoCommand},
        {kCmd_ReportCommandStatus, &QR_CommandStatus},
        {kCmd_ReportGetSelection, &QR_GetSelection},
        {kCmd_ReportSetSelection, &QR_SetSelection},
        {kCmd_ReportGetAreaOption, &QR_GetAreaOption},
        {kCmd_ReportSetAreaOption, &QR_SetAreaOption},
        {kCmd_ReportSetBorders, &QR_SetBorders},
        {kCmd_ReportGetBorders, &QR_GetBorders},
        {kCmd_ReportNewArea, &QR_NewArea},
        {kCmd_ReportMoveColumn, &QR_MoveColumn},
        {kCmd_RunReport, &do_report},
    };
    // The table is static, so pointers to its entries stay valid after this function has returned.
    AddCommandHandlers(kHandlers);
    forms_SetLabelPrinter(&PrintLabels);
}

void quickreport_Install() { quickreport_InstallCommands(); }
