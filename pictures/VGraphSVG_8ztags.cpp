// The chart generator and its two commands (see the header).
#include "pictures/detail/VGraphSVG_8ztags.h"

#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "interpreter/run/FormulaEval8Z.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureData.h"
#include "platform/xml/VXMLDom.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VGraphSettingsSlot.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "web/V8ZTagsParser.h"

namespace ovak {

namespace {

// Highest graphType that _CheckSettings lets through. CreateGraph builds a file name from the
// kind, so raising this also calls for a matching Graph_N_Template.svg in the template folder.
constexpr int32_t kGraphMaxKind = 8;
constexpr int32_t kGraphMaxSeries = 8;
constexpr int32_t kGraphFreeKind = 7;   // any labels, series of any length, bounds unchecked
constexpr int32_t kGraphErrorNumber = -10528;

// Kinds the labels and series are checked against.
constexpr uint8_t kGraphKindReal = 1;
constexpr uint8_t kGraphKindDate = 4;
constexpr uint8_t kGraphKindTime = 11;
constexpr uint8_t kGraphKindText = 33;

// Used twice in CreateGraph: to decode the drawn text, and to label the raw bytes when decoding
// fails.
const char kGraphSVGKind[] = "image/svg+xml";

// A pointer to the variable or field of parameter n (one count for the
// caller), or null when the parameter is no such thing.
V8ZPointer* graph_PointerToParam(runtime8zLink* inLink, int inNumber)
{
    // A parameter that is not a variable or field is an ordinary case here, answered by null, so
    // the error it raises is dropped.
    StErrorDrop quiet;
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    return source ? source->RetainSourcePointer() : nullptr;
}

// The pointer a JSON value carries as its object face, or null.
V8ZPointer* graph_PointerOf(const VJSONValue& inValue)
{
    // The pointer comes back without an extra count. It stays good only while the JSON value that
    // holds it is alive, which fData ensures during _CheckSettings.
    VJSONObject* object = inValue.GetObject();
    return object != nullptr ? dynamic_cast<V8ZPointer*>(object->GetImpl()) : nullptr;
}

// The reverse of graph_PointerOf: wraps the pointer in its JSON object so that it can be stored as
// a property or an array element. The pointer must not be null, as it is dereferenced at once.
VJSONValue graph_PointerValue(V8ZPointer* inPointer)
{
    VRefPtr<VJSONObject> face = AdoptRef(inPointer->NewJSONObject());
    return VJSONValue(face.Get());
}

// A value cell of a JSON object, for the templates' parameters.
champvar_template<256> graph_ObjectCell(VJSONObject* inObject)
{
    champvar_template<256> cell{};
    cell.fKind = CV_Undefined;
    // The kind is set again after a failure because the conversion may already have written to the
    // cell.
    if (VJSONValueToCV_uninitialized(VJSONValue(inObject), cell, 0) != 0)
        cell.fKind = CV_Undefined;
    return cell;
}

// Reads a whole template file as UTF-8. On failure outText is left as it was, and CreateGraph then
// gives up before running anything.
bool graph_ReadText(const VFolder& inFolder, const char* inName, VString& outText)
{
    VFile file(inFolder, VString(inName));
    VMemoryBuffer<> content;
    if (!file.Exists() || file.GetContent(content) != VE_OK)
        return false;
    outText.FromUTF8(static_cast<const char*>(content.GetDataPtr()), VSize(content.GetDataSize()));
    return true;
}

// The template's output tidied: parsed as XML, text nodes trimmed, and the
// root element written again with indentation (no XML declaration).
// False when it does not parse: the caller keeps the raw text.
// Counts what the parser reports and stops it at the first error.
class GraphParseErrors : public xc::DOMErrorHandler {
public:
    bool handleError(const xc::DOMError& inError) override
    {
        if (inError.getSeverity() != xc::DOMError::DOM_SEVERITY_WARNING)
            ++fCount;
        return false;
    }
    // Read by graph_Tidy after the parse: a single error rejects the result even when the parser
    // still returned a document with a root.
    int fCount = 0;
};

bool graph_Tidy(const VString& inText, std::string& outBytes)
{
    xc::DOMLSParser* parser = XMLCreateLSParser(false);
    if (parser == nullptr)
        return false;
    // Declared before the parser's owner so that it is destroyed after it: the parser keeps a bare
    // pointer to this handler.
    GraphParseErrors errors;
    parser->getDomConfig()->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(&errors));
    // The document belongs to the parser, so the parser must live until the root has been
    // serialized. The owner releases it on every return path below.
    std::unique_ptr<xc::DOMLSParser, void (*)(xc::DOMLSParser*)> owner(parser,
                                                                       [](xc::DOMLSParser* p) { p->release(); });
    xc::DOMLSInput* input = XMLCreateTextInput(inText);
    xc::DOMDocument* document = nullptr;
    // An exception is turned into a null document, so that the input is still released below and
    // the failure takes the same path as a document without a root.
    try {
        document = parser->parse(input);
    } catch (...) {
        document = nullptr;
    }
    if (input != nullptr)
        input->release();
    xc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr || errors.fCount > 0)
        return false;
    // Blank text goes before serializing; otherwise the template's own line breaks would be
    // written in among the new indentation.
    VGraphSVG_8ztags::_TrimNodeWhiteSpaces(root);
    if (!XMLSerializeToBytes(root, true, VString("UTF-8"), outBytes))
        return false;
    // The document's element is written with the declaration: it goes.
    if (outBytes.rfind("<?xml", 0) == 0) {
        const size_t end = outBytes.find("?>");
        // The 2 covers the "?>" itself. In <?xml version="1.0"?> it is found at 19, so 21
        // characters go. The line break left before the root is removed next.
        outBytes.erase(0, end == std::string::npos ? 0 : end + 2);
        const size_t first = outBytes.find_first_not_of(" \t\r\n");
        outBytes.erase(0, first == std::string::npos ? outBytes.size() : first);
    }
    return true;
}

// Starts a new chart. InitSettings has to run first, since it fills the fSettings and fData that
// CreateGraph checks and draws from. A failure at any step stops the chain and sets OK to false.
void do_graphe(runtime8zLink* inLink)
{
    VGraphSVG_8ztags* graph = GetGraphSettings(inLink->GetLanguageContext());
    const bool ok = graph != nullptr && graph->InitSettings(inLink) && graph->CreateGraph(inLink, false);
    valuecmds::SetOK(inLink, ok);
}

// Redraws the context's current chart with changed options. fData holds pointers rather than
// copied values, so the labels and series are loaded again from their variables and checked anew.
void do_setgraph(runtime8zLink* inLink)
{
    VGraphSVG_8ztags* graph = GetGraphSettings(inLink->GetLanguageContext());
    const bool ok = graph != nullptr && graph->UpdateSettings(inLink) && graph->CreateGraph(inLink, true);
    valuecmds::SetOK(inLink, ok);
}

}   // namespace

// Parameter 2 is the chart kind or a settings object, 3 the labels, and 4 onward the series. A
// call with kind 1, one label array and two value arrays stores graphType 1, xAxisLabels and a
// yValues array of two pointers. Nothing is validated here; CheckSettings does that later.
bool VGraphSVG_8ztags::InitSettings(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> data = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> settings;
    int32_t kind = 0;
    if (GetLongOptParam(inLink, 2, kind)) {
        settings = AdoptRef(new VJSONObject());
        (void)settings->SetProperty(VString("graphType"), VJSONValue(double(kind)));
    } else {
        // The caller's own object: later options show in it.
        settings = AdoptRef(RetainJSONObjectParam(inLink, 2, false));
    }
    if (VRefPtr<V8ZPointer> labels = AdoptRef(graph_PointerToParam(inLink, 3)))
        (void)data->SetProperty(VString("xAxisLabels"), graph_PointerValue(labels.Get()));
    VRefPtr<VJSONArray> series = AdoptRef(new VJSONArray());
    for (int n = 4; n <= int(inLink->fParameterCount); ++n) {
        // A parameter that gives no pointer is skipped without leaving a gap, so the positions in
        // yValues can differ from the parameter numbers.
        if (VRefPtr<V8ZPointer> values = AdoptRef(graph_PointerToParam(inLink, n)))
            (void)series->Push(graph_PointerValue(values.Get()));
    }
    (void)data->SetProperty(VString("yValues"), VJSONValue(series.Get()));
    // Both members are replaced together, even by a null settings object. In that case the result
    // is false and UpdateSettings refuses to work until a later InitSettings supplies settings.
    fSettings = settings;
    fData = data;
    return fSettings && fData;
}

// Changes the stored settings in place, and needs an earlier InitSettings. Options beyond the
// parameter count keep their stored values, except the legend, which is rebuilt on each call. With
// five parameters the four bounds are written, the switches stay and the legend becomes empty.
bool VGraphSVG_8ztags::UpdateSettings(runtime8zLink* inLink)
{
    if (!fSettings)
        return false;
    const int count = int(inLink->fParameterCount);
    // The horizontal bounds keep their kind (a date becomes its JSON text).
    const char* bounds[] = {"xMin", "xMax"};
    for (int n = 2; n <= 3 && n <= count; ++n) {
        champvar_template<256> cell;
        GetParamCV(inLink, n, cell);
        VJSONValue value;
        if (CVToVJSONValue(cell, value, kCVJSON_DatesAsStrings) == 0)
            (void)fSettings->SetProperty(VString(bounds[n - 2]), value);
        // Released on each pass, whether or not the conversion worked, because the cell may own
        // its content.
        DisposeCV(&cell);
    }
    if (count >= 4)
        (void)fSettings->SetProperty(VString("yMin"), VJSONValue(double(GetLongParam(inLink, 4))));
    if (count >= 5)
        (void)fSettings->SetProperty(VString("yMax"), VJSONValue(double(GetLongParam(inLink, 5))));
    const char* switches[] = {"xProp", "xGrid", "yGrid"};
    // Parameter numbers map to names by position: 6 is xProp, 7 is xGrid and 8 is yGrid.
    for (int n = 6; n <= 8 && n <= count; ++n)
        (void)fSettings->SetProperty(VString(switches[n - 6]), VJSONValue::Bool(GetBoolParam(inLink, n)));
    VRefPtr<VJSONArray> legend = AdoptRef(new VJSONArray());
    for (int n = 9; n <= count; ++n) {
        VString label;
        if (GetStringParam(inLink, n, label))
            (void)legend->Push(VJSONValue(label));
    }
    (void)fSettings->SetProperty(VString("legendLabels"), VJSONValue(legend.Get()));
    return true;
}

// Returns 0 when the chart can be drawn, else the number of the first fault met. CheckSettings
// builds a message key from that number, so renumbering a case changes the message shown.
int32_t VGraphSVG_8ztags::_CheckSettings(VDBLanguageContext* inContext)
{
    if (!fSettings)
        return 3;
    if (!fData)
        return 2;
    const VJSONValue type = fSettings->GetProperty(VString("graphType"));
    // The negated comparison also rejects NaN, which would pass a plain "<= 0" test. 8 is accepted
    // and 8.5 is not.
    if (!type.IsNumber() || !(type.GetNumber() > 0) || type.GetNumber() > kGraphMaxKind)
        return 1;
    const int32_t kind = int32_t(type.GetNumber());

    V8ZPointer* labelsPointer = graph_PointerOf(fData->GetProperty(VString("xAxisLabels")));
    if (labelsPointer == nullptr)
        return 4;
    VRefPtr<VDataSource> labelsSource = AdoptRef(CreateDataSourceFromPointer(labelsPointer, inContext, 0));
    if (!labelsSource)
        return 4;
    VDataSource_array labels(labelsSource.Get());
    if (!labels._LoadArray())
        return 4;
    // Kept for later, as the label kind also decides which type the horizontal bounds must have.
    const bool realLabels = labels.CompatibleKind(kGraphKindReal);
    const bool timeLabels = labels.CompatibleKind(kGraphKindTime);
    const bool dateLabels = labels.CompatibleKind(kGraphKindDate);
    if (kind != kGraphFreeKind && !labels.CompatibleKind(kGraphKindText) && !realLabels && !dateLabels && !timeLabels)
        return 5;
    const int32_t labelCount = labels.GetCount();

    const VJSONValue seriesValue = fData->GetProperty(VString("yValues"));
    const VJSONArray* series = seriesValue.GetArray();
    if (series == nullptr || series->IsEmpty())
        return 6;
    if (series->GetCount() > size_t(kGraphMaxSeries))
        return 7;
    // Runs from the last series to the first, so with several bad series the last one decides the
    // fault. The decrement inside the test lets the unsigned index reach 0 and stop: three series
    // give 2, 1, 0.
    for (size_t n = series->GetCount(); n-- > 0;) {
        V8ZPointer* pointer = graph_PointerOf(series->GetAt(n));
        if (pointer == nullptr)
            return 8;
        VRefPtr<VDataSource> source = AdoptRef(CreateDataSourceFromPointer(pointer, inContext, 0));
        if (!source)
            return 8;
        VDataSource_array values(source.Get());
        if (!values._LoadArray())
            return 8;
        // Each fixed chart kind needs one value per label: 12 labels with a series of 11 values
        // give fault 9.
        if (kind != kGraphFreeKind && values.GetCount() != labelCount)
            return 9;
        if (!values.CompatibleKind(kGraphKindReal))
            return 10;
    }

    // Bounds are optional: a missing property passes, while one that is present must have the type
    // asked for.
    auto absentOr = [&](const char* inKey, bool (VJSONValue::*inTest)() const) {
        const VJSONValue value = fSettings->GetProperty(VString(inKey));
        return value.IsUndefined() || (value.*inTest)();
    };
    if (kind != kGraphFreeKind) {
        // Numeric and time labels take numeric bounds. Date labels take strings, the form in which
        // UpdateSettings stores dates. Labels that are only text leave xMin and xMax unchecked.
        if (realLabels || timeLabels) {
            if (!absentOr("xMin", &VJSONValue::IsNumber))
                return 11;
            if (!absentOr("xMax", &VJSONValue::IsNumber))
                return 12;
        } else if (dateLabels) {
            if (!absentOr("xMin", &VJSONValue::IsString))
                return 11;
            if (!absentOr("xMax", &VJSONValue::IsString))
                return 12;
        }
    }
    if (!absentOr("yMin", &VJSONValue::IsNumber))
        return 13;
    if (!absentOr("yMax", &VJSONValue::IsNumber))
        return 14;
    return 0;
}

bool VGraphSVG_8ztags::CheckSettings(runtime8zLink* inLink)
{
    const int32_t fault = _CheckSettings(inLink->GetLanguageContext());
    if (fault == 0)
        return true;
    // Fault 9 looks up the localized text "graphError9", which then fills the graphError parameter
    // of the one error number shared by all faults.
    const std::string key = "graphError" + std::to_string(fault);
    VValueBag parameters;
    (void)parameters.SetString(VValueBag::StKey("graphError"), gs(key.c_str(), ""));
    (void)ThrowError8Z(inLink->fBlock, kGraphErrorNumber, parameters);
    return false;
}

bool VGraphSVG_8ztags::CreateGraph(runtime8zLink* inLink, bool inUpdate)
{
    (void)inUpdate;   // both commands draw alike
    if (!CheckSettings(inLink))
        return false;
    const VJSONValue type = fSettings->GetProperty(VString("graphType"));
    if (!type.IsNumber())
        return false;
    const int32_t kind = int32_t(type.GetNumber());

    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_GraphTemplates, false, Get8ZApplicationFolderDatabase()));
    if (!folder)
        return false;
    VString source, part;
    const std::string partName = "Graph_" + std::to_string(kind) + "_Template.svg";
    // The common template comes first and the kind's own is appended, so kind 4 runs Graph_0
    // followed by Graph_4 as one text. Both files must read.
    if (!graph_ReadText(*folder, "Graph_0_Template.svg", source) || !graph_ReadText(*folder, partName.c_str(), part))
        return false;
    source += part;

    VDBLanguageContext* context = inLink->GetLanguageContext();
    if (context == nullptr)
        return false;
    VString output;
    {
        // Errors are silenced for the template run alone, and the mark catches those raised even
        // though Parse itself returns VE_OK.
        StLanguageContextErrorDisabler quiet(context);
        StErrorMark mark;
        V8ZTagsParser parser(context, std::string(), true, GetCurrent8ZTask());
        // The templates depend on this order: data in slot 1, settings in slot 2. Slot 0 stays
        // undefined.
        std::vector<champvar_template<256>> cells(3);
        cells[0] = champvar_template<256>{};
        cells[0].fKind = CV_Undefined;
        cells[1] = graph_ObjectCell(fData.Get());
        cells[2] = graph_ObjectCell(fSettings.Get());
        parser.SwapParameters(cells);
        if (parser.Parse(source, output) != VE_OK || mark.HasErrors())
            return false;
    }

    std::string bytes;
    {
        StErrorDrop drop;
        // Tidying is optional. When it fails, whatever it left in bytes is overwritten by the
        // untidied output.
        if (!graph_Tidy(output, bytes))
            bytes = output.ToStdString();
    }
    VPicture picture;
    bool ok = false;
    {
        StErrorDrop drop;
        VRefPtr<VPictureData> data;
        ok = VPictureData::Create(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VString(kGraphSVGKind),
                                  data) == VE_OK &&
             data->GetWidth() > 0 && data->ToPicture(picture) == VE_OK;
        // A picture that does not read is still handed over, as its text.
        if (!ok)
            (void)picture.FromPtr(bytes.data(), VSize(bytes.size()), VString(kGraphSVGKind));
    }
    // Parameter 1 is written even when the picture did not decode, but the command succeeds only
    // if both steps did.
    const bool written = SetVPictureParam(inLink, 1, picture);
    return ok && written;
}

void VGraphSVG_8ztags::_TrimNodeWhiteSpaces(xc::DOMNode* inNode)
{
    if (inNode == nullptr)
        return;
    for (xc::DOMNode* child = inNode->getLastChild(); child != nullptr;) {
        // Taken before the child is handled, because a blank text node is released below and could
        // no longer give its sibling.
        xc::DOMNode* previous = child->getPreviousSibling();
        if (child->getNodeType() == xc::DOMNode::TEXT_NODE) {
            VString text = XMLToVString(child->getNodeValue());
            text.RemoveWhiteSpaces();
            if (text.IsEmpty()) {
                // removeChild only detaches the node and hands it back; release then frees it.
                inNode->removeChild(child)->release();
            } else {
                child->setNodeValue(StXMLText(text));
            }
        } else {
            // Recursion reaches the text inside nested elements. Nodes without children, such as
            // comments and CDATA sections, come back unchanged.
            _TrimNodeWhiteSpaces(child);
        }
        child = previous;
    }
}

// Gives the context's one chart object, creating it on first use, which is how the second command
// finds what the first one stored. The pointer is borrowed: the local reference ends on return, so
// callers must not release it.
VGraphSVG_8ztags* GetGraphSettings(VDBLanguageContext* inContext)
{
    if (inContext == nullptr)
        return nullptr;
    if (auto* graph = static_cast<VGraphSVG_8ztags*>(lc_GetGraphSettings(inContext)))
        return graph;
    VRefPtr<VGraphSVG_8ztags> graph = AdoptRef(new VGraphSVG_8ztags());
    lc_SetGraphSettings(inContext, graph.Get());
    return graph.Get();
}

// Called from InstallPictureCommands, which registers the other picture commands.
void InstallGraphCommands()
{
    // Each number also has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {{kCmd_DrawGraph, &do_graphe},
                                                     {kCmd_SetGraphOptions, &do_setgraph}};
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
