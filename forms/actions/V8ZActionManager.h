// The standard actions invoked from buttons, menus and the language: the
// action manager classifies an action (for the focused object, deactivable,
// with children built from the document), routes it to the handler chain
// that performs it in the process that owns the target window (posting the
// command "StdA" to that window when the caller cannot run it at once),
// compares action strings, maps the legacy action codes and menu command
// IDs, and gathers and hands out the states of actions for menus and
// controls.
// Thread rule: an action runs in the process that shows its form; the
// lazily filled tables are shared and guarded by one mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"
#include "platform/ipc/VMessage.h"

class saisierec;

namespace ovak {

class VTreeMenuItem;

// What serves standard actions: form objects, forms, menu bars and the
// application. Handlers are chained from the most specific to the most
// general; the last answers null for its next one.
class I8ZActionHandler {
public:
    virtual ~I8ZActionHandler() = default;
    // Adds the actions that this object shows.
    virtual void IAH_GetExposedActions(V8ZActionUIStateCollection& ioActions) { (void)ioActions; }
    // Refreshes this object's controls from the states; true when one changed.
    virtual bool IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inActions)
    {
        (void)inActions;
        return false;
    }
    // Performs the action; false when it is not one of this handler's.
    virtual bool IAH_InvokeAction(const VString& inAction) = 0;
    // Fills in the states of the actions this object knows.
    virtual void IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions) { (void)ioActions; }
    virtual I8ZActionHandler* IAH_GetNextActionHandler() { return nullptr; }
};

// One entry of an action's sub-item list (a menu or pop-up entry): the
// action it invokes, its localized title, the URL of its icon (empty:
// none) and whether it shows in bold. All empty: a separator.
struct VTEActionItem {
    VString fAction;
    VString fDisplayName;
    VString fIconURL;
    bool fBold = false;
};
using VTEActionItems = std::vector<VTEActionItem>;

class V8ZActionManager : public VObject {
public:
    V8ZActionManager() = default;
    ~V8ZActionManager() override = default;

    // The application's manager (made by the application object); a
    // process-wide one until the application installs its own.
    static V8ZActionManager& Get();
    // The application's manager and its handler, which ends the chains of
    // form actions (null: none). The caller keeps both alive.
    static void Install(V8ZActionManager* inManager, I8ZActionHandler* inApplicationHandler);
    static I8ZActionHandler* GetApplicationHandler();

    // Classification (case and accents ignored).
    static bool IsActionForFocus(const VString& inAction);
    static bool IsActionDeactivable(const VString& inAction);
    static bool HasDynamicChildActions(const VString& inAction);
    // -1 without a data entry; 0 when its focused object has no such list.
    static int GetDynamicActionNumberOfChildren(const VString& inAction, saisierec* inEntry);

    // Performs an action for the form of inEntry (null: the front of the
    // application). True when it was performed before the call returns;
    // false when it was posted to a window's process, when nobody took it,
    // or when a focus action found no keyboard-focus window.
    bool InvokeAction(const VString& inAction, saisierec* inEntry);
    // Offers the action to the chain that starts at inHandler.
    bool InvokeAction(const VString& inAction, I8ZActionHandler* inHandler);
    // Whether two action strings name the same action (colours and CSS
    // dimensions compared by value).
    static bool CompareAction(const VString& inA, const VString& inB);
    // Appends one item; a null text stands for the empty one.
    static void _PushActionItem(VTEActionItems& ioItems, const char* inAction, const char* inTitle,
                                const char* inIconURL, bool inBold);
    static void _PushActionItem(VTEActionItems& ioItems, const char* inAction, const VString& inTitle,
                                const char* inIconURL, bool inBold);
    static void _PushActionItem(VTEActionItems& ioItems, const VString& inAction, const VString& inTitle,
                                const char* inIconURL, bool inBold);
    // The sub-items of an action that stands for a family of choices (a
    // bare name, no parameter), appended to ioItems, with the title of the
    // menu that shows them. inContext (may be null) gives the dynamic
    // counts and the form's pages; inGrouped asks for the grouped list
    // where one exists. False, nothing appended, for a name without a list.
    static bool GetActionItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems,
                               saisierec* inContext, bool inGrouped);
    // The text and background colour palettes of a colour action.
    static void _GetActionColorItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems);
    static void _GetActionBackColorItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems);

    // Legacy action codes 0 to 40 and the toolbox's editing command IDs.
    static bool MapCommandToAction(uint8_t inCode, VString& outAction);
    static bool MapActionToCommand(const VString& inAction, uint8_t& outCode);
    static bool Get8ZActionFromMenuCommandID(const VString& inCommandID, VString& outAction);
    // The action of an application menu command ('COPY', 'QUIT'...); false
    // for a command that stands for none.
    static bool Get8ZActionFromMenuCommand(OsType inCommand, VString& outAction);

    // The title of an action, or of the value that an action with a
    // parameter sets, in the user's language. False, with an empty title,
    // for an action without one; the caller then keeps its own title.
    static bool GetLocalizedActionName(const VString& inAction, VString& outTitle);
    // Appends the actions a developer may choose for an object kind of the
    // form editor (-1: any object), the empty action first; both vectors
    // get the same strings in the same order.
    void GetActionListAndDisplayNames(std::vector<VString>& ioActions, std::vector<VString>& ioDisplayNames,
                                      int32_t inKind) const;
    // States: filled for the form of inEntry (null: the front of the
    // application), asking other processes where the window is theirs.
    void GetActionsStatus(V8ZActionUIStateCollection& ioStates, saisierec* inEntry);
    static void _GetActionStatus(V8ZActionUIStateCollection& ioStates, I8ZActionHandler* inHandler);
    static void _PostActionStateMessage(const VWindow& inWindow, V8ZActionUIStateCollection& ioStates);
    // How long an asker waits for another process to answer (ms).
    static constexpr int32_t kDefaultStateMessageWaitMs = 200;
    static void SetStateMessageWait(int32_t inMs);
    void GetExposedActions(V8ZActionUIStateCollection& ioStates);
    bool UpdateExposedActions(const V8ZActionUIStateCollection& inStates);

    // Where an action of a data entry starts: its focused object when that
    // serves actions, else its form.
    static I8ZActionHandler* GetStartHandler(saisierec* inEntry);

    // Installs the manager's answers in the menus' name queries.
    static void InstallNameQueries();

private:
    static std::recursive_mutex sMutexActions;
    static std::set<std::string> sDynamicActions;
};

// Asks the process of a window for the states of a collection: executed in
// that process, it runs GetActionsStatus with the window's data entry. It
// works on a shared copy of the collection, so that a message executed
// after its asker stopped waiting writes only into its own copy.
class VActionStateMessage : public VMessage {
public:
    explicit VActionStateMessage(const V8ZActionUIStateCollection& inStates);
    void SetTargetWindow(const VWindow& inWindow) { fWindow = inWindow; }
    // The collection the answer is written into.
    const std::shared_ptr<V8ZActionUIStateCollection>& GetStates() const { return fStates; }

protected:
    void DoExecute() override;

private:
    std::shared_ptr<V8ZActionUIStateCollection> fStates;
    VWindow fWindow;
};

}   // namespace ovak

// The standard action a menu item invokes: its action name, or for items
// of older structures the action of its command number; empty for none.
ovak::VString GetMenuItemActionName(const ovak::VTreeMenuItem& inItem);
