// The toolbox menu shown for a model menu: each item keeps its 1-based
// position in its model menu as value and the shown menus map back to
// their model, so that a choice names the model item. An item with the
// system-font flag gets a submenu of the system's font families, whose
// model is a menu of code -1 made on the fly (its default font checked).
// Thread rule: main task only, as the menus it shows.
#pragma once

#include <map>

#include "designlists/VTreeMenu.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VMenu.h"

namespace ovak {

class VMenuBuilder {
public:
    // At most this many items are shown under one menu the builder is
    // asked for, submenus included: a design whose menus open one another
    // many times over still shows in bounded time.
    static constexpr size_t kMaxShownItems = 65536;

    // A new menu (one reference for the caller); inTitle, when given,
    // replaces the menu's name as its title. A submenu that leads back to
    // a menu being built (a menu linking to itself, two menus linking to
    // each other) is not opened there: its item shows without submenu and
    // the link is logged once.
    VMenu* Build(VTreeMenu& inMenu, int inDepth = 0, const VString& inTitle = VString());
    // The model of a menu this builder made, or null.
    VTreeMenu* ModelOf(VMenu* inMenu) const;

private:
    std::map<VMenu*, VRefPtr<VTreeMenu>> fModels;
    VTreeMenuPath fPath;      // the model menus being built, outermost first
    size_t fShownItems = 0;   // items shown since the outermost Build began
};

// Shows the model menu as a contextual menu at a global point and answers
// the chosen model item (null when dismissed); outHolder receives the model
// menu that holds it. Headless, the choice is the next scripted menu answer.
VRefPtr<VTreeMenuItem> ShowContextualMenu(VTreeMenu& inMenu, const VPoint& inGlobal,
                                          VRefPtr<VTreeMenu>* outHolder = nullptr);

}   // namespace ovak
