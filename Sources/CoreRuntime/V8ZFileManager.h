// The table of open documents of the language: documents opened by the
// open, append and create commands under reference numbers (the lowest free
// number from 1), and folders remembered by the folder dialogs under numbers
// the language chooses. The communication and XML commands read and write
// through the same numbers. The table owns its descriptors: forgetting a
// number, or destroying the table, closes the document.
// Thread rule: no lock. Cooperative processes share their root's table and
// take turns; a preemptive process has a table of its own
// (Get8ZFileManager of interpreter/context/V8ZFileManagerHold.h).
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/VFileDesc.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

class VFolder;
class VFileDialogFilter;

class V8ZFileManager : public VObject, public IRefCountable {
public:
    V8ZFileManager();
    // Closes every document still open.
    ~V8ZFileManager() override;
    V8ZFileManager(const V8ZFileManager&) = delete;
    V8ZFileManager& operator=(const V8ZFileManager&) = delete;

    // The number of a descriptor already in the table, else the lowest free
    // number from 1, under which the table then owns it.
    int32_t AddFile(VFileDesc* inDesc);
    VFileDesc* GetFileByID(int32_t inID) const;
    // Closes and forgets; an unknown number does nothing.
    void RemoveFileByID(int32_t inID);
    size_t CountOpenFiles() const { return fFiles.size(); }
    // A stamp that changes whenever a number gets or loses its document, and
    // that no other table has had: with the same table at hand and the same
    // stamp, every number still names the document it named.
    uint64_t GetChangeStamp() const { return fChangeStamp; }

    void UpdatePath(int32_t inID, const VFilePath& inFolder);
    // A new folder (owned by the caller) for the path remembered under the
    // number; null when none or when it is not a folder path.
    VFolder* RetainFolderByID(int32_t inID) const;

    // The table of the calling code's process (null when there is no
    // language context).
    static V8ZFileManager* Of(runtime8zLink* inLink);
    // Makes the tables of the language roots and preemptive processes of
    // this class (called when the commands are installed).
    static void InstallMaker();

    // Called by the document-closing command before a document closes, so
    // that the XML commands can end what they write to it. Installed once
    // at start-up, before processes run.
    using ClosingHook = void (*)(runtime8zLink* inLink, int32_t inID);
    static void SetClosingHook(ClosingHook inHook);

private:
    std::map<int32_t, VFilePath> fFolders;
    std::map<int32_t, VFileDesc*> fFiles;
    uint64_t fChangeStamp;
};

// Fills a dialog filter from the language's list of document types
// (";"-separated: Mac OS types, extensions, kind identifiers; "TEXT" is
// "txt"; the stars add nothing; an unknown item becomes a kind of its own).
void SetFileDialogFilterFrom8ZLanguageKind(VFileDialogFilter& ioFilter, const VString& inTypes);

// Makes the open and save dialogs of the value layer (picture files and
// the like) run as the toolbox's file dialogs, which scripted answers and
// the windowed backend answer.
void filemgr_InstallLanguageFileDialogRunner();

}  // namespace ovak
