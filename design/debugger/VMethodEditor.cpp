// The method editor window (see VMethodEditor.h): its delegate, the list of
// open editors, and the text helpers it is made of.
#include "design/debugger/VMethodEditor.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/VFormObject_CodeView.h"
#include "design/debugger/detail/CodeEditorBreakPointManager.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/processes/V8ZTask.h"
#include "language/tokens/V8ZTokens.h"
#include "designlists/VModalDelegate.h"
#include "methods/V8ZRepository.h"
#include "methods/VFileMethodRepository.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VAlert.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

const char* const kForm = "MethodEditor";
const VString kMessages("vMessages");
constexpr uint32_t kWindowOptions = 64;

std::string ReadBytes(const VFilePath& inFile)
{
    std::ifstream in(inFile.GetPath().ToStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The code as the file's lines hold it: line ends of any kind become LF.
std::string WithLF(const VString& inCode)
{
    const std::string text = inCode.ToStdString();
    std::string out;
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Two codes that differ only in their line ends or a last empty line are
// the same method.
bool SameCode(const VString& inA, const VString& inB)
{
    std::string a = WithLF(inA), b = WithLF(inB);
    while (!a.empty() && a.back() == '\n')
        a.pop_back();
    while (!b.empty() && b.back() == '\n')
        b.pop_back();
    return a == b;
}

V8ZRepository_file* FileRepositoryOf(V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? dynamic_cast<V8ZRepository_file*>(inDatabase->GetRepository()) : nullptr;
}

// The part of the path after the project's "Sources" folder, split at its
// slashes; empty when the file is not there.
std::vector<std::string> SourcesParts(const VFilePath& inFile)
{
    const std::string path = inFile.GetPath().ToStdString();
    const std::string marker = "/Sources/";
    const size_t at = path.rfind(marker);
    std::vector<std::string> parts;
    if (at == std::string::npos)
        return parts;
    std::stringstream rest(path.substr(at + marker.size()));
    for (std::string part; std::getline(rest, part, '/');)
        parts.push_back(part);
    return parts;
}

VString Decoded(const std::string& inPart, bool inDropExtension)
{
    std::string part = inPart;
    const size_t dot = part.rfind('.');
    if (inDropExtension && dot != std::string::npos)
        part.erase(dot);
    return DecodeReservedFileCharacters(VString(part.c_str()));
}

class MethodEditor;

std::vector<MethodEditor*>& OpenEditors()
{
    static std::vector<MethodEditor*> sEditors;
    return sEditors;
}

class MethodEditor : public VObjectMethodEditorDelegate {
public:
    MethodEditor(V8ZDatabase* inDatabase, const VFilePath& inFile) : fDatabase(inDatabase), fFile(inFile) {}

    const VFilePath& GetFilePath() const { return fFile; }
    V8ZDialog* GetDialog() const { return fDialog; }

    ~MethodEditor() override
    {
        if (fView != nullptr) {
            fView->SetGoneHandler(nullptr);
            fView->ShowArea(nullptr, false);
        }
        fBreakMarks.reset();
        fArea.reset();
        fDocument.reset();
    }

    bool Open(int32_t inLine)
    {
        if (gDatabase_dial8z == nullptr)
            return false;
        MakeDocument();
        VFormObject_CodeView::Install();
        fDialog = V8ZDialog::Create(gDatabase_dial8z, VString(kForm), this, nullptr);
        if (fDialog == nullptr)
            return false;
        OpenEditors().push_back(this);
        Load();
        UpdateMethodName();
        fDialog->SetString(kMessages, VString(), false);
        if (!fDialog->Show(V8ZDialog::kWindow_Editor, kWindowOptions) || fDialog->IsDone()) {
            // Nobody shows it (headless): nothing to edit in.
            fDialog->Close(false);
            return false;
        }
        SelectLine(inLine);
        // The file is looked at every second while the window is open.
        (void)fDialog->StartDelegateTimer(60);
        return true;
    }

    void BringToFront(int32_t inLine)
    {
        if (fDialog == nullptr)
            return;
        (void)fDialog->Show();
        // Opened again from a compile's error: its errors as they are now.
        MarkErrors();
        SelectLine(inLine);
    }

    // VObjectMethodEditorDelegate
    int32_t GetEditedMethodID() const override
    {
        V8ZRepository_file* repository = FileRepositoryOf(fDatabase);
        VRefPtr<VFile> file(new VFile(fFile), false);
        return repository != nullptr ? repository->GetMethodFileRepository()->GetMethodID(file.Get(), false) : 0;
    }
    V8ZDatabase* GetEditedMethodDatabase() const override { return fDatabase; }
    // The window's title names the method's kind and name; the file's
    // stamp now is the one later changes made outside are measured by.
    void UpdateMethodName() override
    {
        if (fDialog != nullptr)
            fDialog->SetWindowTitle(methodeditor::TitleOfMethodFile(fFile, fDatabase));
        if (VRefPtr<VFile> file = AdoptRef(GetFile()))
            fStamp.UpdateTimeStamp(file.Get());
    }
    // The method file the window stands for (retained): the edited file of
    // a project; none for a binary database's method.
    VFile* GetFile() const { return FileRepositoryOf(fDatabase) != nullptr ? new VFile(fFile) : nullptr; }

    // I8ZDialogDelegate
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName) override
    {
        const std::string action = inActionName.ToStdString();
        if (action == "bSave") {
            (void)Save();
        } else if (action == "bRevert") {
            Revert();
        } else if (action == "bCheck") {
            VString messages = methodeditor::CheckSyntax(fDatabase, CurrentCode());
            if (messages.IsEmpty())
                messages = VString("No error.");
            inDialog->SetString(kMessages, messages, true);
            MarkErrors();
        } else if (action == "bNextError" || action == "bPreviousError") {
            GotoMethodError(action == "bNextError");
        } else if (action == "bClose") {
            if (MayClose()) {
                fMayCloseAsked = true;
                inDialog->Close(false);
            }
        }
    }
    // The menus' next and previous error of the method (the compiler's).
    bool DoDialogProcess8ZCommand(V8ZDialog*, const V8ZCommand* inCommand) override
    {
        if (inCommand == nullptr || (inCommand->fCode != FourCC("mNXT") && inCommand->fCode != FourCC("mPRV")))
            return false;
        GotoMethodError(inCommand->fCode == FourCC("mNXT"));
        return true;
    }
    bool DoDialogMayClose(V8ZDialog*) override
    {
        if (fMayCloseAsked)
            return true;
        return MayClose();
    }
    void DoDialogActivated(V8ZDialog*) override { OfferReload(); }
    void DoDialogDelegateTimer(V8ZDialog*) override { OfferReload(); }
    // The window's code area shows and edits the editor's document.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override
    {
        auto* view = dynamic_cast<VFormObject_CodeView*>(inObject);
        if (view == nullptr || inDialog != fDialog ||
            !inObjectName.EqualToString(VString(VFormObject_CodeView::kObjectName), true))
            return;
        fView = view;
        fView->SetGoneHandler([this] { fView = nullptr; });
        fView->ShowArea(fArea.get(), true);
        (void)fView->TakeFocus();
        if (fPendingLine > 0)
            SelectLine(fPendingLine);
    }
    void DoDialogClosed(V8ZDialog* inDialog) override
    {
        inDialog->StopDelegateTimer();
        auto& editors = OpenEditors();
        editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
        if (inDialog == fDialog) {
            fDialog = nullptr;
            inDialog->Release();
        }
    }
    void DoDialogDestroyed(V8ZDialog* inDialog) override
    {
        if (inDialog != nullptr)
            inDialog->DetachDelegate();
        auto& editors = OpenEditors();
        editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
        delete this;
    }

private:
    // The file's code into the window, its stamp noted.
    void Load()
    {
        fSaved = methodeditor::ShownMethodText(ReadBytes(fFile));
        VRefPtr<VFile> file(new VFile(fFile), false);
        fStamp.UpdateTimeStamp(file.Get());
        fKept = false;
        if (fDocument == nullptr)
            return;
        fDocument->SetText(fSaved);
        MarkErrors();
    }

    // The compiler's next (or previous) error of the method becomes the
    // current one, its line selected; nothing without one.
    void GotoMethodError(bool inForward)
    {
        ISyntaxInterface* syntax = fDocument != nullptr ? fDocument->GetSyntax() : nullptr;
        if (syntax == nullptr)
            return;
        int32_t before[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};
        fDocument->GetSelection(before[0], before[1], before[2], before[3]);
        syntax->GotoNextMethodError(fDocument.get(), inForward);
        fDocument->GetSelection(after[0], after[1], after[2], after[3]);
        if (fView != nullptr && !std::equal(std::begin(before), std::end(before), std::begin(after)))
            fView->ShowLine(after[2]);
    }

    // The compiler's errors of the method at their lines, then the block
    // structure's (which the compiler's leave in place).
    void MarkErrors()
    {
        if (fDocument == nullptr)
            return;
        if (ISyntaxInterface* syntax = fDocument->GetSyntax())
            syntax->UpdateCompilerErrors(fDocument.get());
        fDocument->ComputeFolding();
        if (fView != nullptr)
            fView->Refresh();
    }

    // The code area: a document of the language's syntax service over the
    // edited method's code (its break points are the debugger's of the
    // method's database), in an area that follows the editor preferences.
    void MakeDocument()
    {
        VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get();
        VRefPtr<VCodeDescriptor> code = AdoptRef(RetainCode());
        auto* params = new VLegacyLanguageSyntaxParams(nullptr, code.Get(), nullptr, fDatabase);
        fDocument = std::make_unique<VCodeEditorDocument>(syntax, params);
        fArea = std::make_unique<CCodeEditorDocumentArea>(fDocument.get(), syntax);
        fBreakMarks = std::make_unique<CodeEditorBreakPointManager>(fArea.get(), VDebugger::ForDatabase(fDatabase));
    }

    // The descriptor of the edited method, for its break points: a
    // project method or a database method; null for the others.
    VCodeDescriptor* RetainCode() const
    {
        const std::vector<std::string> parts = SourcesParts(fFile);
        if (fDatabase == nullptr || parts.size() != 2)
            return nullptr;
        const VString name = Decoded(parts[1], true);
        if (parts[0] == "Methods") {
            const int32_t id = fDatabase->GetMethodIDFromName(name);
            return id > 0 ? new VProjectMethodDesc(fDatabase, name, id) : nullptr;
        }
        int32_t kind = 0;
        if (parts[0] == "DatabaseMethods" && VMethodPath::GetDatabaseMethodIndexFromPathName(name, kind) &&
            fDatabase->GetDatabaseMethodID(int16_t(kind)) > 0)
            return new VDatabaseMethodDesc(fDatabase, int16_t(kind));
        return nullptr;
    }

    VString CurrentCode() const
    {
        VString code;
        if (fDocument != nullptr)
            fDocument->GetText(code);
        return code;
    }

    bool IsChanged() const { return !SameCode(CurrentCode(), fSaved); }

    void SelectLine(int32_t inLine)
    {
        int32_t start = 0, end = 0;
        fPendingLine = inLine;
        if (fDialog == nullptr || inLine <= 0 || !methodeditor::LineRange(CurrentCode(), inLine, start, end))
            return;
        if (fView != nullptr) {
            fView->ShowLine(inLine - 1);
            fPendingLine = 0;
        } else if (fDocument != nullptr) {
            VString text;
            fDocument->GetLineText(inLine - 1, text);
            fDocument->SetSelection(0, int32_t(text.GetLength()), inLine - 1, inLine - 1, false);
        }
        // The line's number and its code, as the error told them.
        VString message("Line ");
        message.AppendString(VString(std::to_string(inLine).c_str()));
        message.AppendString(VString(": "));
        VString code;
        CurrentCode().GetSubString(start + 1, end - start, code);
        message.AppendString(code);
        fDialog->SetString(kMessages, message, true);
    }

    // Writes the window's code into the file through the repository, which
    // keeps a project method's attributes line and tells the interpreter.
    bool Save()
    {
        V8ZRepository_file* repository = FileRepositoryOf(fDatabase);
        VRefPtr<VFile> file(new VFile(fFile), false);
        if (repository == nullptr) {
            VAlert::Alert(VString("The method could not be saved."), VString("Its database is not a project."));
            return false;
        }
        if (file->Exists() && fStamp.HasTimeStampChanged(file.Get())) {
            VAlertDescription alert;
            alert.fMessage = VString("The method's file was changed outside the editor.");
            alert.fDetail = VString("Saving replaces those changes with the editor's.");
            alert.fButtons = {VString("Save"), VString("Cancel")};
            alert.fCancelButton = 1;
            // No reload question over this one.
            fAsking = true;
            const int answer = VAlert::Run(alert);
            fAsking = false;
            if (answer != 0)
                return false;
        }
        // The attributes line belongs to the method's properties: the
        // repository writes the catalogue's, the code goes under it.
        std::string attributes;
        VString code;
        methodeditor::SplitMethodText(WithLF(CurrentCode()), attributes, code);
        VFileMethodRepository* files = repository->GetMethodFileRepository();
        const int32_t id = files->GetMethodID(file.Get(), true);
        VRefPtr<V8ZTokens> tokens = AdoptRef(VFileMethodRepository::TokenizeText(fDatabase, code));
        const bool projectMethod =
            !attributes.empty() || fFile.GetPath().ToStdString().find("/Sources/Methods/") != std::string::npos;
        if (id == 0 || !tokens || repository->SaveMethod(id, tokens.Get(), projectMethod) != 0) {
            VAlert::Alert(VString("The method could not be saved."), fFile.GetPath());
            return false;
        }
        // The window shows what the file now holds; its errors, if any.
        Load();
        if (fDialog != nullptr) {
            VString messages = methodeditor::CheckSyntax(fDatabase, fSaved);
            if (messages.IsEmpty())
                messages = VString("Saved.");
            fDialog->SetString(kMessages, messages, true);
        }
        return true;
    }

    void Revert()
    {
        if (!IsChanged())
            return;
        VAlertDescription alert;
        alert.fMessage = VString("Revert to the saved version of the method?");
        alert.fDetail = VString("Your changes since the last save are lost.");
        alert.fButtons = {VString("Revert"), VString("Cancel")};
        alert.fCancelButton = 1;
        if (VAlert::Run(alert) == 0)
            Load();
    }

    bool MayClose()
    {
        if (!IsChanged())
            return true;
        VAlertDescription alert;
        alert.fMessage = VString("Save the changes to the method \"");
        alert.fMessage.AppendString(methodeditor::TitleOfMethodFile(fFile, fDatabase));
        alert.fMessage.AppendString(VString("\" before closing it?"));
        alert.fDetail = VString("Your changes are lost if you don't save them.");
        alert.fButtons = {VString("Save"), VString("Don't Save"), VString("Cancel")};
        alert.fCancelButton = 2;
        switch (VAlert::Run(alert)) {
            case 0:
                return Save();
            case 1:
                return true;
            default:
                return false;
        }
    }

    // The file changed on disk since it was read or saved: the developer
    // may take the new version (unsaved changes then go) or keep the
    // window's.
    void OfferReload()
    {
        VRefPtr<VFile> file(new VFile(fFile), false);
        if (fDialog == nullptr || fAsking || !file->Exists() || !fStamp.HasTimeStampChanged(file.Get()) ||
            (fKept && !fKeptStamp.HasTimeStampChanged(file.Get())))
            return;
        fAsking = true;
        VAlertDescription alert;
        alert.fMessage = VString("The method \"");
        alert.fMessage.AppendString(methodeditor::TitleOfMethodFile(fFile, fDatabase));
        alert.fMessage.AppendString(VString("\" was changed on disk. Reload it?"));
        alert.fDetail = IsChanged() ? VString("The changes made in the editor are lost.") : VString();
        alert.fButtons = {VString("Reload"), VString("Keep")};
        alert.fCancelButton = 1;
        if (VAlert::Run(alert) == 0) {
            Load();
            fKept = false;
        } else {
            // Asked once per change; Save still asks before replacing it.
            fKeptStamp.UpdateTimeStamp(file.Get());
            fKept = true;
        }
        fAsking = false;
    }

    V8ZDatabase* fDatabase;
    VFilePath fFile;
    V8ZDialog* fDialog = nullptr;   // retained while open
    // The code area's document, its area, the marks that follow the
    // debugger's break points, and the window's view of them (which goes
    // with the window).
    std::unique_ptr<VCodeEditorDocument> fDocument;
    std::unique_ptr<CCodeEditorDocumentArea> fArea;
    std::unique_ptr<CodeEditorBreakPointManager> fBreakMarks;
    VFormObject_CodeView* fView = nullptr;
    int32_t fPendingLine = 0;       // the line to show once the view is there
    VString fSaved;                 // the code as the file holds it
    VModalDelegate fStamp;          // the file's stamp at the last read or save
    VModalDelegate fKeptStamp;      // the outside version the developer chose not to reload
    bool fKept = false;
    bool fMayCloseAsked = false;
    bool fAsking = false;
};

}   // namespace

bool OpenMethodEditorWindow(V8ZDatabase* inDatabase, const VFilePath& inFile, int32_t inLine)
{
    if (inDatabase == nullptr || !inFile.IsValid())
        return false;
    for (MethodEditor* editor : OpenEditors())
        if (editor->GetFilePath().GetPath().EqualToString(inFile.GetPath(), true) && editor->GetDialog() != nullptr) {
            editor->BringToFront(inLine);
            return true;
        }
    // The dialog owns the editor from here: it goes when the dialog does.
    auto* editor = new MethodEditor(inDatabase, inFile);
    return editor->Open(inLine);
}

namespace methodeditor {

VString TitleOfMethodFile(const VFilePath& inFile, V8ZDatabase* inDatabase)
{
    // A trigger's file is named by its table's number: the title names the
    // table, as the developer knows it.
    const std::vector<std::string> trigger = SourcesParts(inFile);
    const std::string prefix = "table_", extension = ".8zm";
    if (inDatabase != nullptr && trigger.size() == 2 && trigger[0] == "Triggers" &&
        trigger[1].size() > prefix.size() + extension.size() && trigger[1].rfind(prefix, 0) == 0 &&
        trigger[1].compare(trigger[1].size() - extension.size(), extension.size(), extension) == 0) {
        const std::string number =
            trigger[1].substr(prefix.size(), trigger[1].size() - prefix.size() - extension.size());
        const bool digits = !number.empty() && number.size() <= 5 &&
                            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        VDB8ZTableProxy* table = digits ? GetCritHandle(inDatabase, short(std::stoi(number))) : nullptr;
        VString name;
        if (table != nullptr)
            VDB8ZTableProxy::GetName(table, name);
        if (!name.IsEmpty()) {
            VString title("Trigger: ");
            title.AppendString(name);
            return title;
        }
    }
    return TitleOfMethodFile(inFile);
}

VString TitleOfMethodFile(const VFilePath& inFile)
{
    const std::vector<std::string> parts = SourcesParts(inFile);
    VString title;
    const auto titled = [&](const char* inKind, const VString& inName) {
        title = VString(inKind);
        title.AppendString(inName);
        return title;
    };
    if (parts.size() == 2 && parts[0] == "Methods")
        return titled("Method: ", Decoded(parts[1], true));
    if (parts.size() == 2 && parts[0] == "DatabaseMethods")
        return titled("Database Method: ", Decoded(parts[1], true));
    if (parts.size() == 2 && parts[0] == "Triggers")
        return titled("Trigger: ", Decoded(parts[1], true));
    // Forms/<form>/..., TableForms/<table>/<form>/...
    const size_t form = parts.size() >= 3 && parts[0] == "Forms"        ? 1
                        : parts.size() >= 4 && parts[0] == "TableForms" ? 2
                                                                        : 0;
    if (form != 0 && parts.size() == form + 2 && parts[form + 1] == "method.8zm")
        return titled("Form Method: ", Decoded(parts[form], false));
    if (form != 0 && parts.size() == form + 3 && parts[form + 1] == "ObjectMethods") {
        VString name = Decoded(parts[form], false);
        name.AppendString(VString("."));
        name.AppendString(Decoded(parts[form + 2], true));
        return titled("Object Method: ", name);
    }
    inFile.GetFileName(title, false);
    return title;
}

VString ShownMethodText(const std::string& inBytes)
{
    std::string attributes;
    VString code;
    SplitMethodText(inBytes, attributes, code);
    if (attributes.empty())
        return code;
    // The file's lines as they are: its line numbers are the ones the
    // language's errors and the debugger give.
    VString shown(attributes.c_str());
    shown.AppendString(VString("\r"));
    shown.AppendString(code);
    return shown;
}

void SplitMethodText(const std::string& inBytes, std::string& outAttributesLine, VString& outCode)
{
    outAttributesLine.clear();
    std::string code = inBytes;
    if (code.rfind("//%attributes", 0) == 0) {
        const size_t end = code.find('\n');
        outAttributesLine = code.substr(0, end);
        code = end == std::string::npos ? std::string() : code.substr(end + 1);
    }
    std::string shown;
    shown.reserve(code.size());
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n')
            continue;
        shown += code[i] == '\n' ? '\r' : code[i];
    }
    // The file's last line end closes its last line: no empty line after it.
    if (!shown.empty() && shown.back() == '\r')
        shown.pop_back();
    outCode = VString(shown.data(), VSize(shown.size()), VTC_UTF_8);
}

bool LineRange(const VString& inCode, int32_t inLine, int32_t& outStart, int32_t& outEnd)
{
    const std::u16string text = inCode.ToU16String();
    int32_t line = 1;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || text[i] == u'\r' || text[i] == u'\n';
        if (!end)
            continue;
        if (line == inLine) {
            outStart = int32_t(start);
            outEnd = int32_t(i);
            return true;
        }
        ++line;
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return false;
}

bool FileOfMethodPath(V8ZDatabase* inDatabase, const VString& inPathOrName, VFilePath& outFile)
{
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || inPathOrName.IsEmpty())
        return false;
    VMethodPath path(inPathOrName);
    VRefPtr<VFolder> folder;
    std::string relative;
    const auto encoded = [](const VString& inName) { return EncodeReservedFileCharacters(inName).ToStdString(); };
    // A form's method, or one of its objects', in the form's folder.
    const auto formRelative = [&] {
        return encoded(path.GetName()) + "/" +
               (path.GetObjectName().IsEmpty() ? std::string("method.8zm")
                                               : "ObjectMethods/" + encoded(path.GetObjectName()) + ".8zm");
    };
    switch (path.GetKind()) {
        case VMethodPath::kNone:
        case VMethodPath::kProjectMethod: {
            const VString& name = path.GetKind() == VMethodPath::kNone ? inPathOrName : path.GetName();
            folder = AdoptRef(project->RetainMethodsFolder(eCheckNone));
            relative = encoded(name) + ".8zm";
            break;
        }
        case VMethodPath::kDatabaseMethod:
            folder = AdoptRef(project->RetainDatabaseMethodsFolder(eCheckNone));
            relative = path.GetName().ToStdString() + ".8zm";
            break;
        case VMethodPath::kProjectForm:
            folder = AdoptRef(project->RetainFormsFolder(0, eCheckNone));
            relative = formRelative();
            break;
        case VMethodPath::kTableForm: {
            // The path names the table: its forms' folder is named by its
            // number.
            VDB8ZTableProxy* table = nullptr;
            for (short n = 1; table == nullptr && n <= inDatabase->GetLastTableNo(); ++n) {
                VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(n);
                VString name;
                if (proxy != nullptr && !proxy->IsTrashed())
                    VDB8ZTableProxy::GetName(proxy, name);
                if (!name.IsEmpty() && name.EqualToString(path.GetTableName(), false))
                    table = proxy;
            }
            if (table == nullptr)
                return false;
            folder = AdoptRef(project->RetainFormsFolder(table->GetTableNumber(), eCheckNone));
            relative = formRelative();
            break;
        }
        default:
            return false;
    }
    if (!folder || relative.find("..") != std::string::npos)
        return false;
    std::string base = folder->GetPath().GetPath().ToStdString();
    if (!base.empty() && base.back() != '/')
        base += '/';
    const VFilePath file(VString((base + relative).c_str()));
    VRefPtr<VFile> probe(new VFile(file), false);
    if (!probe->Exists())
        return false;
    outFile = file;
    return true;
}

VString CheckSyntax(V8ZDatabase* inDatabase, const VString& inCode)
{
    VString messages;
    VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get();
    if (syntax == nullptr)
        return messages;
    auto* params = new VLegacyLanguageSyntaxParams(nullptr, nullptr, nullptr, inDatabase);
    VCodeEditorDocument document(syntax, params);
    document.SetText(inCode);
    document.ComputeFolding();
    for (int32_t line = 0; line < document.GetLineCount(); ++line) {
        VString error;
        document.GetLineError(line, error);
        if (error.IsEmpty() && document.GetLineErrorCode(line) == 0)
            continue;
        if (!messages.IsEmpty())
            messages.AppendString(VString("\r"));
        messages.AppendString(VString("Line "));
        messages.AppendString(VString(std::to_string(line + 1).c_str()));
        messages.AppendString(VString(": "));
        messages.AppendString(error.IsEmpty() ? VString("syntax error") : error);
    }
    return messages;
}

}   // namespace methodeditor

}   // namespace ovak
