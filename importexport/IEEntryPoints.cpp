// Settings-driven import and export: one IE_Settings per call, loaded from
// the caller's bag, an engine for the file, the field lists of the bag (or
// the defaults), then one run of the engine. Commands 665 and 666 read their
// settings from a text or a BLOB parameter and write them back when asked.
#include "importexport/IEEntryPoints.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"
#include "importexport/dialog/VIEDialogDelegate.h"
#include "importexport/dialog/detail/VIEDialogSettings.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VFileDialog.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"

namespace ovak::ie {

namespace {

// Names the root element both when a settings text is read and when it is written back, so a text
// produced by one call can be the parameter of the next.
constexpr const char* kSettingsRoot = "settings-import-export";

// Starts with null pointers, so a caller has to test the pointer it needs before each call.
IE_XMLServices& XMLServices()
{
    static IE_XMLServices sServices;
    return sServices;
}

int16_t FirstTable()
{
    const short last = GetLastTableNo();
    // Numbers without a proxy are skipped: if 1 and 2 have none and 3 has one, the result is 3.
    // The test t > 0 ends the loop when last is 32767, because incrementing a short from there
    // gives a negative number, which would still be <= last.
    for (short t = 1; t <= last && t > 0; ++t)
        if (GetCritHandle(t) != nullptr)
            return t;
    return 0;
}

bool IsRegularFile(const VString& inPath)
{
    // With the error_code argument, a path that can't be examined gives false instead of throwing.
    // A missing file or a folder gives false too.
    std::error_code ec;
    return !inPath.IsEmpty() && std::filesystem::is_regular_file(inPath.ToStdString(), ec);
}

// outPath is written only after a file was chosen. A cancelled dialog and a choice that is not a
// file both return false and leave it as it was.
bool AskOpenFile(VString& outPath)
{
    VGetFileDialog dialog;
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
        return false;
    outPath = chosen.GetPath();
    return true;
}

bool AskSaveFile(VString& outPath)
{
    VPutFileDialog dialog;
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
        return false;
    outPath = chosen.GetPath();
    return true;
}

bool HostRunsCompiled()
{
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr && host->IsCompiled();
}

// The engine of the settings' format on their file, with the file's header
// read; null when the file is not of that format.
IE* OpenImportEngine(IE_Settings& ioSettings, VDBLanguageContext* inContext)
{
    ioSettings.ImportFields().clear();
    // The settings keep the engine, and the caller only borrows the pointer. It must not be used
    // after DropEngine or once the settings are gone.
    IE* engine = ioSettings.NewIEForFormat(ioSettings.GetFormat(), inContext);
    if (engine == nullptr || engine->ReadHeader() != kIE_OK) {
        ioSettings.DropEngine();
        return nullptr;
    }
    return engine;
}

// Shows the dialog on the settings of a run: the work bag is the caller's
// (or a new one), emptied and filled with the settings; after a validated
// dialog it holds the dialog's settings. False when it was not validated.
template <class Delegate>
bool ShowDialog(VDBLanguageContext* inContext, bool inUseVirtualStructure, IE_Settings& inSettings,
                VValueBag* ioSettings, VRefPtr<VValueBag>& outWork, VString* outPath)
{
    outWork = ioSettings != nullptr ? VRefPtr<VValueBag>(ioSettings) : AdoptRef(new VValueBag());
    // This may be the very bag the settings were loaded from, so all loading from it must be
    // finished before this call. After a cancelled dialog the caller's bag holds the run's
    // settings as saved on the next line, not its former content.
    outWork->Destroy();
    inSettings.SaveSettingsToBag(outWork.Get());
    VIEDialogSettings model(inContext, inSettings.IsForImport(), inUseVirtualStructure);
    model.FromBag(*outWork);
    if (ioSettings == nullptr)
        model.HackUnbindableDefaultFromEngine();
    if (!Delegate::Show(&model))
        return false;
    *outWork = *model.GetBag();
    // The import passes null here because it takes its path from inFile or from the work bag; the
    // export needs the path to decide whether to ask for a file.
    if (outPath != nullptr)
        *outPath = model.GetFilePath();
    return true;
}

}   // namespace

void SetXMLServices(const IE_XMLServices& inServices) { XMLServices() = inServices; }

void InitializeEmptyBagSettings(VDBLanguageContext* inContext, VValueBag* ioSettings)
{
    if (ioSettings == nullptr || !ioSettings->IsEmpty())
        return;
    // These values stay when the context is not an interpreted one. They are stored as decimal
    // text, so the bag then receives "9" for the field and "13" for the record.
    unsigned short field = 9, record = 13;
    if (auto* context = VDBLanguageContext_interpreted::From(inContext))
        context->GetImportDelimiters(&field, &record);
    VRefPtr<VValueBag> text(new VValueBag(), false);
    (void)text->SetString(VValueBag::StKey("delimiter_record"), VString(std::to_string(record).c_str()));
    (void)text->SetString(VValueBag::StKey("delimiter_field"), VString(std::to_string(field).c_str()));
    (void)ioSettings->AddElement(VValueBag::StKey("text_settings"), text.Get());
}

// An interactive call only prepares settings and shows the dialog, then calls itself once with
// inInteractive false. Both passes go through the same steps: find the path, load the settings,
// open an engine on the file, then build the field list, which relies on the engine's current
// record.
bool DoImport(bool inUseVirtualStructure, VDBLanguageContext* inContext, const VString& inFile, VValueBag* ioSettings,
              bool inInteractive, VString& outPath)
{
    const int16_t firstTable = FirstTable();
    IE_Settings settings(firstTable, true);
    settings.SetDefaultDelimit(inContext);

    // The file: given, asked for, or named by the bag.
    VString path = inFile;
    // An interactive call with no file asks straight away and does not look at the bag's
    // "file_path". Only a silent run reads it.
    if (path.IsEmpty()) {
        if (inInteractive) {
            if (!AskOpenFile(path))
                return false;
        } else {
            VString fromBag;
            if (ioSettings != nullptr)
                (void)ioSettings->GetString(VValueBag::StKey("file_path"), fromBag);
            path = fromBag;
        }
    }
    // An interactive run leaves outPath untouched when it fails; a silent one empties it, so the
    // caller can't take an old path for the imported file.
    const auto fail = [&]() {
        if (!inInteractive)
            outPath.Clear();
        return false;
    };
    // An empty path fails without an alert, since there is no name to show.
    if (!IsRegularFile(path)) {
        if (!path.IsEmpty())
            IE::IE_Alert(6, 0, path);
        return fail();
    }
    settings.SetFilePath(path);

    if (ioSettings != nullptr) {
        // Has to come before the load, so that delimiters added to an empty bag reach the
        // settings.
        InitializeEmptyBagSettings(inContext, ioSettings);
        (void)settings.LoadSettingsFromBag(ioSettings);
        // Set again after the load, so that the path checked above is used whatever "file_path"
        // the bag holds.
        settings.SetFilePath(path);
        if (settings.GetTable() <= 0 && !settings.GetCreateTable())
            settings.SetTable(firstTable);
        // A new table: refused outright while the database runs compiled
        // (its code was built against the structure it has).
        if (settings.GetCreateTable() && HostRunsCompiled()) {
            IE::IE_Alert(16, 0, VString());
            return fail();
        }
        // The format comes from the settings here; without a bag, the other branch lets
        // NewIEForFile pick the engine from the file.
        if (OpenImportEngine(settings, inContext) == nullptr) {
            IE::IE_Alert(6, 0, path);
            return fail();
        }
        (void)settings.GetEngine()->BuildCurrentRecord();
        // An empty "field" array counts as none, and the columns then get the default links.
        const VBagArray* fields = ioSettings->GetElements(VValueBag::StKey("field"));
        if (fields != nullptr && !fields->IsEmpty())
            (void)settings.LoadImportFieldsFromBag(ioSettings);
        else
            settings.ImportFieldsFromDefaults(GetCritHandle(settings.GetTable()), true);
    } else {
        if (settings.NewIEForFile(inContext) == nullptr) {
            IE::IE_Alert(6, 0, path);
            return fail();
        }
        (void)settings.GetEngine()->BuildCurrentRecord();
        settings.ImportFieldsFromDefaults(GetCritHandle(settings.GetTable()));
    }
    if (inInteractive) {
        // The dialog edits the settings; the import itself is a second,
        // non-interactive run with the validated settings.
        VRefPtr<VValueBag> work;
        if (!ShowDialog<VIEImportDelegate>(inContext, inUseVirtualStructure, settings, ioSettings, work, nullptr))
            return false;
        settings.DropEngine();
        // inFile is passed on unchanged. When it is empty, the nested run takes the path from
        // "file_path" in the work bag.
        return DoImport(inUseVirtualStructure, inContext, inFile, work.Get(), false, outPath);
    }
    // A table that is still to be created has no proxy yet, so only an existing target is checked.
    if (!settings.GetCreateTable() && GetCritHandle(settings.GetTable()) == nullptr)
        return fail();

    if (!settings.GetEngine()->DoImport())
        return fail();
    outPath = settings.GetFilePath();
    return true;
}

bool DoExport(bool inUseVirtualStructure, VDBLanguageContext* inContext, const VString& inFile, int16_t inTable,
              VValueBag* ioSettings, bool inInteractive, VString& outPath)
{
    // Emptied first, so every early return below leaves no path, including those that return true
    // without writing a file.
    outPath.Clear();
    IE_Settings settings(inTable, false);
    settings.SetDefaultDelimit(inContext);
    // The process's XML options, which the settings' own may override.
    if (XMLServices().fPictureAsPNG != nullptr)
        settings.SetBinaryEncodings(settings.GetEncodeBinaryAsBase64(), XMLServices().fPictureAsPNG(inContext));
    bool bagFields = false;
    if (ioSettings != nullptr) {
        InitializeEmptyBagSettings(inContext, ioSettings);
        (void)settings.LoadSettingsFromBag(ioSettings);
        // A table found in the settings wins over inTable: with 3 in the settings and 5 in
        // inTable, table 3 is exported. The nested run depends on this, as it gets the original
        // inTable along with a work bag in which the dialog may have chosen another table.
        if (inTable > 0 && settings.GetTable() <= 0)
            settings.SetTable(inTable);
        const VBagArray* fields = ioSettings->GetElements(VValueBag::StKey("field"));
        bagFields = fields != nullptr && !fields->IsEmpty();
    }
    // Neither the caller nor the bag names a table: the first one, as the
    // dialog would offer it.
    if (settings.GetTable() <= 0)
        settings.SetTable(FirstTable());
    VDB8ZTableProxy* proxy = GetCritHandle(settings.GetTable());
    if (proxy == nullptr)
        return false;
    // A given file replaces the one from the bag; an empty name leaves the bag's path in force.
    if (!inFile.IsEmpty())
        settings.SetFilePath(inFile);
    IE* engine = settings.NewIEForFormat(settings.GetFormat(), inContext);
    if (engine == nullptr)
        return true;   // a format without an engine writes nothing
    if (bagFields)
        (void)settings.LoadExportFieldsFromBag(ioSettings);
    else
        settings.ExportFieldsFromDefaults(engine, proxy);

    if (inInteractive) {
        VRefPtr<VValueBag> work;
        VString path;
        if (!ShowDialog<VIEExportDelegate>(inContext, inUseVirtualStructure, settings, ioSettings, work, &path))
            return false;
        // The path is settled here, so the nested run receives a name and does not ask again.
        if (path.IsEmpty() && !AskSaveFile(path))
            return true;   // no file chosen: nothing written
        return DoExport(inUseVirtualStructure, inContext, path, inTable, work.Get(), false, outPath);
    }
    (void)engine->InitBaseRecord();
    // Counted before a path is asked for, so that this run doesn't request a file it would not
    // write.
    if (engine->GetAbsRecordCount() == 0) {
        IE::IE_Message(1);
        return true;
    }
    if (settings.GetFilePath().IsEmpty()) {
        VString chosen;
        if (!AskSaveFile(chosen))
            return true;
        settings.SetFilePath(chosen);
    }
    if (!engine->DoExport())
        return false;
    outPath = settings.GetFilePath();
    return true;
}

// With no bag passed, the dialog works on a new one that is dropped afterwards, so nothing carries
// over to the next menu import.
bool ImportFromMenu(VDBLanguageContext* inContext)
{
    VString path;
    return DoImport(false, inContext, VString(), nullptr, true, path);
}

VValueBag* RetainMenuExportSettings()
{
    static std::mutex sMutex;
    static std::map<uint32_t, VRefPtr<VValueBag>> sByProcess;
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    const uint32_t process = task != nullptr ? task->GetUniqueID() : 0;
    // Calls from several processes share the map. The lock covers only finding or adding the
    // entry; the bag is used after it is released.
    std::lock_guard<std::mutex> lock(sMutex);
    VRefPtr<VValueBag>& bag = sByProcess[process];
    if (!bag)
        bag = AdoptRef(new VValueBag());
    // The map keeps its own reference and this one is for the caller, who must release it. Without
    // it, the caller's release would free the bag while the map still points to it.
    bag->Retain();
    return bag.Get();
}

bool ExportFromMenu(VDBLanguageContext* inContext, int16_t inTable)
{
    // AdoptRef takes over the reference just retained. The dialog writes validated settings into
    // this same bag, which is how the next export finds them.
    VRefPtr<VValueBag> settings = AdoptRef(RetainMenuExportSettings());
    VString path;
    return DoExport(false, inContext, VString(), inTable, settings.Get(), true, path);
}

namespace {

bool IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

// Reads the document name and the settings parameter of 665 and 666.
struct IEParams {
    VString fDocument;
    VRefPtr<VValueBag> fSettings;
    bool fDialog = true;
    bool fWriteBack = false;
    VString fDOMReference;   // the DOM element the settings came from
};

// The parameter count sets the mode. One parameter shows the dialog without settings; two show it
// only if the document name is empty, so "a.txt" with settings runs silently; three show it
// whatever the name and ask for write-back. False means a parameter could not be read, and the
// command then stops.
bool GetIEParams(runtime8zLink* inLink, IEParams& outParams)
{
    if (!GetStringParam(inLink, 1, outParams.fDocument))
        return false;
    const int count = inLink->fParameterCount;
    if (count != 2 && count != 3)
        return true;
    if (count == 2)
        outParams.fDialog = outParams.fDocument.IsEmpty();
    outParams.fWriteBack = count == 3;
    const uint8_t kind = GetParamKind(inLink, 2);
    if (IsTextKind(kind)) {
        VString text;
        if (!GetStringParam(inLink, 2, text))
            return false;
        // Only a text that starts with the XML declaration is parsed as settings. Anything else is
        // tried as a DOM reference when that service is installed.
        if (text.BeginsWith(VString("<?xml"))) {
            outParams.fSettings = AdoptRef(CreateBagFromXML(text, VString(kSettingsRoot)));
        } else if (XMLServices().fReadDOMSettings != nullptr) {
            // A reference to a DOM element of the process.
            outParams.fSettings = AdoptRef(XMLServices().fReadDOMSettings(inLink, text));
            // Remembered only when the read gave a bag, so write-back goes to an element that was
            // found.
            if (outParams.fSettings)
                outParams.fDOMReference = text;
        }
    } else if (kind == CV_Blob) {
        VMemoryBuffer<> buffer;
        if (!GetBlobParam(inLink, 2, buffer))
            return false;
        // An empty BLOB raises no alert and simply means no settings. One that can't be read
        // raises alert 14, and the run goes on without settings.
        if (buffer.GetDataSize() > 0) {
            outParams.fSettings =
                AdoptRef(IE_Settings::CreateBagFromSettingsBuffer(buffer.GetDataPtr(), size_t(buffer.GetDataSize())));
            if (outParams.fSettings == nullptr)
                IE::IE_Alert(14, 0, VString());
        }
    } else {
        IE::IE_Alert(11, 0, VString());
    }
    // Write-back needs a bag even when none was supplied: the dialog fills this one in place, and
    // RunWithSettings then reads it.
    if (outParams.fWriteBack && outParams.fSettings == nullptr)
        outParams.fSettings = AdoptRef(new VValueBag());
    return true;
}

// Writes the bag back into parameter 2: XML text, as UTF-8 bytes for a BLOB.
void SetIEParams(runtime8zLink* inLink, const VValueBag& inSettings)
{
    std::string xml;
    MakeBagXMLDocument(inSettings, VString(kSettingsRoot), VString(), xml);
    // A BLOB receives exactly xml.size() bytes, with no terminating zero.
    if (GetParamKind(inLink, 2) == CV_Blob)
        (void)SetBlobParam(inLink, 2, xml.data(), int64_t(xml.size()));
    else
        SetStringParam(inLink, 2, VString(std::string_view(xml)));
}

void RunWithSettings(runtime8zLink* inLink, bool inImport)
{
    IEParams params;
    if (!GetIEParams(inLink, params))
        return;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VString used;
    const bool ok = inImport
                        ? DoImport(true, context, params.fDocument, params.fSettings.Get(), params.fDialog, used)
                        : DoExport(true, context, params.fDocument, 0, params.fSettings.Get(), params.fDialog, used);
    // Both variables are set on failure as well as success, but not when reading the parameters
    // failed above.
    if (auto* interpreted = VDBLanguageContext_interpreted::From(context)) {
        interpreted->SetDocumentVariable(used);
        interpreted->SetOKVariable(ok);
    }
    if (ok && params.fWriteBack && params.fSettings != nullptr) {
        // When the DOM element takes the settings, parameter 2 keeps its reference. If that write
        // is not possible or fails, the XML replaces the content of parameter 2 instead.
        if (!params.fDOMReference.IsEmpty() && XMLServices().fWriteDOMSettings != nullptr &&
            XMLServices().fWriteDOMSettings(inLink, params.fDOMReference, *params.fSettings))
            return;
        SetIEParams(inLink, *params.fSettings);
    }
}

}   // namespace

void do_Import(runtime8zLink* inLink) { RunWithSettings(inLink, true); }
void do_Export(runtime8zLink* inLink) { RunWithSettings(inLink, false); }

}   // namespace ovak::ie
