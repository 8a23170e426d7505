// VFormEditorDialogDelegate_IFF: the window of one binary form in the
// editor. It reads the form ("FO8Z" of its number) from the database's
// resource store into a document, shows it through a LayoutEditor in a
// window whose content is the editor's view, lets the user drag the
// output-control markers, and on closing writes a changed form back with
// the user's view settings. The editor manager lists the open windows
// beside the project forms' ones.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <memory>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VWindow.h"

class VIFFLayoutContent;

namespace ovak {

class IDBResourceStore;
class LayoutEditor;
class V8ZDatabase;

class VFormEditorDialogDelegate_IFF : public IFormEditorWindow {
public:
    // The resource type of a stored binary form.
    static constexpr uint32_t kFormResourceType = 0x464F385A;   // "FO8Z"
    static constexpr double kMinDialogWidth = 640, kMinDialogHeight = 420;
    // How near (pixels) a press must fall to a marker line to drag it.
    static constexpr int kMarkerSlop = 3;

    // Opens the database's form in a window, or brings forward the window
    // that edits it; false when the form is missing or does not read.
    static bool EditForm(V8ZDatabase* inDatabase, int32_t inFormID);
    // The same over a given store (the database's first one for EditForm)
    // and user; the window found or opened, null when the form does not
    // read.
    static VFormEditorDialogDelegate_IFF* OpenForm(V8ZDatabase* inDatabase, IDBResourceStore* inStore, int32_t inFormID,
                                                   uint32_t inUserID);
    // Makes the manager open binary forms through these windows.
    static void Install();

    ~VFormEditorDialogDelegate_IFF() override;

    LayoutEditor* GetLayoutEditor() const { return fEditor.get(); }
    VIFFLayoutContent* GetDocument() const { return fDocument.get(); }
    const VWindow& GetWindow() const { return fWindow; }

    // Writes the form back in the current format when it changed; false
    // when it could not be packed or written (the form stays changed).
    bool Save();

    // The lock indicator was clicked: the editor asks for the lock again
    // (a lock newly obtained reads the stored form again).
    void LockClicked();
    // 2 not edit-unlocked, 1 not server-unlocked, 0 unlocked.
    int GetLockIndicator() const;

    // ---- Marker dragging (view coordinates)
    // A press: on a drawn marker line of an unlocked form, that marker is
    // taken. True when one was.
    bool BeginMarkerDrag(int16_t inViewV);
    void TrackMarkerDrag(int16_t inViewV);
    // The release: the marker moves there, one undo step. True when it
    // moved.
    bool EndMarkerDrag(int16_t inViewV);

    // ---- Application commands: the editor of the window in front takes
    // them first (true when it did); the menus then follow its state.
    static bool HandleFrontWindowCommand(uint32_t inCode, int inValue);
    static VFormEditorDialogDelegate_IFF* GetFrontWindow();
    bool Handle8ZCommand(uint32_t inCode, int inValue, int inExtra);

    // ---- IFormEditorWindow
    const VFilePath& GetFormFile() const override { return fNoFile; }
    const V8ZDatabase* GetBinaryFormDatabase() const override { return fDatabase; }
    int32_t GetBinaryFormID() const override { return fFormID; }
    void BringToFront() override;
    void CloseWindow() override;
    void RedrawEditor() override;

    // The window is closing: a changed form is written, the user's view
    // settings are kept, the window leaves the manager's list and this
    // delegate is deleted.
    void DoDialogWillClose();

private:
    VFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inStore, int32_t inFormID,
                                  uint32_t inUserID);
    bool _Open();
    // Reads the stored form into the document; false, the document as it
    // was, when it is missing or does not read.
    bool ReadStoredForm();
    // The marker drawn at that view position, -1 for none.
    int MarkerAt(int16_t inViewV) const;

    V8ZDatabase* fDatabase;
    IDBResourceStore* fStore;
    int32_t fFormID;
    uint32_t fUserID;
    VFilePath fNoFile;
    std::unique_ptr<VIFFLayoutContent> fDocument;
    std::unique_ptr<LayoutEditor> fEditor;
    VWindow fWindow;
    int fDraggedMarker = -1;
};

}   // namespace ovak
