// The design editors as the application, the compiler and the explorer
// reach them through the window manager: saving and closing every design
// window of the running process, finding the editor of a form or a method of
// a database, retitling a method's editor and closing it when its method
// goes away. An editor is the delegate of the dialog shown in its window
// (V8ZDialog::AttachWindow); form and method editors derive from the two
// interfaces below, which is how these functions recognise them. The form
// editors' own managers and the explorer close through the closers their
// subsystems install.
// Thread rule: the process that runs the design windows (main task or a
// cooperative process), one at a time.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"

namespace ovak {

class LayoutEditor;
class V8ZDatabase;
class VDB8ZTableProxy;

// The delegate of a form editor's dialog, as the window manager and the
// editor view see the window: the form it edits (its table, number and
// database), the window's dialog, the view itself and the tool bar's pinned
// tool button. The binary form editor's windows implement it.
class VFormEditorDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    ~VFormEditorDialogDelegate() override = default;

    // The table of the form (null for a project form or when unknown).
    virtual VDB8ZTableProxy* GetCritRoot() const = 0;
    // The number of the form resource the window edits.
    virtual int32_t GetID() const = 0;
    virtual V8ZDatabase* GetDatabase() const = 0;
    // Null before the dialog is made and once it is gone.
    virtual V8ZDialog* Get8ZDialog() const = 0;
    // Null before the window made the view and once it closed.
    virtual LayoutEditor* GetLayoutEditor() const = 0;
    // The tool bar's pinned tool button, 0 for none.
    virtual int16_t GetPermanentTool() const = 0;
    virtual void SetPermanentTool(int16_t inButton) = 0;
};

// The delegate of a method editor's dialog: the method it edits and its
// database; UpdateMethodName retitles the editor from the method's name.
class VObjectMethodEditorDelegate : public I8ZDialogDelegate {
public:
    virtual int32_t GetEditedMethodID() const = 0;
    virtual V8ZDatabase* GetEditedMethodDatabase() const = 0;
    virtual void UpdateMethodName() = 0;
};

// The commands sent to the dialogs of design windows.
constexpr uint32_t kDesignCommand_Save = 0x53415645;    // 'SAVE', the window number as second parameter
constexpr uint32_t kDesignCommand_Close = 0x434C4F53;   // 'CLOS'

// What closes the design windows that are not dialogs of the running
// process: every form editor (those of JSON forms, or of binary forms) and
// the explorer. Installed by their subsystems; a null one closes nothing.
struct VDesignWindowClosers {
    void (*fCloseFormEditors)(bool inJSONForms) = nullptr;
    void (*fCloseExplorer)() = nullptr;
};
void SetDesignWindowClosers(const VDesignWindowClosers& inClosers);

// Sends 'SAVE' to the dialog of each window of the running process, in the
// window manager's order. The explorer's folders and the structure
// definition are written as they change: nothing of theirs waits.
void saveallwind();
// Asks the dialog of each window of the running process, once each, to
// close ('CLOS'), until none is left to ask; then closes the form editors
// (of JSON forms in a project, of binary forms otherwise) and the explorer.
void closeallwind();
// The editor of a form or a method of a database, in window order; null
// when none is open.
VFormEditorDialogDelegate* FindFormEditorByID(V8ZDatabase* inDatabase, int32_t inID);
VObjectMethodEditorDelegate* FindMethodEditorByID(V8ZDatabase* inDatabase, int32_t inID);
// Retitles an open method editor from its method's name; the Window menu is
// rebuilt at its next update.
void UpdateMethodWindowTitle(V8ZDatabase* inDatabase, int32_t inID);
// Asks the dialog of an open method editor to close.
void CloseMethodEditor(V8ZDatabase* inDatabase, int32_t inID);

// The method editor on a method file of a database, opened (or brought to
// the front) in the Design process with the line inLine (from 1; 0: none)
// selected. The design environment installs the opener; the form editor,
// the Explorer and the error dialog ask through RequestMethodEditor, whose
// request waits for the Design process's next command ('MEDT'), the
// process's own requests too. False when no opener is installed or no
// Design process runs.
using VMethodEditorOpener = bool (*)(V8ZDatabase* inDatabase, const VFilePath& inFile, int32_t inLine);
constexpr uint32_t kDesignCommand_OpenMethodEditors = 0x4D454454;   // 'MEDT'
void SetMethodEditorOpener(VMethodEditorOpener inOpener);
bool HasMethodEditorOpener();
bool RequestMethodEditor(V8ZDatabase* inDatabase, const VFilePath& inFile, int32_t inLine);
// The Design process opens the editors asked for from other processes.
void OpenRequestedMethodEditors();

// A command of the front form editor carried out by the Design process
// (its code in the command's long parameter): the menu bar's choices run
// on the main task, where no palette or window of the Design process can
// be made.
constexpr uint32_t kDesignCommand_FrontEditorCommand = 0x46454443;   // 'FEDC'

}   // namespace ovak
