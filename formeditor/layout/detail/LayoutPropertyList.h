// LayoutPropertyList: the property list of a binary form's editor. It reads
// the rows of the binary description ("PropertyList.json": its themes give
// the rows in order, each kind lists its own properties), keeps those every
// selected object has, with the value of the first selected object, and
// gives edited values back to the form, each change one undo step. The
// object's name (201) is the first row.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "platform/core/VString.h"

class VIFFLayoutContent;

namespace ovak {

class LayoutEditor;
class VJSONValue;
class VLayoutCommandMgrImpl;
struct VPropListState;

// The form's own properties, answered by its editor: the list shows them
// while nothing is selected.
class ILayoutFormProperties {
public:
    virtual ~ILayoutFormProperties() = default;
    // 1 shown and editable, -1 shown disabled, 0 not shown.
    virtual int CanHandleFormProperty(::LayoutObject::ObjectProperty inID) const = 0;
    // The value into the command (null when the form has none); false for
    // an id that is none of the form's.
    virtual bool GetFormProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const = 0;
    // The value given to the form, one undo step when it changed; false
    // when refused (the command shows the form's value again).
    virtual bool SetFormProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) = 0;
    // The values a row of the form offers to choose from (none: typed).
    virtual std::vector<VString> GetFormChoices(::LayoutObject::ObjectProperty) const { return {}; }
    // Whether the id is one of the form's own (60 to 168, the events 355
    // to 415).
    static bool IsFormProperty(::LayoutObject::ObjectProperty inID)
    {
        return (inID >= 60 && inID <= 168) || (inID >= 355 && inID <= 415);
    }
};

// The window that shows a binary editor's property list on screen, one for
// every editor: the property list library installs it. Without one (tests
// of the editor alone, programs without that library) the list lives in
// the editor only.
class ILayoutPropertyWindow {
public:
    virtual ~ILayoutPropertyWindow() = default;
    // The editor's list opened or was asked for again: the window opens or
    // comes forward, showing that editor's list.
    virtual void ShowList(LayoutEditor& inEditor) = 0;
    // The editor's rows were read again (the selection or the form
    // changed): a window showing that editor shows them.
    virtual void ListChanged(LayoutEditor& inEditor) = 0;
    // The editor's list closed, or the editor goes: a window showing it
    // shows nothing.
    virtual void ListClosed(LayoutEditor& inEditor) = 0;
    // Whether the window is open (an editor coming to the front then opens
    // its list there).
    virtual bool IsOpen() const = 0;
    // The user's command: an open window closes (the user does not want it
    // any more), else it opens on the editor's list.
    virtual void ShowHideList(LayoutEditor& inEditor)
    {
        if (!IsOpen())
            ShowList(inEditor);
    }
    // The property of the row the user is on in the editor's list (-1:
    // none, or the window shows another editor).
    virtual ::LayoutObject::ObjectProperty GetCurrentProperty(const LayoutEditor&) const { return -1; }

    static ILayoutPropertyWindow* Get() { return sInstalled; }
    static void Install(ILayoutPropertyWindow* inWindow) { sInstalled = inWindow; }

private:
    static inline ILayoutPropertyWindow* sInstalled = nullptr;
};

class LayoutPropertyList {
public:
    struct Row {
        ::LayoutObject::ObjectProperty id = 0;
        VString name;
        // The theme the row belongs to (empty for the name row).
        VString theme;
        // 1 editable, -1 shown disabled.
        int state = 1;
        // The selected objects do not all have the value shown.
        bool mixed = false;
        VJSONLayoutCommand value;
        // The values the row offers to choose from, following the
        // selection (empty: the value is typed).
        std::vector<VString> choices;
    };

    // The list of the description given (null: the application's).
    explicit LayoutPropertyList(const VJSONValue* inDescription = nullptr);
    ~LayoutPropertyList();
    LayoutPropertyList(const LayoutPropertyList&) = delete;
    LayoutPropertyList& operator=(const LayoutPropertyList&) = delete;

    // False when the description is missing or unreadable (no rows ever).
    bool IsLoaded() const { return fManager != nullptr; }
    // Reads the rows of the form's selection again; with nothing
    // selected, the form's own rows that inForm answers (none without it).
    void Update(const VIFFLayoutContent& inDocument, const ILayoutFormProperties* inForm = nullptr);
    const std::vector<Row>& GetRows() const { return fRows; }
    // The icon file of a theme (a path in the application's resources); null
    // for a theme without one.
    const VString* GetThemeIconPath(const VString& inTheme) const;
    const Row* FindRow(::LayoutObject::ObjectProperty inID) const;
    // The property commands of the rows (null when the description is
    // missing).
    VLayoutCommandMgrImpl* GetCommandMgr() const { return fManager.get(); }
    // The name of a property's row in the description, whatever is shown
    // (empty for a property it does not list).
    VString GetPropertyName(::LayoutObject::ObjectProperty inID) const;
    // Gives the value to the selected objects (with none selected, to the
    // form through inForm) as one undo step and reads the rows again.
    // Refused (a beep, nothing changed, false) on a locked form, for a row
    // not shown or disabled, and when no object takes it.
    bool SetValue(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, const VJSONLayoutCommand& inValue,
                  bool inLocked, ILayoutFormProperties* inForm = nullptr);
    bool SetLong(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, int32_t inValue, bool inLocked);
    bool SetString(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, const VString& inValue,
                   bool inLocked);

private:
    // The rows of the description in order: id, name and theme.
    std::vector<std::pair<VString, VString>> fThemeIcons;   // a theme's name, its icon file
    struct OrderedRow {
        ::LayoutObject::ObjectProperty id;
        VString name, theme;
        // The entries of a choice row whose objects answer the position of
        // the entry (1 the first); empty for other rows.
        std::vector<VString> named;
    };
    const OrderedRow* FindOrdered(::LayoutObject::ObjectProperty inID) const;
    std::vector<OrderedRow> fOrder;
    std::unique_ptr<VLayoutCommandMgrImpl> fManager;
    std::unique_ptr<VPropListState> fState;
    std::vector<Row> fRows;
};

}   // namespace ovak
