// The simple import and export commands of the language: export and import
// of the table's records in DIF (84, 86), SYLK (85, 87) and delimited text
// (167, 168), with the process's field and record delimiters, the table's
// default field lists, the OK and Document variables set from the result.
#include "importexport/IECommands.h"

#include <filesystem>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "importexport/IEEntryPoints.h"
#include "importexport/formats/detail/IEFormats.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8ZSQLExport.h"
#include "platform/gui/VFileDialog.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak::ie {

namespace {

// The settings of a command run: no named character set (the process's
// set applies), the process's delimiters, the platform from a record
// delimiter other than CR.
void CommandSettings(VDBLanguageContext* inContext, IE_Settings& ioSettings)
{
    ioSettings.SetEncoding(VString());
    ioSettings.SetDefaultDelimit(inContext);
    const uint8_t record = uint8_t(ioSettings.GetRecordDelimiter()[0]);
    if (record != 13)
        ioSettings.SetPlatform(IE_Settings::PlatformOfLineEnding(record));
}

}   // namespace

bool DoCmdExport(VDBLanguageContext* inContext, const VString& inFile, int16_t inTable, uint8_t inFormat,
                 VString& outPath)
{
    outPath.Clear();
    VDB8ZTableProxy* proxy = GetCritHandle(inTable);
    if (proxy == nullptr || inFile.IsEmpty())
        return false;
    IE_Settings settings(inTable, false);
    CommandSettings(inContext, settings);
    settings.SetFormat(inFormat);
    settings.SetAllRecords(false);
    settings.SetFilePath(inFile);
    IE* engine = settings.NewIEForFormat(inFormat, inContext);
    if (engine == nullptr)
        return false;
    // The output form's fields; the table's own when it has no output form
    // or the form binds none (the records would be written empty).
    if (!settings.ExportFieldsFromForm(inContext))
        settings.ExportFieldsFromDefaults(engine, proxy);
    (void)engine->InitBaseRecord();
    if (engine->GetAbsRecordCount() == 0) {
        IE::IE_Message(1);
        outPath = inFile;
        return true;
    }
    if (!engine->DoExport())
        return false;
    outPath = inFile;
    return true;
}

bool DoCmdImport(VDBLanguageContext* inContext, const VString& inFile, int16_t inTable, uint8_t inFormat,
                 VString& outPath)
{
    outPath.Clear();
    VDB8ZTableProxy* proxy = GetCritHandle(inTable);
    std::error_code ec;
    if (proxy == nullptr || inFile.IsEmpty())
        return false;
    // A file that is not there or not of the format is refused with an
    // error naming it, never with a bare false.
    if (!std::filesystem::is_regular_file(inFile.ToStdString(), ec)) {
        IE::IE_Alert(6, 0, inFile);
        return false;
    }
    IE_Settings settings(inTable, true);
    CommandSettings(inContext, settings);
    settings.SetFilePath(inFile);
    IE* engine = settings.NewIEForFormat(inFormat, inContext);
    if (engine == nullptr || engine->ReadHeader() != kIE_OK) {
        IE::IE_Alert(6, 0, inFile);
        return false;
    }
    (void)engine->BuildCurrentRecord();
    if (!settings.ImportFieldsFromForm(inContext))
        settings.ImportFieldsFromDefaults(proxy, true);
    if (!engine->DoImport())
        return false;
    outPath = inFile;
    return true;
}

void do_ImportExport(runtime8zLink* inLink)
{
    int16_t table = 0;
    const int next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VString path;
    if (next <= inLink->fParameterCount && !GetStringParam(inLink, next, path))
        return;
    uint8_t format = kIE_Text;
    bool import = false;
    switch (inLink->GetCommandNumber()) {
        case kCmd_ExportInterchangeFormat:
            format = kIE_DIF;
            break;
        case kCmd_ExportAsSpreadsheetLink:
            format = kIE_SYLK;
            break;
        case kCmd_ImportInterchangeFormat:
            format = kIE_DIF;
            import = true;
            break;
        case kCmd_ImportSpreadsheetLink:
            format = kIE_SYLK;
            import = true;
            break;
        case kCmd_ImportDelimitedText:
            import = true;
            break;
        default:
            break;
    }
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VString used;
    const bool ok =
        import ? DoCmdImport(context, path, table, format, used) : DoCmdExport(context, path, table, format, used);
    if (auto* interpreted = VDBLanguageContext_interpreted::From(context)) {
        interpreted->SetDocumentVariable(used);
        interpreted->SetOKVariable(ok);
    }
}

namespace {

// The folder and the numbers of the SQL exports from position inNumber: the
// folder (empty text asks for one), then an optional count of rows a
// statement, a size limit in kilobytes and a third number. Document is
// set to the folder's path; false without a folder.
bool ParseExportSQLParams(runtime8zLink* inLink, int inNumber, VRefPtr<VFolder>& outFolder,
                          DB8ZSQLExportOptions& outOptions)
{
    VString text;
    if (inNumber > inLink->fParameterCount || !GetStringParam(inLink, inNumber, text))
        return false;
    if (text.IsEmpty()) {
        VGetFolderDialog dialog;
        VFilePath chosen;
        if (!dialog.RunAndGetFilePath(chosen))
            return false;
        outFolder = AdoptRef(new VFolder(chosen));
    } else {
        VFolder* folder = nullptr;
        const bool found = RetainVFolderParam(inLink, inNumber, true, false, folder);
        outFolder = AdoptRef(folder);
        if (!found || !outFolder || !outFolder->Exists())
            return false;
    }
    const int count = inLink->fParameterCount;
    if (inNumber + 1 <= count)
        outOptions.fRowsPerStatement = GetLongParam(inLink, inNumber + 1);
    if (inNumber + 2 <= count) {
        const int32_t kilobytes = GetLongParam(inLink, inNumber + 2);
        // 1024 times it must fit a signed 32-bit size.
        outOptions.fMaxFileSize = kilobytes > 0 && kilobytes < 2097152 ? int64_t(kilobytes) * 1024 : 0;
    }
    if (inNumber + 3 <= count)
        outOptions.fThird = GetLongParam(inLink, inNumber + 3);
    if (auto* interpreted = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        interpreted->SetDocumentVariable(outFolder->GetPath().GetPath());
    return true;
}

void SetOK(runtime8zLink* inLink, bool inOK)
{
    if (auto* interpreted = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        interpreted->SetOKVariable(inOK);
}

VRefPtr<V8ZProgressIndicator> ExportProgress() { return AdoptRef(V8ZProgressIndicator::CreateStdProgress(0, 0)); }

}   // namespace

// 1064: the selection of a table as SQL files in a folder.
void do_ExportSelectionAsSQL(runtime8zLink* inLink)
{
    SetOK(inLink, false);
    int16_t table = 0;
    const int next = ParseFirstTableParam(inLink, table, true);
    VDBTableContext* context = table != 0 ? inLink->GetTableContext(table) : nullptr;
    if (context == nullptr)
        return;
    VRefPtr<VFolder> folder;
    DB8ZSQLExportOptions options;
    if (!ParseExportSQLParams(inLink, next, folder, options))
        return;
    CDB8ZSelection* selection = context->GetDB8ZSelection();
    CDB8ZTable* engineTable = context->GetDB8ZTable();
    if (selection == nullptr || engineTable == nullptr) {
        SetOK(inLink, true);
        return;
    }
    VRefPtr<V8ZProgressIndicator> progress = ExportProgress();
    SetOK(inLink, DB8ZExportSelectionAsSQL(engineTable, selection, context->GetDB8ZBaseContext(), *folder,
                                           progress.Get(), options) == VE_OK);
}

// 1065: every table of the database as SQL files in a folder.
void do_ExportBaseAsSQL(runtime8zLink* inLink)
{
    SetOK(inLink, false);
    VRefPtr<VFolder> folder;
    DB8ZSQLExportOptions options;
    if (!ParseExportSQLParams(inLink, 1, folder, options))
        return;
    V8ZDatabase* db = tableparams::Database(inLink);
    VDBLanguageContext* language = runtime8zLink::LanguageContextOf(inLink);
    VDBBaseContext* base = language != nullptr ? language->GetParentOwner()->GetAttachedBaseContext() : nullptr;
    if (db == nullptr || db->GetDB8ZBase() == nullptr || base == nullptr)
        return;
    VRefPtr<V8ZProgressIndicator> progress = ExportProgress();
    SetOK(inLink, DB8ZExportBaseAsSQL(db->GetDB8ZBase(), base->GetDB8ZBaseContext(), *folder, progress.Get(),
                                      options) == VE_OK);
}

void importexport_InstallCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {{kCmd_ExportInterchangeFormat, &do_ImportExport},
                                                     {kCmd_ExportAsSpreadsheetLink, &do_ImportExport},
                                                     {kCmd_ImportInterchangeFormat, &do_ImportExport},
                                                     {kCmd_ImportSpreadsheetLink, &do_ImportExport},
                                                     {kCmd_ExportDelimitedText, &do_ImportExport},
                                                     {kCmd_ImportDelimitedText, &do_ImportExport},
                                                     {kCmd_ImportWithSettings, &do_Import},
                                                     {kCmd_ExportWithSettings, &do_Export},
                                                     {kCmd_ExportSelectionAsSql, &do_ExportSelectionAsSQL},
                                                     {kCmd_ExportBaseAsSql, &do_ExportBaseAsSQL}};
    AddCommandHandlers(kHandlers);
}

void importexport_Install() { importexport_InstallCommands(); }

}   // namespace ovak::ie
