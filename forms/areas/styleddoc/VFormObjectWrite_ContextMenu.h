// The context menu object of a styled-document area, built on the area.
// It shows nothing yet (the base's behaviour): the menu of the styled
// documents' actions comes with their action vocabulary. The area tells it
// when its page opens (the colour menus built late) and when it takes the
// focus (the items that depend on exact HTML rendering).
// Thread rule: used on the process that runs the area's form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_ContextMenu.h"

class VFormObject_Write;

class VFormObjectWrite_ContextMenu : public VFormObject_ContextMenu {
public:
    explicit VFormObjectWrite_ContextMenu(VFormObject_Write* inArea);
    ~VFormObjectWrite_ContextMenu() override;

    VFormObject_Write* GetArea() const { return fArea; }
    // The colour menus are to be built again before the menu next shows.
    void _UpdateDeferredColorMenus() { ++fColorMenuBuilds; }
    // The menu's state follows the view's exact HTML rendering setting.
    void _UpdateMenu(bool inShowHTMLWysiwyg) { fShowHTMLWysiwyg = inShowHTMLWysiwyg; }
    uint32_t GetColorMenuBuilds() const { return fColorMenuBuilds; }
    bool GetShowHTMLWysiwyg() const { return fShowHTMLWysiwyg; }

private:
    VFormObject_Write* fArea;
    uint32_t fColorMenuBuilds = 0;
    bool fShowHTMLWysiwyg = false;
};
