// The client's self-upgrade (see VSelfUpgradeableClient.h).
#include "clientserver/upgrade/VSelfUpgradeableClient.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "clientserver/V8ZConnection.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "interpreter/processes/V8ZTask.h"
#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {

// Carries a client upgrade from the first check to the moment the running client quits.
// CheckUpgradeAvailability empties the local upgrade folder and leaves the fetched description in
// it; LoadNewClient later reads that copy through _DownloadNewClient, so the check has to succeed
// first. LoadNewClient then fetches and verifies the archive, unpacks it and gives the result to
// the installed hand-over object. The progress indicator is shared through a static pointer,
// because the archive reader reports through a static callback. A failed step skips the later
// ones, and the folder is then deleted.
const char* const NOM_INFO_BUILD_JSON = "info.json";
const char* const MAC_UPDATE_ARCHIVE_PROPERTY_NAME = "macUpdate";
const char* const UPGRADE_ARCHIVE_DIGEST_PROPERTY_NAME = "sha256";

V8ZProgressIndicator* VSelfUpgradeableClient::sCadran = nullptr;

namespace {

namespace fs = std::filesystem;

// Borrowed: nothing here deletes it, so the installed object must stay alive as long as an upgrade
// may run. While it is null, LoadNewClient ends with -10603.
IClientUpgradeHandOver* sHandOver = nullptr;

// These numbers are wrapped with Make8ZLanguageError before they are raised. The folder and
// description errors of CheckUpgradeAvailability use toolbox numbers (650 and 600) instead.
constexpr int32_t kErr_DownloadFailed = -10650;
constexpr int32_t kErr_CannotUnpack = -10651;
constexpr int32_t kErr_NoDescription = -10652;
constexpr int32_t kErr_CannotFetchArchive = -10653;
constexpr int32_t kErr_NotAnObject = -10654;
constexpr int32_t kErr_NoUpgrade = -10655;
constexpr int32_t kErr_UpdaterTool = -10603;
constexpr int32_t kErr_UpdaterStart = -10609;
// The longest description read.
constexpr size_t kMaxDescriptionSize = 1 << 20;

// Raises the error with its "path" (and "name") parameters.
VError upg_Raise(VError inCode, const std::string& inMessage, const VString* inPath = nullptr, bool inWithName = false)
{
    // The new error is not released here: its reference goes to _PushRetainedError. The code is
    // also returned, so a caller can raise and return in one statement.
    auto* err = new VErrorBase(inCode);
    err->SetMessage(VString(std::string_view(inMessage)));
    if (inPath != nullptr) {
        err->SetString("path", *inPath);
        // Both parameters receive the same text, for messages that refer to the file by "name"
        // instead of "path".
        if (inWithName)
            err->SetString("name", *inPath);
    }
    _PushRetainedError(err);
    return inCode;
}

// The path as text for std::filesystem and streams, without trailing slashes: "/a/b/" becomes
// "/a/b". A final slash would count as an empty last component and change what parent_path gives.
// The size test keeps the root "/" from becoming empty.
std::string upg_Native(const VFilePath& inPath)
{
    std::string text = inPath.GetPath().ToStdString();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The result carries a reference, which the callers take over with AdoptRef; it can be null.
VFolder* upg_RetainUpgradeFolder(bool inCreate)
{
    return clientserver_RetainClientFolder(eFolder_ClientUpgradeTemporary, inCreate);
}

// Deletes the folder with all it holds. The error_code overload keeps remove_all from throwing,
// and its result is ignored: a folder that cannot be removed does not replace the error that led
// here. Null is accepted.
void upg_DeleteFolder(const VFolder* inFolder)
{
    if (inFolder == nullptr)
        return;
    std::error_code ec;
    fs::remove_all(upg_Native(inFolder->GetPath()), ec);
}

// Only the current layer's TLS checks the certificate against the host the
// client connected to; a plain or legacy connection proves nothing.
bool upg_ServerIsVerified(void* inConnection)
{
    // The cast from void* is unchecked, so callers must pass a V8ZConnection or null. Null counts
    // as unverified.
    auto* connection = static_cast<V8ZConnection*>(inConnection);
    return connection != nullptr && !connection->IsLegacy() && connection->IsSecure();
}

VError upg_RefuseUnverified()
{
    return upg_Raise(Make8ZLanguageError(kErr_NoUpgrade),
                     "The server's certificate was not verified on this connection: no client upgrade is taken.");
}

// The SHA-256 of the file's bytes in lower-case hexadecimal; empty when it
// cannot be read.
std::string upg_FileSHA256(const std::string& inPath)
{
    // A failure at any stage gives the empty string, which cannot equal the 64-digit digest
    // _DownloadNewClient expects. An unreadable archive is therefore refused like an altered one.
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return std::string();
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::string();
    std::vector<char> buffer(1 << 16);
    // The last read is usually short and sets the stream's fail state, but gcount still tells how
    // many bytes arrived, so they are hashed before the loop ends. A file of 100000 bytes takes
    // two rounds, 65536 and then 34464.
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(context.get(), buffer.data(), size_t(got)) != 1)
            return std::string();
    }
    // The end of the file also stops the loop; bad() singles out a real read error, after which
    // the digest would cover only part of the file.
    if (in.bad())
        return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        return std::string();
    std::string hex;
    // Two digits and the terminating zero. The "%02x" format keeps a leading zero, so byte 10
    // gives "0a" and 32 bytes give exactly 64 characters.
    char two[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

std::string upg_Lower(std::string inText)
{
    // The cast is required: tolower is undefined for negative values, which a plain char may hold
    // for bytes above 127.
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

// A link the archive would make must point inside the destination: no
// absolute text, nothing that climbs out of it from where the link lies.
bool upg_LinkStaysInside(const fs::path& inDestination, const VArchiveCatalog& inEntry)
{
    // Works on the path text alone, so it can run before anything is written. With destination
    // /t/a and a link stored as "lib/x", the text "../y" resolves to /t/a/y, which is "y" relative
    // to the destination, and passes. The text "../../y" resolves to /t/y, relative "../y", and is
    // refused.
    const std::string text = inEntry.GetLinkText().ToStdString();
    if (text.empty() || text.front() == '/')
        return false;
    std::string stored = inEntry.GetStoredPath().ToStdString();
    if (stored.compare(0, 2, "./") == 0)
        stored.erase(0, 2);
    // A link's text is relative to the folder that holds the link, not to the destination, hence
    // the parent of the stored path.
    const fs::path where = (inDestination / stored).parent_path();
    const fs::path resolved = (where / text).lexically_normal();
    const fs::path relative = resolved.lexically_relative(inDestination.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Unpacks the archive into the destination: "8ZRT" -10651 raised when it
// is not an archive, holds nothing, or would leave the destination.
VError upg_Unpack(VFile* inArchive, const VFilePath& inDestination)
{
    // Two passes: ProceedCatalog reads the list of entries, each link in it is checked, and only
    // then does ProceedFile extract. Checking during extraction would leave a half-written client
    // behind. Whatever the cause, the caller receives the one error -10651 with the archive's
    // path.
    VArchiveUnStreamWrapper reader;
    reader.SetSourceFile(inArchive);
    reader.SetDestinationFolder(inDestination);
    reader.SetProgressCallBack(&VSelfUpgradeableClient::ExpandingProgressBarCallBack, VSelfUpgradeableClient::sCadran);
    VError err = reader.ProceedCatalog();
    if (err == VE_OK && reader.GetCatalog().empty())
        err = VE_ARCHIVE_NO_STREAM;
    const fs::path destination(upg_Native(inDestination));
    for (const VArchiveCatalog* entry : reader.GetCatalog()) {
        if (err != VE_OK)
            break;
        if (entry->GetLinkKind() != VArchiveCatalog::kLinkNone && !upg_LinkStaysInside(destination, *entry))
            err = VE_PATH_OUTSIDE_ROOT;
    }
    if (err == VE_OK)
        err = reader.ProceedFile();
    if (err != VE_OK) {
        const VString path = inArchive->GetPath().GetPath();
        return upg_Raise(Make8ZLanguageError(kErr_CannotUnpack),
                         "The new client's archive cannot be unpacked inside the upgrade folder.", &path);
    }
    return VE_OK;
}

}   // namespace

void clientserver_SetClientUpgradeHandOver(IClientUpgradeHandOver* inHandOver) { sHandOver = inHandOver; }

VError VSelfUpgradeableClient::CheckUpgradeAvailability(void* inConnection, bool& outAvailable)
{
    // Set before the first return, so every refusal leaves the caller with false.
    outAvailable = false;
    if (!upg_ServerIsVerified(inConnection))
        return upg_RefuseUnverified();
    VRefPtr<VFolder> folder = AdoptRef(upg_RetainUpgradeFolder(true));
    if (!folder || !folder->Exists())
        return upg_Raise(MakeError(kCOMPONENT_TOOLBOX, 650), "The local upgrade folder cannot be created.");
    // Files of an earlier attempt go first; otherwise an old description could pass the existence
    // test below although nothing was fetched this time.
    if (VError err = folder->DeleteContents(); err != VE_OK) {
        upg_DeleteFolder(folder.Get());
        return err;
    }
    const VString name(NOM_INFO_BUILD_JSON);
    VFile info(*folder, name);
    VError err = GetOneFileFromServer(nullptr, eFolder_ClientUpgrade, name, &info, nullptr, inConnection);
    // A transfer that reports success without leaving a file is treated as a missing file.
    if (err == VE_OK && !info.Exists())
        err = VE_FILE_NOT_FOUND;
    if (err != VE_OK) {
        upg_DeleteFolder(folder.Get());
        constexpr VError kCannotFetch = MakeError(kCOMPONENT_TOOLBOX, 600);
        (void)upg_Raise(kCannotFetch, "The server offers no client upgrade description.", &name, true);
        // The cause of the failed fetch is replaced by this one code, so callers can test for a
        // single value.
        return kCannotFetch;
    }
    outAvailable = true;
    return VE_OK;
}

bool VSelfUpgradeableClient::ConfirmUpgradeClient()
{
    // A headless run has nobody to ask: the message is given to the presenter, its answer is
    // ignored and the upgrade is accepted. Otherwise any way of closing the dialog other than
    // validating it means no.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter != nullptr && presenter->IsHeadless()) {
        (void)presenter->InterceptDialog(
            gs("AutoUpdateHeadLess", "Running on headless mode. Client is automatically updated."), false);
        return true;
    }
    I8ZDialogDelegate delegate;
    return V8ZDialog::RunModal(VString("UpgradeClient"), &delegate, nullptr) == V8ZDialog::kModal_Validated;
}

bool VSelfUpgradeableClient::DeleteTemporaryUpdateFolder()
{
    // Passing false asks for the folder without creating it, so a cleanup does not make the folder
    // it came to delete. The result is true even if a deletion fails.
    VRefPtr<VFolder> base = AdoptRef(clientserver_RetainClientFolder(eFolder_ApplicationParent, false));
    if (base) {
        VFolder temporary(*base, VString("$Tempo8ZClient"));
        if (temporary.Exists())
            upg_DeleteFolder(&temporary);
    }
    VRefPtr<VFolder> folder = AdoptRef(upg_RetainUpgradeFolder(false));
    if (folder && folder->Exists())
        upg_DeleteFolder(folder.Get());
    return true;
}

VError VSelfUpgradeableClient::_DownloadNewClient(VFolder* inFolder, void* inConnection, VProgressIndicator* inProgress,
                                                  VString& outArchiveName)
{
    // Cleared first and filled at the very end, so a non-empty name means the archive was fetched
    // and its digest matched.
    outArchiveName.Clear();
    if (inProgress != nullptr)
        inProgress->BeginSession(2, gs("AppCommonDownloadingFiles", "Downloading files"));
    // Every return below goes through this lambda. A plain return would leave the progress session
    // open in the caller's indicator.
    auto end = [&](VError inErr) {
        if (inProgress != nullptr)
            inProgress->EndSession();
        return inErr;
    };
    const VString infoName(NOM_INFO_BUILD_JSON);
    if (inProgress != nullptr)
        inProgress->SetMessage(infoName);
    // This is the copy CheckUpgradeAvailability stored; it is not fetched again here.
    VFile info(*inFolder, infoName);
    std::string text;
    {
        std::ifstream in(upg_Native(info.GetPath()), std::ios::binary);
        if (!in)
            return end(upg_Raise(Make8ZLanguageError(kErr_NoDescription), "The client upgrade description is missing.",
                                 &infoName));
        // A description is a few lines: what is longer is no description.
        text.resize(kMaxDescriptionSize + 1);
        in.read(text.data(), std::streamsize(text.size()));
        // The buffer is one byte longer than the limit, which reveals an overlong file without
        // reading it whole. A 300-byte file leaves 300 characters; any file above 1048576 bytes
        // leaves 1048577 and is refused by the size test.
        text.resize(size_t(in.gcount()));
    }
    VJSONValue description;
    if (text.size() > kMaxDescriptionSize ||
        VJSONImporter::ParseUTF8(text.data(), VSize(text.size()), description) != VE_OK ||
        description.GetObject() == nullptr) {
        // Drops what the parser put in the error context, so the task reports the clearer error
        // raised next.
        VErrorContext::Current().Clear();
        return end(
            upg_Raise(Make8ZLanguageError(kErr_NotAnObject), "The client upgrade description is not a JSON object."));
    }
    VJSONObject* object = description.GetObject();
    VString archiveName;
    const VString archiveKey(MAC_UPDATE_ARCHIVE_PROPERTY_NAME);
    if (!object->GetPropertyAsString(archiveKey, archiveName) || archiveName.IsEmpty())
        return end(upg_Raise(Make8ZLanguageError(kErr_NoDescription),
                             "The client upgrade description names no archive.", &archiveKey));
    // The name comes from the server and makes a local path: a plain file
    // name of the folder only.
    if (!opening_IsPlainFileName(archiveName) || archiveName.EqualToString(infoName, true))
        return end(upg_Raise(Make8ZLanguageError(kErr_NoDescription),
                             "The client upgrade description names no plain archive file.", &archiveKey));
    VString digest;
    const VString digestKey(UPGRADE_ARCHIVE_DIGEST_PROPERTY_NAME);
    const bool hasDigest = object->GetPropertyAsString(digestKey, digest);
    const std::string expected = upg_Lower(digest.ToStdString());
    // A SHA-256 has 32 bytes, so 64 hexadecimal digits. The expected text was put in lower case
    // because upg_FileSHA256 writes lower case and the two are compared as plain strings.
    if (!hasDigest || expected.size() != 64 || expected.find_first_not_of("0123456789abcdef") != std::string::npos)
        return end(upg_Raise(Make8ZLanguageError(kErr_NoDescription),
                             "The client upgrade description carries no SHA-256 of its archive.", &digestKey));

    if (inProgress != nullptr) {
        (void)inProgress->Increment();
        inProgress->SetMessage(archiveName);
    }
    VFile archive(*inFolder, archiveName);
    VError err = GetOneFileFromServer(nullptr, eFolder_ClientUpgrade, archiveName, &archive, inProgress, inConnection);
    if (err == VE_OK && !archive.Exists())
        err = VE_FILE_NOT_FOUND;
    if (err != VE_OK)
        return end(upg_Raise(Make8ZLanguageError(kErr_CannotFetchArchive),
                             "The new client's archive cannot be fetched from the server.", &archiveName));
    // Hashed from the file on disk, the same file LoadNewClient unpacks. On a mismatch the archive
    // is deleted before the error is returned.
    const std::string actual = upg_FileSHA256(upg_Native(archive.GetPath()));
    if (actual != expected) {
        (void)archive.Delete();
        return end(upg_Raise(Make8ZLanguageError(kErr_CannotFetchArchive),
                             "The new client's archive does not have the SHA-256 its description gives.",
                             &archiveName));
    }
    outArchiveName = archiveName;
    return end(VE_OK);
}

void VSelfUpgradeableClient::LoadNewClient(void* inConnection, int32_t inMode)
{
    // In mode 2 every step shows the same "Finalizing" text in place of its own message.
    const bool quiet = inMode == 2;
    // Must exist before the download and the unpacking, which both report to it. From here on
    // there is no early return: each stage runs while err is still VE_OK, so the cleanup at the
    // end is always reached.
    sCadran = new V8ZProgressIndicator(VString(), gs("AutoUpgradeClient", "Updating the client"), 1, 516);
    sCadran->BeginSession(3, gs("AppCommonUpdatingClient", "Updating the client"));
    VRefPtr<VFolder> folder;
    bool handedOver = false;
    auto step = [&](const char* inKey, const char* inDefault) {
        sCadran->SetMessage(quiet ? gs("FinalizeInstallation", "Finalizing the installation") : gs(inKey, inDefault));
    };
    // Each check refuses the upgrade on its own, whoever calls.
    VError err = upg_ServerIsVerified(inConnection) ? VE_OK : upg_RefuseUnverified();
    if (err == VE_OK) {
        folder = AdoptRef(upg_RetainUpgradeFolder(true));
        if (!folder || !folder->Exists())
            err = upg_Raise(MakeError(kCOMPONENT_TOOLBOX, 650), "The local upgrade folder cannot be created.");
    }
    VString archiveName;
    if (err == VE_OK) {
        step("FilesDownloaded", "Files downloaded");
        // The detailed error is already on the stack; -10650 is raised on top of it as the general
        // reason.
        if (_DownloadNewClient(folder.Get(), inConnection, sCadran, archiveName) != VE_OK)
            err = upg_Raise(Make8ZLanguageError(kErr_DownloadFailed), "The new client cannot be downloaded.");
    }
    VFilePath destination;
    if (err == VE_OK) {
        (void)sCadran->Increment();
        step("ExpandApplication", "Expanding the application");
        VFolder mac(*folder, VString("Client MAC"));
        VFolder a(mac, VString("a"));
        destination = a.GetPath();
        std::error_code ec;
        // Leftovers of an earlier unpacking would otherwise mix with the files of the new client.
        fs::remove_all(upg_Native(destination), ec);
        VFile archive(*folder, archiveName);
        if (!archive.Exists())
            err = upg_Raise(Make8ZLanguageError(kErr_DownloadFailed), "The new client's archive is missing.");
        else
            err = upg_Unpack(&archive, destination);
    }
    // Besides updating the tool, this test guarantees that sHandOver is not null in the code
    // below, which uses it without another check.
    if (err == VE_OK && (sHandOver == nullptr || !sHandOver->UpgradeUpdaterTool()))
        err = upg_Raise(Make8ZLanguageError(kErr_UpdaterTool), "The updater tool cannot be brought up to date.");
    if (err == VE_OK) {
        (void)sCadran->Increment();
        VFile info(*folder, VString(NOM_INFO_BUILD_JSON));
        switch (sHandOver->HandOver(destination, info.GetPath(), sCadran)) {
            case IClientUpgradeHandOver::kHandOver_Ready:
                handedOver = true;
                break;
            case IClientUpgradeHandOver::kHandOver_NotStarted:
                err = upg_Raise(Make8ZLanguageError(kErr_UpdaterStart), "The updater cannot be started.");
                break;
            case IClientUpgradeHandOver::kHandOver_NotReady:
                err = upg_Raise(Make8ZLanguageError(kErr_UpdaterStart),
                                "The updater did not get ready to replace the client.");
                break;
        }
    }
    // After a successful hand-over the folder has to stay, since the updater takes the new client
    // and the description from it.
    if (!handedOver && folder)
        upg_DeleteFolder(folder.Get());
    sCadran->EndSession();
    sCadran->Release();
    // Reset so that a later progress callback finds null and returns instead of using the released
    // indicator.
    sCadran = nullptr;
    // Quitting comes last, once the indicator is closed and released.
    if (handedOver)
        sHandOver->Quit();
}

void VSelfUpgradeableClient::ExpandingProgressBarCallBack(VProgressIndicator*, eCallBackAction inAction,
                                                          uint64_t inValue, uint64_t inMaximum, bool& outStop)
{
    // Unpacking is never cancelled from here. The indicator passed in is ignored in favour of
    // sCadran, and without one the call does nothing.
    outStop = false;
    if (sCadran == nullptr)
        return;
    switch (inAction) {
        case CB_OpenProgress:
            sCadran->BeginSession(int64_t(inMaximum), gs("AppCommonExpandingArchiveFile", "Expanding the archive"));
            break;
        case CB_UpdateProgress:
            sCadran->SetMessage(VString());
            (void)sCadran->Progress(int64_t(inValue));
            // Unpacking runs on the connecting task; yielding at each update gives other tasks a
            // turn.
            VTaskMgr::Yield();
            break;
        case CB_CloseProgress:
            sCadran->EndSession();
            break;
        default:
            break;
    }
}

}   // namespace ovak
