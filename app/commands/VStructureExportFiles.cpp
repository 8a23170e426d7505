// The structure export files: the document composed by the database layer,
// the dialogs that ask where it goes, the HTML export's folder and its copy
// of the style sheet and pictures.
#include "app/commands/detail/VStructureExportFiles.h"

#include <string>
#include <vector>

#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "database/VDBStructureExport.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VFileDialog.h"
#include "platform/mac/ShellServices.h"
#include "security/VSecurityManager.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Exports the structure of the host database as XML, either as one file the user names or, given a
// style sheet, as a folder holding the document, the sheet and its pictures. The two entry points
// without a parameter only choose the sheet, null meaning plain XML, and
// ExportDBStructureToXSLTransformedFile does the work. It checks the user's access before anything
// is composed or asked. A cancelled dialog, or a failure with the document or the sheet, ends the
// export with false.
const char kStyleSheetName[] = "structure_to_html.xsl";

// The host database when the current user may export its structure.
V8ZDatabase_application* ExportingDatabase()
{
    V8ZDatabase_application* db = gDatabase_application;
    if (db == nullptr || db->GetDB8ZBase() == nullptr)
        return nullptr;
    // The retained reference is adopted, so it is released on every return. Without a security
    // manager the export is refused, just as when the user is not in the design access group.
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    if (!security || !ok2pass(security->GetDesignAccessGroup(), nullptr))
        return nullptr;
    return db;
}

bool WriteText(const VFilePath& inPath, const std::string& inText)
{
    VFile file(inPath);
    return file.SetContent(inText.data(), VSize(inText.size()), true) == VE_OK;
}

// The files of inFrom copied into inTo, replacing those of the same name.
void CopyFolderContents(const VFolder& inFrom, const VFolder& inTo)
{
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (inFrom.GetContents(files, folders) != VE_OK)
        return;
    // Copy results are ignored, so one failing picture does not stop the others. Subfolders are
    // listed but not copied.
    for (const VRefPtr<VFile>& file : files)
        (void)file->CopyTo(inTo, nullptr, true);
}

}   // namespace

void ExportDBStructureToXMLFile() { (void)ExportDBStructureToXSLTransformedFile(nullptr); }

void ExportDBStructureToHTMLFile()
{
    VRefPtr<VFile> sheet;
    if (gDatabase_application != nullptr) {
        VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_Database, false, nullptr));
        if (folder) {
            VFilePath path = folder->GetPath();
            path.ToSubFile(VString(kStyleSheetName));
            VRefPtr<VFile> own = AdoptRef(new VFile(path));
            // Only a sheet that exists in the database's folder is taken; otherwise sheet stays
            // null and the localized one is looked up below.
            if (own->Exists())
                sheet = own;
        }
    }
    // When this finds nothing either, the null sheet makes the call below a plain XML export with
    // its save dialog.
    if (!sheet && gDatabase_dial8z != nullptr)
        if (V8ZLocalizationManager* localization = gDatabase_dial8z->GetLocalizationManager())
            sheet = AdoptRef(localization->RetainLocalizationFile(VString(kStyleSheetName)));
    (void)ExportDBStructureToXSLTransformedFile(sheet.Get());
}

bool ExportDBStructureToXSLTransformedFile(VFile* inStyleSheet)
{
    V8ZDatabase_application* db = ExportingDatabase();
    if (db == nullptr)
        return false;
    VString name;
    db->GetName(name, true);
    const VString identifier(kDBStructureDTDIdentifier);
    if (inStyleSheet == nullptr) {
        std::string text;
        // Composed before the dialog opens, so the user is not asked for a file name when there is
        // no text to write. The empty sheet name goes with the absence of a style sheet.
        if (!db_ComposeStructureExport(db->GetDB8ZBase(), identifier, VString(), text))
            return false;
        VPutFileDialog dialog;
        VString fileName = name;
        fileName += ".xml";
        dialog.SetDefaultFileName(fileName);
        VFilePath path;
        if (!dialog.RunAndGetFilePath(path))
            return false;
        return WriteText(path, text);
    }

    VGetFolderDialog chooser;
    VString prompt;
    Localize8ZString("Export Label 1", prompt);
    chooser.SetMessage(prompt);
    VFilePath chosen;
    if (!chooser.RunAndGetFilePath(chosen))
        return false;
    VString folderName = name;
    folderName += " Structure Export";
    VFilePath exportPath = chosen;
    // With the name "Sales", the chosen folder receives "Sales Structure Export", and the document
    // in it is "Sales.xml".
    exportPath.ToSubFolder(folderName);
    VFolder exportFolder(exportPath);
    // A folder left by an earlier export is reused; creation is tried only when none exists.
    if (!exportFolder.Exists() && exportFolder.Create() != VE_OK)
        return false;
    std::string text;
    VString sheetName;
    // The composer gets the bare file name, not the path, because the sheet is copied into the
    // same folder as the document.
    inStyleSheet->GetPath().GetFileName(sheetName);
    if (!db_ComposeStructureExport(db->GetDB8ZBase(), identifier, sheetName, text))
        return false;
    if (inStyleSheet->CopyTo(exportFolder, nullptr, true) != VE_OK)
        return false;
    VFilePath document = exportPath;
    VString documentName = name;
    documentName += ".xml";
    document.ToSubFile(documentName);
    if (!WriteText(document, text))
        return false;
    // The pictures the style sheet shows.
    VFilePath imagesPath = exportPath;
    imagesPath.ToSubFolder(VString("images"));
    VFolder images(imagesPath);
    // Pictures are optional: if either folder is unavailable the export goes on without them and
    // still returns true.
    if (images.Exists() || images.Create() == VE_OK) {
        VRefPtr<VFolder> resources = AdoptRef(Retain8ZFolder(eFolder_ApplicationResources, false, nullptr));
        if (resources) {
            VFilePath source = resources->GetPath();
            source.ToSubFolder(VString("Images")).ToSubFolder(VString("StructureEditor"));
            VFolder pictures(source);
            if (pictures.Exists())
                CopyFolderContents(pictures, images);
        }
    }
    VString question;
    Localize8ZString("Export Label 2", question);
    // The answer only decides whether the browser opens; the files are already written, so the
    // result is true either way.
    if (opening_Confirm(question))
        (void)DoOpenFileInBrowser(document, nullptr);
    return true;
}

}   // namespace ovak
