// The reload prompt of a design file of a project (the choice lists, tips,
// filters, menus or a JSON form). Its owner records the file's modification
// stamp after each load and save; before writing the file again the owner
// asks whether it may: a file changed outside the program is offered for
// reload, modally or with an asynchronous alert, and the answer goes on as
// an application command.
// Thread rule: used by the process or window task of its owner; the
// completion of an asynchronous alert runs where the alert delivers it.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VFile;

class VModalDelegate : public VObject {
public:
    // The command a prompt posts for an answer: a four-character code, or
    // -1 for none.
    static constexpr int32_t kNoCommand = -1;
    // Posted to the Design process when a changed file is to be reloaded.
    static constexpr int32_t kReloadCommand = 0x584C4946;   // 'XLIF'

    VModalDelegate() = default;
    ~VModalDelegate() override = default;

    void SetParentWindow(const VWindow& inWindow) { fParentWindow = inWindow; }
    // The name the prompt gives the file (empty: the file's own name). A
    // form's file is always "form.8ZForm": its editor names the form.
    void SetShownName(const VString& inName) { fShownName = inName; }
    int64_t GetTimeStamp() const { return fTimeStamp; }
    bool IsAlertPending() const { return fAlertPending; }

    // Records the file's stamp (kept when it cannot be read; nothing
    // without a file).
    void UpdateTimeStamp(const VFile* inFile);
    // Whether the stamp on disk differs from the recorded one (false when
    // it cannot be read).
    bool HasTimeStampChanged(const VFile* inFile) const;
    // True when the owner may write the file: no file, a missing file, an
    // unchanged one, or the developer keeps the program's version. When
    // the developer chooses to reload, "XLIF" goes to the Design process
    // and the answer is false.
    [[nodiscard]] bool CanOverwriteFile(const VFile* inFile);
    // Asks modally whether to reload a changed file (or always with
    // inForce): ioAnswer becomes 1 Yes, 0 No, 2 Cancel, and the command of
    // the answer goes to the parent window. Nothing is asked (ioAnswer
    // untouched) while an asynchronous alert is pending, when the file is
    // unchanged without inForce, or without localized texts. True while an
    // asynchronous alert is pending.
    bool OpenYesNoCancelModalForReload(const VFile* inFile, int32_t& ioAnswer, int32_t inYes, int32_t inNo,
                                       int32_t inCancel, bool inForce);
    // The same with an asynchronous alert, whose completion posts the
    // command of the answer. True while an alert is pending: the caller
    // must not go on.
    bool OpenYesNoCancelAsynchronousModalForReload(const VFile* inFile, int32_t inYes, int32_t inNo, int32_t inCancel,
                                                   bool inForce);

private:
    bool _MakeTexts(const VFile* inFile, VString& outTitle, VString& outMessage) const;
    void _CompleteAsync(int32_t inReturnCode, int32_t inWindowNumber, int32_t inYes, int32_t inNo, int32_t inCancel);

    int64_t fTimeStamp = 0;
    bool fAlertPending = false;
    VWindow fParentWindow;
    VString fShownName;
};

}   // namespace ovak
