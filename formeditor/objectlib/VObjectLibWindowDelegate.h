// The window of an object library: the built-in dialog "ObjectLibrary_User"
// with a thumbnail chooser of the library's items ("C_ObjectList_Chooser#")
// and a pop-up of its categories ("C_CategoryList"). The delegate is the
// dialog's delegate and the chooser's data provider, pasteboard and drag
// handler and user-interaction handler: it filters and orders the items,
// builds one thumbnail per timer tick, copies items (with the library's
// UUID) to the pasteboard, adds, removes and renames items of a writable
// library, and answers the two project methods of the dialog's context menu.
// Noted change: the thumbnail counter is one per window, not one for all.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/objects/VAdvancedChooser.h"
#include "forms/runtime/VFormDragDrop.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

struct runtime8zLink;

namespace ovak {

class V8ZDatabase;
class VObjectLibDoc;
class VMouseEvent;
class VScrap;

// The pasteboard kinds of the object library: the application's one table
// of private kinds (forms/runtime/VFormDragDrop.h), which the form editors
// and the design-object mover read too.
inline constexpr const char* kObjLibScrapKind_LayoutObject = SCRAP_KIND_LAYOUT_OBJECT;
inline constexpr const char* kObjLibScrapKind_LayoutObjectJSON = SCRAP_KIND_LAYOUT_OBJECT_JSON;
inline constexpr const char* kObjLibScrapKind_ObjectLibrary = SCRAP_KIND_OBJECT_LIBRARY;
inline constexpr const char* kObjLibScrapKind_LayoutEditor = SCRAP_KIND_LAYOUT_EDITOR;

// Whether the pasteboard holds form objects of the database's kind.
bool IsDataAvailableForScraping(const V8ZDatabase* inDatabase, const VScrap& inScrap);
// The order of the chooser: by full names when both items have a category,
// else by raw names, case and diacritics aside.
bool VChooserItem_CompareProc1(VAdvancedChooserItem* const& inA, VAdvancedChooserItem* const& inB);

class VObjectLibWindowDelegate : public VObject,
                                 public I8ZDialogDelegate,
                                 public IAdvancedChooserDataProvider,
                                 public IAdvancedChooserScrapDragInterface,
                                 public IAdvancedChooserUserInteractionInterface {
public:
    // The cell size of the chooser.
    static constexpr int16_t kCellWidth = 120, kCellHeight = 135;
    // The thumbnail size of a chooser of that cell size (what the window's
    // chooser asks its items for).
    static void GetDefaultThumbSizes(int32_t& outWidth, int32_t& outHeight);

    // Creates the delegate and its dialog and shows it; null when the
    // dialog cannot be created.
    static V8ZDialog* CreateAndShow(VObjectLibDoc* inDocument);
    // The delegate of a library window, null for another dialog.
    static VObjectLibWindowDelegate* FromDialog(V8ZDialog* inDialog);
    // Makes library documents show their windows through this delegate.
    static void Install();

    ~VObjectLibWindowDelegate() override;

    VObjectLibDoc* GetDocument() const { return fDocument; }
    V8ZDialog* GetDialog() const { return fDialog; }
    // The chooser the window shows: the one of the dialog's window while it
    // shows on a display, else the delegate's own.
    VAdvancedChooser* GetChooser() const { return fChooser; }
    const std::vector<VAdvancedChooserItem*>& GetList() const { return fList; }
    const VString& GetCurrentCategory() const { return fCurrentCategory; }
    int32_t GetCurrentChooserItem() const { return fCurrentChooserItem; }

    // ---- The chooser's delegates
    VString IAdvancedChooser_GetTitle(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem) override;
    VString IAdvancedChooser_GetTipsString(VAdvancedChooserItem* inItem) const;
    int IAdvancedChooser_Compare(VAdvancedChooserItem* inA, VAdvancedChooserItem* inB) const;
    VPictureData* IAdvancedChooser_GetThumbnail(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem,
                                                int32_t inWidth, int32_t inHeight, bool& outValid) override;
    bool IAdvancedChooser_SetDirty(VAdvancedChooserItem* inItem);
    // The window's chooser went with its window: the delegate's own takes
    // the list back.
    void IAdvancedChooser_ChooserDestroyed(VAdvancedChooser* inChooser) override;
    void IAdvancedChooser_PutSelectionToScrap(VAdvancedChooser* inChooser,
                                              const std::vector<VAdvancedChooserItem*>& inSelection,
                                              VScrap* ioScrap) override;
    void IAdvancedChooser_BuildDragImage(VAdvancedChooser* inChooser,
                                         const std::vector<VAdvancedChooserItem*>& inSelection,
                                         VRefPtr<VPictureData>& outPicture) override;
    bool IAdvancedChooser_AcceptDrop(VAdvancedChooser* inChooser, const VScrap& inScrap) override;
    uint32_t IAdvancedChooser_GetEditCommandsStatus(VAdvancedChooser* inChooser,
                                                    const std::vector<VAdvancedChooserItem*>& inSelection) override;
    void IAdvancedChooser_DoClear(VAdvancedChooser* inChooser,
                                  const std::vector<VAdvancedChooserItem*>& inSelection) override;
    void IAdvancedChooser_DoPaste(VAdvancedChooser* inChooser, VScrap* inScrap) override;
    bool IAdvancedChooser_DoKey(VAdvancedChooser* inChooser, uint16_t inKeyCode, uint32_t inModifiers) override;

    // ---- The dialog's events
    void DoUserCloseWindow(V8ZDialog*) override {}
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectDataChanged(V8ZDialog*, VFormObject*) override {}
    // A contextual click shows the context menu.
    void DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject* inObject, VMouseEvent& ioEvent) override;
    // The chooser object of the window on a display: the items, the
    // selection and the delegates move to its chooser.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override;

    // ---- The context menu and the edit commands
    // The bodies of "C_OL_GET_CHOOSER_INFOS" (five pointers: modifiable,
    // pasteboard usable, selected count, current category, the title of
    // the categories) and "C_OL_EXECUTE_METHOD" (one command text).
    static void GetContextualMenuInfos(runtime8zLink* ioLink);
    static void CallSelectedMethodFromContextualMenu(runtime8zLink* ioLink);
    void ExecuteMenuCommand(const VString& inCommand);
    // The context menu: copy, cut, clear, paste and rename as the library
    // and the pasteboard allow, then the categories; the chosen command is
    // carried out, the menu shown at that point of the screen (none: the
    // window's corner). Headless, the menu is a question of the scripted
    // answers.
    void DoContextMenu(const VPoint* inWhere = nullptr);
    void DoRenameSelectedItem();
    void _FilterListByCategory(V8ZDialog* inDialog, const VString& inCategory);
    bool _UpdateInfos(V8ZDialog* inDialog, int32_t inIndex);

private:
    explicit VObjectLibWindowDelegate(VObjectLibDoc* inDocument);
    void _DeleteList();
    // Shows the list in that chooser from now on (with the current item and
    // the selection); the chooser left keeps nothing of the delegate.
    void _UseChooser(VAdvancedChooser* inChooser);
    void _SetUpChooser();
    static VObjectLibWindowDelegate* _FromLink(runtime8zLink* ioLink);

    VObjectLibDoc* fDocument;
    V8ZDialog* fDialog = nullptr;
    std::unique_ptr<VAdvancedChooser> fOwnChooser;
    VAdvancedChooser* fChooser;
    std::vector<VAdvancedChooserItem*> fList;
    VString fCurrentCategory;
    int32_t fCurrentChooserItem = -1;
};

}   // namespace ovak
