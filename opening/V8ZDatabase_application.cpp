// Opening of the host database: the checks made before the engine opens the
// files. A packed project must be a readable ZIP archive holding a project
// file; a data file to create is made empty (an empty file is a valid empty
// database for the engine), with its folders.
#include "opening/V8ZDatabase_application.h"

#include <fcntl.h>
#include <unistd.h>

#include <unzip.h>

#include "platform/core/VError.h"
#include "platform/core/VFolder.h"

namespace ovak {

V8ZDatabase_application* gDatabase_application = nullptr;

V8ZDatabase_application::V8ZDatabase_application(VFile* inStructure, VFile* inData, bool inIsProject,
                                                 bool inHasMenuBar)
    : fStructure(inStructure), fData(inData), fIsProject(inIsProject), fHasMenuBar(inHasMenuBar)
{
}

V8ZDatabase_application::~V8ZDatabase_application() = default;

void V8ZDatabase_application::GetName(VString& outName, bool inWithoutExtension) const
{
    outName.Clear();
    if (!fStructure)
        return;
    if (inWithoutExtension)
        fStructure->GetNameWithoutExtension(outName);
    else
        fStructure->GetName(outName);
}

void SetHostDatabase(V8ZDatabase_application* inDatabase)
{
    if (inDatabase != nullptr)
        inDatabase->Retain();
    V8ZDatabase_application* old = gDatabase_application;
    gDatabase_application = inDatabase;
    if (old != nullptr)
        old->Release();
}

namespace opening_detail {

VError PushFileError(VError inCode, const VFilePath& inPath, const char* inWhat)
{
    VString text(inWhat);
    text.AppendString(VString(" \""));
    text.AppendString(inPath.GetPath());
    text.AppendString(VString("\""));
    auto* err = new VErrorBase(inCode);
    err->SetMessage(text);
    err->SetString("path", inPath.GetPath());
    _PushRetainedError(err);
    return inCode;
}

bool IsReadable(const VFilePath& inPath)
{
    int fd = ::open(inPath.GetPath().ToStdString().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// Looks through the archive's entry names: a project file must be there.
bool CheckPackedProject(const VFilePath& inPath, bool& outHasMenuBar)
{
    outHasMenuBar = false;
    unzFile zip = unzOpen64(inPath.GetPath().ToStdString().c_str());
    if (zip == nullptr)
        return false;
    bool hasProject = false;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string entry(name);
        if (EndsWith(entry, ".8ZProject"))
            hasProject = true;
        if ((entry == "Sources/menus.json" || EndsWith(entry, "/Sources/menus.json")) && info.uncompressed_size > 2)
            outHasMenuBar = true;
        rc = unzGoToNextFile(zip);
    }
    bool complete = (rc == UNZ_END_OF_LIST_OF_FILE);
    unzClose(zip);
    return hasProject && complete;
}

}  // namespace opening_detail

V8ZDatabase_application* V8ZDatabase_application_impl::Open(VDatabaseStartupParameters* inParams, bool, bool)
{
    using namespace opening_detail;
    if (inParams == nullptr || inParams->GetStructureFile() == nullptr) {
        vThrowError(VE_INVALID_PARAMETER, VString("No structure to open"));
        return nullptr;
    }
    VFile* structure = inParams->GetStructureFile();
    const VFilePath& spath = structure->GetPath();
    if (!structure->Exists()) {
        PushFileError(VE_FILE_NOT_FOUND, spath, "Structure file not found:");
        return nullptr;
    }
    if (!IsReadable(spath)) {
        PushFileError(VE_FILE_CANNOT_READ, spath, "Structure file cannot be read:");
        return nullptr;
    }
    bool isProject = false;
    bool hasMenuBar = false;
    if (spath.MatchExtension(VString("8ZZ"))) {
        isProject = true;
        if (!CheckPackedProject(spath, hasMenuBar)) {
            PushFileError(VE_STREAM_BAD_DATA, spath, "Not a valid packed project:");
            return nullptr;
        }
    } else if (spath.MatchExtension(VString("8ZProject"))) {
        isProject = true;
        VFilePath menus;
        if (spath.GetFolder(menus)) {
            menus.ToSubFolder(VString("Sources")).ToSubFile(VString("menus.json"));
            VFile menusFile(menus);
            int64_t size = 0;
            hasMenuBar = menusFile.Exists() && menusFile.GetSize(size) == VE_OK && size > 2;
        }
    }

    VFile* data = inParams->GetDataless() ? nullptr : inParams->GetDataFile();
    if (data != nullptr) {
        const VFilePath& dpath = data->GetPath();
        if (!data->Exists()) {
            if (!inParams->GetCreateDataFile()) {
                PushFileError(VE_FILE_NOT_FOUND, dpath, "Data file not found:");
                return nullptr;
            }
            if (data->Create(FCR_CreateFolders) != VE_OK) {
                PushFileError(VE_FILE_CANNOT_CREATE, dpath, "Data file cannot be created:");
                return nullptr;
            }
        }
        if (!IsReadable(dpath)) {
            PushFileError(VE_FILE_CANNOT_READ, dpath, "Data file cannot be read:");
            return nullptr;
        }
    }

    auto* db = new V8ZDatabase_application(structure, data, isProject, hasMenuBar);
    SetHostDatabase(db);
    db->Release();
    return gDatabase_application;
}

}  // namespace ovak
