// Menus and menu bars of the headless graphical layer, as objects in
// memory: items with a title, an application command code, a shortcut and
// enabled and checked states; menus of items; a menu bar of menus, one of
// which the window server's application shows. Choosing an item is done
// by code (tests script the choice). Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VMenu;

class VMenuItem {
public:
    VMenuItem(const VString& inTitle, OsType inCommand = 0, const VString& inShortcut = VString())
        : fTitle(inTitle), fCommand(inCommand), fShortcut(inShortcut)
    {
    }
    const VString& GetTitle() const { return fTitle; }
    void SetTitle(const VString& inTitle) { fTitle = inTitle; }
    OsType GetCommand() const { return fCommand; }
    const VString& GetShortcut() const { return fShortcut; }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool inOn) { fEnabled = inOn; }
    bool IsChecked() const { return fChecked; }
    void SetChecked(bool inOn) { fChecked = inOn; }
    bool IsSeparator() const { return fTitle.GetLength() == 1 && fTitle[0] == u'-'; }
    VMenu* GetSubMenu() const { return fSubMenu.Get(); }
    void SetSubMenu(VMenu* inMenu);
    // A number the creator attaches to the item (e.g. a command number).
    int32_t GetValue() const { return fValue; }
    void SetValue(int32_t inValue) { fValue = inValue; }
    // The command identifier of an item built by code (e.g. "field").
    const VString& GetCommandID() const { return fCommandID; }
    void SetCommandID(const VString& inID) { fCommandID = inID; }

private:
    VString fTitle;
    OsType fCommand;
    VString fShortcut;
    bool fEnabled = true;
    bool fChecked = false;
    VRefPtr<VMenu> fSubMenu;
    int32_t fValue = 0;
    VString fCommandID;
};

class VMenu : public VObject, public IRefCountable {
public:
    explicit VMenu(const VString& inTitle) : fTitle(inTitle) {}
    const VString& GetTitle() const { return fTitle; }
    size_t GetCount() const { return fItems.size(); }
    VMenuItem* GetItem(size_t inIndex) { return inIndex < fItems.size() ? &fItems[inIndex] : nullptr; }
    VMenuItem& Append(const VMenuItem& inItem);
    void Insert(size_t inIndex, const VMenuItem& inItem);   // past the end appends
    void Remove(size_t inIndex);                             // nothing past the end
    void Clear() { fItems.clear(); }
    // The first item of a command code, searching submenus too; null when none.
    VMenuItem* FindItemByCommand(OsType inCommand);

private:
    VString fTitle;
    std::vector<VMenuItem> fItems;
};

class VMenuBar : public VObject, public IRefCountable {
public:
    size_t GetCount() const { return fMenus.size(); }
    VMenu* GetMenu(size_t inIndex) const { return inIndex < fMenus.size() ? fMenus[inIndex].Get() : nullptr; }
    void Append(VMenu* inMenu);
    void Remove(size_t inIndex);
    void Clear() { fMenus.clear(); }
    VMenuItem* FindItemByCommand(OsType inCommand);

    // The menu bar shown by the application (retained), or null.
    static VMenuBar* GetInstalled();
    static void Install(VMenuBar* inBar);

private:
    std::vector<VRefPtr<VMenu>> fMenus;
};

}  // namespace ovak
