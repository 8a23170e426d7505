// The toolbox window of the design environment: one window in which the
// developer edits the shared design objects of the open database, a page
// at a time (users, groups, menus, the picture library, help tips, choice
// lists, style sheets, entry filters, the Resources folder). Each page is a
// built-in dialog ("BAT_Dialog_" and the page number) driven by a page
// object derived from ToolKit, the dialog's delegate: it takes the design
// lock of what it edits, sets the form's control variables, answers its
// user actions and binds the private commands the form's code calls.
// Thread rule: the toolbox lives in the process that opened it (the Design
// process, or the language process of the command that edits access); at
// most one exists in the application. Its private commands run in that
// process's dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

struct runtime8zLink;
struct V8ZCommand;
class V8ZDatabase;
class V8ZUserLock;
class VTree;
class VTreeMenu;

// The pages of the toolbox.
enum EToolKitPage : int32_t {
    kToolKitPage_Users = 1,
    kToolKitPage_Groups = 2,
    kToolKitPage_Menus = 3,
    kToolKitPage_PictureLibrary = 4,
    kToolKitPage_Tips = 5,
    kToolKitPage_Lists = 6,
    kToolKitPage_StyleSheets = 7,
    kToolKitPage_Filters = 8,
    kToolKitPage_Resources = 9,
};

// The built-in form of a page ("BAT_Dialog_" and the page number).
VString toolkit_FormName(int32_t inPage);
// The menu command that stands for a page (0 outside 1 to 9), and the page
// of a toolbox menu command (0 for another command).
OsType toolkit_CommandOfPage(int32_t inPage);
int32_t toolkit_PageOfCommand(OsType inCode);

// What the toolbox asks of the application: the marks of its menu
// commands in the application's menus and the standard menu bar. The
// application installs them; without them nothing is marked.
struct VToolKitServices {
    // Marks or unmarks a menu command; ioChanged is set when a menu changed.
    void (*fSetMenuCommandChecked)(OsType inCode, bool inChecked, bool& ioChanged) = nullptr;
    // Redraws the menu bar after marks changed.
    void (*fUpdateMenuBar)() = nullptr;
    // Installs standard menu bar n in the calling process.
    void (*fSetStandardMenuBar)(int32_t inBar) = nullptr;
    // The shortcut dialog on a key (text or navigation key code) and
    // shortcut modifiers: true when the user validated, the three then
    // replaced.
    bool (*fGetKeys)(VString& ioKeyText, uint32_t& ioKeyCode, uint16_t& ioModifiers) = nullptr;
};
void toolkit_SetServices(const VToolKitServices& inServices);
const VToolKitServices& toolkit_GetServices();

class ToolKit : public VObject, public I8ZDialogDelegate {
public:
    // One private command of a page: the project method name the form's
    // code calls and its native function.
    struct PrivateCommand {
        const char* fName;
        void (*fFunction)(runtime8zLink* ioLink);
    };

    ~ToolKit() override;

    // Opens the toolbox on a page (1 to 9; 0: the last page opened) and
    // gives its dialog retained, or null when nothing opened (another
    // process's toolbox, a page outside 1 to 9, the picture library page
    // without a library, the page already shown). The object parameter
    // (owned from here; may be null) replaces the previous one.
    static V8ZDialog* Show(int32_t inPage, VObject* inObject = nullptr);

    // The delegate operations every page shares.
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoDialogActivated(V8ZDialog* inDialog) override;

    // The menu bars the page shows (none by default), and the filling of
    // a list of them.
    virtual VTreeMenu* GetMenuBarTree() { return nullptr; }
    virtual void RempliListeMenuBar(VTree* /*ioBars*/) {}
    // Tells the server what changed on a remote client (nothing by default).
    virtual void DoUpdateServer() {}
    virtual int32_t GetToolKitPage() const = 0;
    // Whether the page may edit: it holds its lock (pages add their store's
    // own rule).
    virtual bool IsLocked() const;

    // Checks a name against a text array of the form: refused when another
    // element than inIndex has it (without regard to case and diacritics).
    bool IsNameAllowed(const VString& inArrayName, const VString& inName, int32_t inIndex) const;

    V8ZDialog* GetDialog() const { return fDialog; }
    V8ZUserLock* GetPageLock() const { return fPageLock.Get(); }
    VObject* GetObjectParameter() const { return fObjectParameter.get(); }
    bool IsOpenedFromLanguage() const { return fOpenedFromLanguage; }
    int16_t GetProcessNumber() const { return fProcessNumber; }
    bool IsModified() const { return fModified; }
    // The caller runs the page's dialog in a loop of its own (the access
    // command, or the Design process on a display that shows built-in
    // dialogs modally): a page switch then ends the dialog and names the
    // page to go to.
    void SetRunInCallersLoop(bool inLoop) { fInCallersLoop = inLoop; }

    // The class-wide state.
    static ToolKit* sCurrentToolkit;
    static int32_t sTKLastPageOpened;
    static int32_t sPageToGo;
    static bool sNeedFirstInit;

    // The page of the current toolbox when it is page inPage, else null:
    // the private commands find their page through it.
    template <class T>
    static T* CurrentPage(int32_t inPage)
    {
        if (sCurrentToolkit == nullptr || sCurrentToolkit->GetToolKitPage() != inPage)
            return nullptr;
        return dynamic_cast<T*>(sCurrentToolkit);
    }

    // The host database (null when none is open) and whether it is a
    // project.
    static V8ZDatabase* GetHost();
    static bool HostIsProject();

protected:
    ToolKit();

    // The page lock; replacing it releases the previous one.
    void SetPageLock(V8ZUserLock* inLock);
    // The page's private commands on the dialog's database: registered when
    // the page loads, removed when its dialog closes.
    void RegisterPrivateCommands(const std::vector<PrivateCommand>& inCommands);
    // Marks the page's menu command.
    void MarkMenuCommand();
    // Sends the structure information message of the change (its action)
    // when modified on a remote client, then clears modified.
    void SendChangeNotice(int32_t inAction);
    void ClearModified() { fModified = false; }
    // Shows the errors left on the task's error stack.
    static void ShowErrors();
    // The first row chosen in a selection array of the page's form (from
    // 1), 0 when none is chosen.
    int32_t ChosenRow(const char* inSelection) const;
    // Chooses one row (from 1; 0: none) of a selection array of inCount
    // rows.
    void ChooseRow(const char* inSelection, int32_t inRow, size_t inCount);
    // Asks the developer whether to delete the item (inWhat: "the user",
    // "the filter", ...) of that name; true when confirmed.
    static bool ConfirmDeletion(const char* inWhat, const VString& inName);
    // Asks that question with Delete and Cancel; true when confirmed.
    static bool ConfirmDeletion(const VString& inQuestion);

    // A list page whose items have a name and one more entry: its form's
    // buttons, list, entries, message and selection array, and what the page
    // does with an item (add, the entries of a row, save, delete).
    struct EntryPage {
        const char* fAdd;
        const char* fList;
        const char* fSave;
        const char* fDelete;
        const char* fName;
        const char* fSecond;
        const char* fMessage;
        const char* fSelection;
        std::function<bool(const VString&, const VString&, VString&)> fAddItem;
        std::function<VString(int32_t)> fNameAt;
        std::function<VString(int32_t)> fSecondAt;
        std::function<bool(int32_t, const VString&, const VString&, VString&)> fSaveItem;
        std::function<bool(int32_t, VString&)> fDeleteItem;
    };
    // Carries out the page's Add, the choice of a row (its entries filled),
    // Save and Delete, the reason of a refusal shown in the message; false
    // for any other action.
    bool DoEntryPageAction(V8ZDialog* inDialog, const VString& inAction, const EntryPage& inPage);

private:
    static ToolKit* _MakePage(int32_t inPage);
    void _UnregisterPrivateCommands();

    bool fOpenedFromLanguage = false;
    VRefPtr<V8ZUserLock> fPageLock;
    std::unique_ptr<VObject> fObjectParameter;
    int16_t fProcessNumber = 0;
    V8ZDialog* fDialog = nullptr;
    bool fModified = false;
    bool fClosed = false;
    bool fInCallersLoop = false;
    std::vector<PrivateCommand> fPrivateCommands;
};

// The toolbox menu commands ("TXUS" ... "TXRE", "TXST") and "TOOL" (the
// page in its first parameter) that the application leaves to the Design
// process; false for another command.
[[nodiscard]] bool toolkit_ProcessCommand(const V8ZCommand& inCommand);
// Whether the toolbox menu command opens a page of its own: the picture
// library's only in a binary database that has one (a project has none).
bool toolkit_CommandHasPage(OsType inCode);
// Installs the opener of the language's toolbox loop.
void toolkit_Install();
// Opens the picture library page on a picture of the host's library (the
// form editors' "Edit Picture"); false, nothing shown, for another
// database, a picture the library does not have, or when the page cannot
// open.
bool toolkit_EditLibraryPicture(V8ZDatabase* inDatabase, int32_t inPicture);

}   // namespace ovak
