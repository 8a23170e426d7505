// The contextual menu of a list box cell edited as styled text: cut, copy
// and paste, then the font, style, size and colour of the selected text.
// The menu is a model menu (VTreeMenu) built on the first showing and kept;
// each menu carries a menu code and each item an item code, and the pair
// of the chosen item is the action. The style marks and the font default
// follow the selection at each showing.
// Thread rule: main task only, as the editor it acts on.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class V8ZDatabase;
class VStyledTextEditView;
class VTreeMenu;
class VTreeMenuItem;
}   // namespace ovak

class VGridInputMSContextMenu {
public:
    // The codes of the menus.
    enum : int64_t {
        kMenu_Font = -1,
        kMenu_Size = 4,
        kMenu_Style = 5,
        kMenu_Main = 6,
        kMenu_Color = 7,
        kMenu_BackColor = 9,
    };
    // The colour item that opens the colour panel.
    static constexpr int64_t kOtherColor = 1;

    explicit VGridInputMSContextMenu(ovak::VStyledTextEditView* inEditor);
    ~VGridInputMSContextMenu();
    VGridInputMSContextMenu(const VGridInputMSContextMenu&) = delete;
    VGridInputMSContextMenu& operator=(const VGridInputMSContextMenu&) = delete;

    // Shows the menu at a global point and carries out the choice.
    void DoContextMenu(const ovak::VPoint& inWhere, ovak::V8ZDatabase* inDatabase);

    // The main menu once built (null before the first showing).
    ovak::VTreeMenu* GetMenu() const { return fMenu.Get(); }
    ovak::VTreeMenu* GetBackColorMenu() const;

private:
    void _BuildMenu(ovak::V8ZDatabase* inDatabase);
    ovak::VTreeMenuItem* _BuildFontColorSubMenu(ovak::V8ZDatabase* inDatabase);
    ovak::VTreeMenuItem* _BuildBackColorSubMenu(ovak::V8ZDatabase* inDatabase);
    ovak::VTreeMenuItem* _BuildFontSubMenu();
    ovak::VTreeMenuItem* _BuildFontSizeSubMenu();
    ovak::VTreeMenuItem* _BuildStyleSubMenu();
    void _CheckDefaultValues(bool inBold, bool inItalic, bool inUnderline, bool inStrikeout,
                             const ovak::VString& inFontName);
    static void _AddIconToMenuItem(ovak::VTreeMenuItem& ioItem, const ovak::VString& inAddress,
                                   ovak::V8ZDatabase* inDatabase);

    ovak::VRefPtr<ovak::VTreeMenu> fMenu;
    ovak::VRefPtr<ovak::VTreeMenuItem> fColorItem;
    ovak::VRefPtr<ovak::VTreeMenuItem> fBackColorItem;
    ovak::VRefPtr<ovak::VTreeMenuItem> fFontItem;
    ovak::VRefPtr<ovak::VTreeMenuItem> fSizeItem;
    ovak::VRefPtr<ovak::VTreeMenuItem> fStyleItem;
    ovak::VStyledTextEditView* fEditor;
    bool fBuilt = false;
};
