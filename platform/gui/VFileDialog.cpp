// File dialog filters and the open, save and folder dialogs over the
// scripted answers, with the checks a real dialog makes on what the user
// can choose.
#include "platform/gui/VFileDialog.h"

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

// Runs a file dialog as a scripted question and lets a path out only after checking it.
// RunAndGetFilePaths asks, then tests each answered path with _IsAcceptable; RunAndGetFilePath and
// RunAndRetainFile build on it to give one path or one file object. The dialog classes differ in
// the question kind they pass, which selects the checks. The filter carries state between runs:
// its chosen index is reset after the question and set again only on success.
VFileDialogFilter::VFileDialogFilter() = default;

VFileDialogFilter::~VFileDialogFilter() = default;

bool VFileDialogFilter::AddFileKind(const VString& inKindID)
{
    VRefPtr<VFileKind> kind = AdoptRef(VFileKind::RetainKind(inKindID));
    if (!kind)
        return false;
    fKinds.push_back(kind);
    return true;
}

void VFileDialogFilter::AddFileKind(VFileKind* inKind)
{
    if (inKind != nullptr)
        fKinds.emplace_back(inKind);
}

void VFileDialogFilter::AddTransientFileKind(const VString& inID, const VString& inDescription,
                                             const std::vector<VString>& inExtensions)
{
    // The list takes over the new object's first reference, so nothing is released here.
    fKinds.push_back(AdoptRef(new VFileKind(inID, inDescription, inExtensions)));
}

VFileKind* VFileDialogFilter::GetNthKind(size_t inIndex) const
{
    // Number 1 reads fKinds[0]; 0, the value for no choice, gives null.
    return inIndex >= 1 && inIndex <= fKinds.size() ? fKinds[inIndex - 1].Get() : nullptr;
}

// The caller owns the added reference, unlike the plain pointer from GetNthKind.
VFileKind* VFileDialogFilter::GetChosenFileKind() const { return RetainRefCountable(GetNthKind(size_t(fChosen))); }

bool VFileDialogFilter::Accepts(const VFilePath& inPath) const
{
    if (fKinds.empty())
        return true;
    VString extension;
    // Once the filter has a kind, a file without an extension is refused.
    if (!inPath.GetExtension(extension))
        return false;
    for (const auto& kind : fKinds)
        if (kind->HasExtension(extension))
            return true;
    return false;
}

VFileDialog::~VFileDialog() = default;

bool VFileDialog::_IsAcceptable(const VFilePath& inPath) const
{
    if (!inPath.IsValid())
        return false;
    switch (EQuestionKind(fKind)) {
        case EQuestionKind::kFolder:
            return VFolder(inPath).Exists();
        case EQuestionKind::kFileSave: {
            VFilePath folder;
            // The last test refuses a name that a folder already has; an existing file of that
            // name passes.
            return inPath.IsFile() && inPath.GetFolder(folder) && VFolder(folder).Exists() &&
                   !VFolder(inPath).Exists();
        }
        default: {
            if (!inPath.IsFile() || (fFilter && !fFilter->Accepts(inPath)))
                return false;
            // Either bit is enough to accept a missing file, but the filter test above still
            // applies.
            const bool mayBeNew = (fOptions & (kFileDialog_PathNeedNotExist | kFileDialog_AllowNewPath)) != 0;
            return mayBeNew || VFile(inPath).Exists();
        }
    }
}

bool VFileDialog::RunAndGetFilePaths(std::vector<VFilePath>& outPaths)
{
    outPaths.clear();
    const EQuestionKind kind = EQuestionKind(fKind);
    VScriptedQuestion question;
    question.fKind = kind;
    question.fTitle = fTitle;
    question.fMessage = fMessage;
    question.fDetail = fDefaultName;
    question.fStartFolder = fStartFolder.GetPath();
    if (fFilter)
        for (size_t i = 1; i <= fFilter->GetCount(); ++i)
            question.fChoices.push_back(fFilter->GetNthKind(i)->GetID());
    VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
    // Reset before the cancel test, so a cancelled or refused run does not keep the choice of an
    // earlier one.
    if (fFilter)
        fFilter->SetChosenIndex(0);
    if (answer.fCancel)
        return false;

    std::vector<VString> texts{answer.fText};
    if (kind == EQuestionKind::kFileOpen && (fOptions & kFileDialog_MultipleSelection) != 0)
        texts.insert(texts.end(), answer.fTexts.begin(), answer.fTexts.end());
    std::vector<VFilePath> paths;
    for (const VString& text : texts) {
        VFilePath path(text);
        // A folder answer that reads as a file path is rebuilt through VFolder before it is
        // checked.
        if (kind == EQuestionKind::kFolder && path.IsFile())
            path = VFolder(path).GetPath();
        // One refused path fails the whole run; the paths gathered so far are local, so outPaths
        // stays empty.
        if (!_IsAcceptable(path))
            return false;   // the dialog could not have given it: taken as a cancel
        paths.push_back(path);
    }
    if (fFilter)
        fFilter->SetChosenIndex(answer.fIndex);
    outPaths = paths;
    return true;
}

bool VFileDialog::RunAndGetFilePath(VFilePath& outPath)
{
    std::vector<VFilePath> paths;
    if (!RunAndGetFilePaths(paths) || paths.empty()) {
        outPath.Clear();
        return false;
    }
    outPath = paths.front();
    return true;
}

VFile* VFileDialog::RunAndRetainFile()
{
    VFilePath path;
    if (!RunAndGetFilePath(path) || !path.IsFile())
        return nullptr;
    auto* file = new VFile(path);
    // The options can let an open dialog accept a missing file, so existence is tested again here.
    // A save dialog skips this and may return an object for a file that does not exist yet.
    if (EQuestionKind(fKind) == EQuestionKind::kFileOpen && !file->Exists()) {
        file->Release();
        return nullptr;
    }
    return file;
}

VGetFileDialog::VGetFileDialog() : VFileDialog(int32_t(EQuestionKind::kFileOpen)) {}

VPutFileDialog::VPutFileDialog() : VFileDialog(int32_t(EQuestionKind::kFileSave)) {}

VGetFolderDialog::VGetFolderDialog() : VFileDialog(int32_t(EQuestionKind::kFolder)) {}

}  // namespace ovak
