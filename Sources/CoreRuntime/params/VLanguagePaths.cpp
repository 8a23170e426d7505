// Language paths and the document parameter readers: the ':' syntax of the
// language resolved through VFilePath's legacy style (volume names map to
// mount points), relative texts against the database folder of the folder
// service, and the open and save dialogs behind an empty name.
#include "Sources/CoreRuntime/params/VLanguagePaths.h"

#include <string>

#include "values/context/VCalcBlock.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VURL.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace {

constexpr int16_t kPathAction = 104;
constexpr int16_t kErrFileNotFound = -43;
constexpr int16_t kErrFolderNotFound = -120;

std::string Utf8(const VString& inText)
{
    return inText.ToStdString();
}

VString Text(const std::string& inText)
{
    return VString(inText.c_str());
}

bool EndsWithChar(const std::string& inText, char inChar)
{
    return !inText.empty() && inText.back() == inChar;
}

// Null stands for the application's folder database, which may itself be null.
const St8ZFolderDatabase* lp_Database(const St8ZFolderDatabase* inDatabase)
{
    return inDatabase != nullptr ? inDatabase : Get8ZApplicationFolderDatabase();
}

// The folder that relative texts start from; invalid when unknown.
VFilePath lp_DatabaseFolder(const St8ZFolderDatabase* inDatabase)
{
    const St8ZFolderDatabase* db = lp_Database(inDatabase);
    // An invalid path here makes the resolution of relative texts stop with an empty result.
    if (db == nullptr)
        return VFilePath();
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_Database, false, db));
    return folder ? folder->GetPath() : VFilePath();
}

// Whether the last name of a path text (after its last ':' or '/') has an
// extension.
bool lp_HasExtension(const std::string& inText)
{
    // Only the last name counts: "Disk:dir.d:name" has no extension. The dot must have characters
    // on both sides, so "a.txt" passes while ".txt" (dot at 0) and "name." (nothing after the dot)
    // do not.
    size_t sep = inText.find_last_of(":/");
    std::string name = sep == std::string::npos ? inText : inText.substr(sep + 1);
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// Pushes a not-found error with the action and the path, as the document
// commands report them.
void lp_RaisePathError(int16_t inError, const VString& inPath)
{
    // A missing "Disk:a.txt" gives the message "action 104: Disk:a.txt". The error is raised
    // without leaving the caller, which still has to set its own result.
    VString message("action ");
    message += std::to_string(kPathAction).c_str();
    message += ": ";
    message += inPath;
    (void)vThrowError(LanguageErrorCode(inError), message);
}

// Gives an empty text for a null file, which the document readers pass on to lp_SetDocument to
// empty the variable.
VString lp_FullPath(const VFile* inFile)
{
    return inFile != nullptr ? inFile->GetPath().GetPath() : VString();
}

// Writes the Document variable of the calling process.
void lp_SetDocument(runtime8zLink* inLink, const VString& inPath)
{
    // Without a language context there is no process variable to write, and the call does nothing.
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (context == nullptr)
        return;
    VRefPtr<VDataSource> document = AdoptRef<VDataSource>(new VDataSource_variable(context, 1, VString("Document"), 0));
    (void)document->SetString(inPath);
}

// The window the calling code's file dialogs attach to.
VWindow lp_ParentWindow(runtime8zLink* inLink)
{
    return GetParentWindowForSystemDialog(runtime8zLink::LanguageContextOf(inLink));
}

}  // namespace

// The list is cut at its first ';' before anything else. From " .txt ;.csv" remains " .txt ", then
// the leading space and dot go, then the trailing space, which leaves "txt".
VString GetPreferredExtensionOfFileKind(const VString& inFileKind)
{
    std::string kind = Utf8(inFileKind);
    size_t end = kind.find(';');
    if (end != std::string::npos)
        kind.resize(end);
    while (!kind.empty() && (kind.front() == '.' || kind.front() == ' '))
        kind.erase(kind.begin());
    while (!kind.empty() && kind.back() == ' ')
        kind.pop_back();
    // A kind holding a path separator, such as "text/plain", cannot be appended to a file name and
    // counts as having no extension.
    if (kind.find_first_of("/:") != std::string::npos)
        return VString();
    return Text(kind);
}

// "a.txt", ":dir:a.txt" and "sub/name" are relative; "Disk:a.txt" and "/tmp/a" are not. An empty
// text also gives false, so callers that need to tell it apart test for it first.
bool Is8ZLanguageRelativePath(const VString& inPath)
{
    std::string text = Utf8(inPath);
    if (text.empty() || text[0] == '/')
        return false;
    return text[0] == ':' || text.find(':') == std::string::npos;
}

// Three routes: relative texts with '/' but no ':' after an optional leading ':' are read as
// POSIX, other relative texts in the ':' style, and the rest as full paths. For inAsFolder a final
// separator of the matching style is added, since that is what makes the path a folder's.
void GetVFilePathFromLanguagePath(const St8ZFolderDatabase* inDatabase, const VString& inPath, VFilePath& outPath,
                                  bool inAsFolder)
{
    outPath = VFilePath();
    std::string text = Utf8(inPath);
    if (text.empty())
        return;
    if (Is8ZLanguageRelativePath(inPath)) {
        VFilePath base = lp_DatabaseFolder(inDatabase);
        // Without a usable database folder a relative text has no starting point, and outPath
        // keeps the empty value set above.
        if (!base.IsFolder())
            return;
        // The leading ':' is taken off so that it does not count as a separator in the test below.
        // It is put back for the ':' style.
        std::string body = text[0] == ':' ? text.substr(1) : text;
        if (body.find(':') == std::string::npos && body.find('/') != std::string::npos) {
            // A relative POSIX text ("sub/name"): the way paths are written here.
            if (inAsFolder && !EndsWithChar(body, '/'))
                body += '/';
            (void)outPath.FromRelativePath(base, Text(body), FPS_POSIX);
            return;
        }
        // As a folder, "docs" becomes "docs:" and is passed on as ":docs:", the relative form of
        // the ':' style.
        if (inAsFolder && !EndsWithChar(body, ':'))
            body += ':';
        (void)outPath.FromRelativePath(base, Text(":" + body), FPS_LEGACY);
        return;
    }
    if (inAsFolder) {
        // The first character decides the style: "/tmp/a" becomes "/tmp/a/" and "Disk:dir" becomes
        // "Disk:dir:". A separator already present is not doubled.
        char separator = text[0] == '/' ? '/' : ':';
        if (!EndsWithChar(text, separator))
            text += separator;
    }
    outPath.FromFullPath(Text(text), FPS_LEGACY);
}

VFile* CreateVFileFromLanguagePath(const St8ZFolderDatabase* inDatabase, const VString& inPath)
{
    VFilePath path;
    GetVFilePathFromLanguagePath(inDatabase, inPath, path, false);
    // A text that resolves to a folder gives null, as does one that does not resolve. The new
    // object's count belongs to the caller.
    return path.IsFile() ? new VFile(path) : nullptr;
}

VFolder* CreateVFolderFromLanguagePath(const St8ZFolderDatabase* inDatabase, const VString& inPath,
                                       bool inIsFullPath)
{
    std::string text = Utf8(inPath);
    if (text.empty())
        return nullptr;
    VFilePath path;
    // A full path bypasses the relative rule. "Disk" becomes "Disk:", a volume, whereas the other
    // branch would take it as a folder inside the database folder.
    if (inIsFullPath) {
        char separator = text[0] == '/' ? '/' : ':';
        if (!EndsWithChar(text, separator))
            text += separator;
        path.FromFullPath(Text(text), FPS_LEGACY);
    } else {
        GetVFilePathFromLanguagePath(inDatabase, inPath, path, true);
    }
    return path.IsFolder() ? new VFolder(path) : nullptr;
}

bool RetainVFileOrVFolderFrom8ZLanguagePath(const St8ZFolderDatabase* inDatabase, VString& ioPath, VFile*& outFile,
                                            VFolder*& outFolder)
{
    outFile = nullptr;
    outFolder = nullptr;
    std::string text = Utf8(ioPath);
    if (text.empty())
        return false;
    // Returns before the step that drops a trailing '.', so ioPath is left as it was given.
    if (Is8ZLanguageRelativePath(ioPath) && !lp_DatabaseFolder(inDatabase).IsFolder())
        return false;
    // A text that ends with a separator can only designate a folder, and the search for a file is
    // skipped.
    const bool endsAsFolder = EndsWithChar(text, ':') || EndsWithChar(text, '/');
    bool found = false;
    VFilePath folderPath;
    // The folder is tried first, so it wins over a file designated by the same text.
    GetVFilePathFromLanguagePath(inDatabase, ioPath, folderPath, true);
    if (folderPath.IsFolder()) {
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(folderPath));
        if (folder->Exists()) {
            // Forget hands the count to the caller; a folder that does not exist is released with
            // its VRefPtr.
            outFolder = folder.Forget();
            found = true;
        }
    }
    if (!found && !endsAsFolder) {
        VFilePath filePath;
        GetVFilePathFromLanguagePath(inDatabase, ioPath, filePath, false);
        if (filePath.IsFile()) {
            VRefPtr<VFile> file = AdoptRef(new VFile(filePath));
            if (file->Exists()) {
                outFile = file.Forget();
                found = true;
            }
        }
    }
    // "name." becomes "name" and is searched again, while "name.." becomes "name." and is not. The
    // second call gets a text without a final '.', so it cannot recurse further. ioPath keeps the
    // shortened text even when nothing is found.
    if (!found && EndsWithChar(text, '.')) {
        text.pop_back();
        ioPath = Text(text);
        if (!EndsWithChar(text, '.'))
            return RetainVFileOrVFolderFrom8ZLanguagePath(inDatabase, ioPath, outFile, outFolder);
    }
    return found;
}

bool RetainVFileParam(runtime8zLink* inLink, int inNumber, bool inMustExist, VFile*& outFile)
{
    outFile = nullptr;
    VString path;
    if (!GetStringParam(inLink, inNumber, path))
        return false;
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, path));
    std::string text = Utf8(path);
    // One trailing '.' is dropped when the file as typed does not exist. The shorter name then
    // replaces the first, whether or not it exists itself.
    if (file && !file->Exists() && EndsWithChar(text, '.')) {
        text.pop_back();
        file = AdoptRef(CreateVFileFromLanguagePath(nullptr, Text(text)));
    }
    // Without inMustExist, true means that the text resolved to a file path; the file may still be
    // absent.
    bool result = file.Get() != nullptr;
    // The error carries the text as it was typed, including a '.' dropped above.
    if (inMustExist && !(file && file->Exists())) {
        lp_RaisePathError(kErrFileNotFound, path);
        result = false;
    }
    // Filled on failure too, so a caller that gets false may still hold a file to release.
    outFile = file.Forget();
    return result;
}

bool RetainVFolderParam(runtime8zLink* inLink, int inNumber, bool inCheckVolumes, bool inMustExist,
                        VFolder*& outFolder)
{
    outFolder = nullptr;
    VString path;
    if (!GetStringParam(inLink, inNumber, path))
        return false;
    // Decided here and not in CreateVFolderFromLanguagePath, because the volume check below may
    // turn a relative name into a full path.
    bool fullPath = !Is8ZLanguageRelativePath(path);
    if (inCheckVolumes && !fullPath) {
        // A mounted volume's exact name is the volume, not a folder of the
        // database folder.
        std::string text = Utf8(path);
        // For "Disk" the path "Disk:" is tried. If it resolves to a folder, the name is taken as
        // that volume; otherwise it remains a folder name under the database folder. Texts with a
        // separator are left to the ordinary rule.
        if (!text.empty() && text.find_first_of(":/") == std::string::npos &&
            VFilePath(Text(text + ":"), FPS_LEGACY).IsFolder())
            fullPath = true;
    }
    VRefPtr<VFolder> folder = AdoptRef(CreateVFolderFromLanguagePath(nullptr, path, fullPath));
    bool result = folder.Get() != nullptr;
    if (inMustExist && !(folder && folder->Exists())) {
        // Reports the resolved path when there is one, else the text as typed.
        lp_RaisePathError(kErrFolderNotFound, folder ? folder->GetPath().GetPath() : path);
        result = false;
    }
    outFolder = folder.Forget();
    return result;
}

bool RetainVFileParam_WithGetDialog(runtime8zLink* inLink, int inNumber, const VString& inFileKind,
                                    bool inMustExist, VFile*& outFile, bool inOptional, bool inPathMode)
{
    outFile = nullptr;
    VString name;
    if (inOptional) {
        // An absent parameter ends as an empty name and so opens the dialog. A failed read does
        // not: it empties Document and returns false.
        const VOptParam nameRead = GetStringOptParam(inLink, inNumber, name);
        if (nameRead.Failed()) {
            lp_SetDocument(inLink, VString());
            return false;
        }
        if (!nameRead)
            name.Clear();
    } else if (!GetStringParam(inLink, inNumber, name)) {
        lp_SetDocument(inLink, VString());
        return false;
    }
    return RetainVFileParam_WithGetDialog(inLink, name, inFileKind, inMustExist, outFile, inPathMode);
}

bool RetainVFileParam_WithGetDialog(runtime8zLink* inLink, const VString& inName, const VString& inFileKind,
                                    bool inMustExist, VFile*& outFile, bool inPathMode)
{
    outFile = nullptr;
    VRefPtr<VFile> file;
    bool result = false;
    if (inName.IsEmpty()) {
        VLanguageFileDialogRequest request;
        request.fFileKind = inFileKind;
        request.fOptions = inPathMode ? 0x41u : 0u;
        request.fParentWindow = lp_ParentWindow(inLink);
        VFilePath chosen;
        // Cancelling raises no error here: file stays null, the result is false and Document is
        // emptied at the end.
        if (RunLanguageFileDialog(request, chosen) && chosen.IsFile()) {
            file = AdoptRef(new VFile(chosen));
            // Without path mode the dialog gives only an existing file.
            if (!inPathMode && !file->Exists())
                file = nullptr;
        }
        result = file.Get() != nullptr;
    } else {
        file = AdoptRef(CreateVFileFromLanguagePath(nullptr, inName));
        // The name as typed has priority. If "report" does not exist and the kind is "txt;csv",
        // the file becomes "report.txt", and it stays so even when that one is missing too. A name
        // that has an extension is left alone.
        if (file && !file->Exists() && !lp_HasExtension(Utf8(inName))) {
            VString extension = GetPreferredExtensionOfFileKind(inFileKind);
            if (!extension.IsEmpty()) {
                VString withExtension(inName);
                withExtension += ".";
                withExtension += extension;
                file = AdoptRef(CreateVFileFromLanguagePath(nullptr, withExtension));
            }
        }
        if (!inMustExist) {
            result = file.Get() != nullptr;
        } else {
            result = file && file->Exists();
            // The path reported is the one tried last, with the extension that was added. It is
            // empty when the text did not resolve to a file.
            if (!result)
                lp_RaisePathError(kErrFileNotFound, lp_FullPath(file.Get()));
        }
    }
    // Reached by every outcome of both branches, so Document also receives the path of a file that
    // was reported as not found.
    lp_SetDocument(inLink, lp_FullPath(file.Get()));
    outFile = file.Forget();
    return result;
}

bool RetainVFileParam_WithPutDialog(runtime8zLink* inLink, int inNumber, const VString& inFileKind,
                                    bool inAddExtension, VFile*& outFile)
{
    outFile = nullptr;
    VString name;
    if (!GetStringParam(inLink, inNumber, name)) {
        lp_SetDocument(inLink, VString());
        return false;
    }
    std::string text = Utf8(name);
    if (text.empty()) {
        VLanguageFileDialogRequest request;
        request.fSave = true;
        request.fFileKind = inFileKind;
        request.fParentWindow = lp_ParentWindow(inLink);
        VFilePath chosen;
        // A cancelled dialog empties Document and gives false without raising an error here.
        if (!RunLanguageFileDialog(request, chosen) || !chosen.IsFile()) {
            lp_SetDocument(inLink, VString());
            return false;
        }
        // The chosen path goes back into text, so that it passes through the same extension step
        // as a typed name.
        text = Utf8(chosen.GetPath());
    }
    // Unlike the reader for opening, this does not look whether the file exists first: with the
    // kind "txt", "out" becomes "out.txt" at once, and "out.csv" is kept.
    if (inAddExtension && !lp_HasExtension(text)) {
        std::string extension = Utf8(GetPreferredExtensionOfFileKind(inFileKind));
        if (!extension.empty())
            text += "." + extension;
    }
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, Text(text)));
    // Success means that the path resolved. Whether the file is there is not tested, as it may be
    // about to be created.
    const bool result = file.Get() != nullptr;
    lp_SetDocument(inLink, lp_FullPath(file.Get()));
    outFile = file.Forget();
    return result;
}

void RetainVFileOrURLParam(runtime8zLink* inLink, int inNumber, VString& outURL, VFile*& outFile)
{
    outFile = nullptr;
    outURL.Clear();
    VString text;
    if (!GetStringParam(inLink, inNumber, text))
        return;
    std::string whole = Utf8(text);
    std::string path = whole;
    bool valid = true;
    // A text starting with "file:" is turned into a path; if that fails, the search for a file is
    // skipped. Other texts are tried unchanged, so a web address simply finds no file and comes
    // back as the URL.
    if (whole.compare(0, 5, "file:") == 0)
        valid = VURL(whole, true).GetFilePath(path);
    if (valid && !path.empty()) {
        VFilePath full;
        // Taken as a full path, without the relative rule: a bare "a.txt" is not looked up in the
        // database folder.
        full.FromFullPath(Text(path), FPS_LEGACY);
        if (full.IsFile()) {
            VRefPtr<VFile> file = AdoptRef(new VFile(full));
            if (file->Exists()) {
                outFile = file.Forget();
                return;
            }
        }
    }
    // Returns the parameter as it was given, not the decoded path, also for a folder or a missing
    // file.
    outURL = text;
}

}  // namespace ovak
