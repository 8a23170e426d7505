// The open, save and folder dialogs with their filters of file kinds.
// Headless, a dialog is a question of the scripted answers (file open,
// file save or folder); the answer is a path, or several for a multiple
// open, and the chosen filter by number (from 1). An answer is checked as
// the real dialog would allow it: a full path, an existing file or folder
// where one must exist, a file the filter accepts, a save path in an
// existing folder; any other answer is a cancel.
// Thread rule: main task and cooperative processes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VFileKind.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFile;

// The file kinds a dialog offers; the user chooses one of them.
class VFileDialogFilter : public VObject, public IRefCountable {
public:
    VFileDialogFilter();
    ~VFileDialogFilter() override;

    // A registered kind; false when the registry does not know it.
    [[nodiscard]] bool AddFileKind(const VString& inKindID);
    void AddFileKind(VFileKind* inKind);
    // A kind for this filter only (not registered).
    void AddTransientFileKind(const VString& inID, const VString& inDescription,
                              const std::vector<VString>& inExtensions);
    size_t GetCount() const { return fKinds.size(); }
    VFileKind* GetNthKind(size_t inIndex) const;   // from 1; null out of range

    // The chosen kind's number (from 1), 0 when none.
    void SetChosenIndex(int32_t inIndex) { fChosen = inIndex >= 1 && size_t(inIndex) <= fKinds.size() ? inIndex : 0; }
    int32_t GetChosenIndex() const { return fChosen; }
    // The kind of the chosen filter, retained; null when none is chosen.
    VFileKind* GetChosenFileKind() const;

    // Whether the dialog would offer that file: an empty filter offers every
    // file; otherwise its extension must be one of a kind's (any case).
    bool Accepts(const VFilePath& inPath) const;

private:
    std::vector<VRefPtr<VFileKind>> fKinds;
    int32_t fChosen = 0;
};

class VGetFileDialogFilter : public VFileDialogFilter {};
class VPutFileDialogFilter : public VFileDialogFilter {};

// Dialog options.
enum : uint32_t {
    kFileDialog_PathNeedNotExist = 0x01,   // with 0x40: an open dialog may answer a missing file
    kFileDialog_MultipleSelection = 0x02,
    kFileDialog_AllowNewPath = 0x40,
};

class VFileDialog : public VObject {
public:
    ~VFileDialog() override;

    void SetTitle(const VString& inTitle) { fTitle = inTitle; }
    void SetMessage(const VString& inMessage) { fMessage = inMessage; }
    void SetParentWindow(const VWindow& inWindow) { fParent = inWindow; }
    void SetOptions(uint32_t inOptions) { fOptions = inOptions; }
    uint32_t GetOptions() const { return fOptions; }
    void SetStartFolder(const VFilePath& inFolder) { fStartFolder = inFolder; }
    void SetDefaultFileName(const VString& inName) { fDefaultName = inName; }
    // The filter (retained); null: every file.
    void SetFilter(VFileDialogFilter* inFilter) { fFilter = inFilter; }
    VFileDialogFilter* GetFilter() const { return fFilter.Get(); }

    // Runs the dialog; false when cancelled.
    [[nodiscard]] bool RunAndGetFilePath(VFilePath& outPath);
    [[nodiscard]] bool RunAndGetFilePaths(std::vector<VFilePath>& outPaths);
    // An existing file chosen by the user (one reference), null when cancelled.
    VFile* RunAndRetainFile();

protected:
    explicit VFileDialog(int32_t inKind) : fKind(inKind) {}
    // Whether an answered path is one this dialog could give.
    bool _IsAcceptable(const VFilePath& inPath) const;

private:
    int32_t fKind;   // an EQuestionKind
    VString fTitle;
    VString fMessage;
    VWindow fParent;
    uint32_t fOptions = 0;
    VFilePath fStartFolder;
    VString fDefaultName;
    VRefPtr<VFileDialogFilter> fFilter;
};

// Chooses files to open (existing ones, unless the options allow a new path).
class VGetFileDialog : public VFileDialog {
public:
    VGetFileDialog();
};

// Chooses where to save: a file in an existing folder.
class VPutFileDialog : public VFileDialog {
public:
    VPutFileDialog();
};

// Chooses an existing folder.
class VGetFolderDialog : public VFileDialog {
public:
    VGetFolderDialog();
};

}  // namespace ovak
