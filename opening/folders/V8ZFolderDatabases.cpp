// The folder lookups' description of the host database (see the header).
#include "opening/folders/V8ZFolderDatabases.h"

#include "opening/V8ZDatabase_application.h"
#include "opening/host/V8ZOpeningSettings.h"

namespace ovak {

void Make8ZFolderDatabase(const V8ZDatabase_application* inDatabase, St8ZFolderDatabase& outDescription)
{
    outDescription = St8ZFolderDatabase();
    if (inDatabase == nullptr)
        return;
    outDescription.fStructureFile = VRefPtr<VFile>(inDatabase->GetStructureFile());
    outDescription.fDataFile = VRefPtr<VFile>(inDatabase->GetDataFile());
    outDescription.fIsRemote = inDatabase->IsHostDatabaseRemote();
    inDatabase->GetName(outDescription.fName, false);
    VFile* structure = inDatabase->GetStructureFile();
    if (structure == nullptr)
        return;
    if (V8ZProject* own = inDatabase->GetProject()) {
        // The database's own project: a packed one's is that of its unpacked
        // copy, whose resources the archive file does not have. Its package
        // stays the folder that holds the archive: settings, logs and
        // backups are kept beside it, as the opening reads them.
        outDescription.fProject = VRefPtr<V8ZProject>(own);
        VFilePath package;
        if (opening_GetPackageFolder(*structure, package))
            outDescription.fPackageFolder = AdoptRef(new VFolder(package));
        else
            outDescription.fPackageFolder = VRefPtr<VFolder>(own->GetPackageFolder());
        outDescription.fResourcesFolder = AdoptRef(inDatabase->RetainResourcesFolder());
        return;
    }
    if (inDatabase->IsProject()) {
        outDescription.fProject = AdoptRef(V8ZProject::Create(structure, nullptr));
        outDescription.fPackageFolder = AdoptRef(V8ZProject::RetainPackageFolderFromStructureFile(structure));
    } else {
        outDescription.fPackageFolder = AdoptRef(structure->RetainParentFolder());
    }
    if (outDescription.fPackageFolder)
        outDescription.fResourcesFolder =
            VRefPtr<VFolder>(new VFolder(*outDescription.fPackageFolder, VString("Resources")), false);
}

}  // namespace ovak
