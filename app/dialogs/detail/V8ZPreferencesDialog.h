// The preferences and settings dialog: one dialog edits the application's
// preferences (kind 1, form "pref_Motor") or a layer of the host
// database's settings (kinds 2 structure, 3 user, 4 the data file's user
// settings; form "pref_Database"). The form does its work by calling
// project methods named "C_PREFS_…" and "C_DO_…": while the dialog is
// loaded each of those names is bound, in the built-in dialogs base, to a
// native entry point of V8ZPreferencesDialog, which reads and writes the
// layers (handed to the form as XML) and runs the shortcut editor.
// V8ZPreferences opens the dialog from the menus and maps a settings path
// to a kind and page ("PreferencesPages.xml" of the resources).
// Thread rule: the task owning the user interface.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase_application;
class VPreferences;
struct runtime8zLink;

enum EPreferencesDialogKind : int32_t {
    kPrefsDialog_Application = 1,
    kPrefsDialog_Structure = 2,
    kPrefsDialog_User = 3,
    kPrefsDialog_UserData = 4,
};

// Results the entry points give the form.
enum : int32_t {
    kPrefsResult_OK = 0,
    kPrefsResult_MissingFirstParameter = 7,
    kPrefsResult_Failed = -1,
    kPrefsResult_NotWritable = 156,
    kPrefsResult_BadParameter = 206,
    kPrefsResult_NoSettings = 255,
};

class V8ZPreferencesDialog : public VObject, public I8ZDialogDelegate {
public:
    // Opens the dialog of the kind on the page (0: the form's own); the
    // dialog is handed back retained through outDialog when given. False
    // when it could not be made (a database kind without a database).
    static bool Show(int32_t inKind, V8ZDatabase_application* inDatabase, int32_t inPage, bool inLockOtherPages,
                     V8ZDialog** outDialog);
    // The delegate of the dialog now loaded, null when none.
    static V8ZPreferencesDialog* GetRunning();

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    bool DoNeedCallCycleForCloseBox(V8ZDialog* inDialog) override;
    void DoDialogCanceled(V8ZDialog* inDialog) override;
    void DoDialogValidated(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    bool DoDialogMenuCommand(V8ZDialog* inDialog, int32_t inMenu, int32_t inItem) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    V8ZDatabase_application* GetUserData() const { return fDatabase; }

    int32_t GetKind() const { return fKind; }
    bool IsChanged() const { return fChanged; }
    void SetChanged() { fChanged = true; }
    // The journal from the next backup on: the one read when the dialog was
    // made, and whether the dialog set another.
    const VString& GetNextJournalAtOpening() const { return fNextJournalAtOpening; }
    void SetJournalPathChanged(bool inChanged) { fJournalPathChanged = inChanged; }
    bool IsJournalPathChanged() const { return fJournalPathChanged; }

private:
    V8ZPreferencesDialog(int32_t inKind, V8ZDatabase_application* inDatabase, int32_t inPage);
    // Unbinds the form's method names, once.
    void _Unbind(V8ZDialog* inDialog);
    void SaveFormEditorChecks(V8ZDialog& ioDialog);

    V8ZDatabase_application* fDatabase;
    int32_t fKind;
    int32_t fPage;
    bool fChanged = false;
    VString fNextJournalAtOpening;
    bool fJournalPathChanged = false;
};

// Registers the language command that opens the settings dialog of the
// host database at a page.
void InstallPreferencesCommand();

// The application's preferences and the file they are kept in: those of
// the running application (null when none runs).
VPreferences* GetApplicationPreferencesForDialog(VFilePath& outFile);
// Replaces them (null: back to the application's), for the tests.
void SetApplicationPreferencesForDialog(VPreferences* inPreferences, const VFilePath& inFile);

class V8ZPreferences : public VObject, public IRefCountable {
public:
    // The one object, made on first use.
    static V8ZPreferences* Get();
    // The open preferences or settings window, null when none.
    static V8ZDialog* GetOpenDialog();

    void Open8ZPreferencesDialog();
    void OpenDatabaseSettingsDialog(V8ZDatabase_application* inDatabase, int32_t inKind);
    void GetPageAndKindForPath(const VString& inPath, V8ZDatabase_application* inDatabase, int32_t inKind,
                               int32_t& outKind, int32_t& outPage) const;
    // Shows the dialog for the settings path; with outChanged the dialog
    // runs modally and outChanged tells whether something was changed.
    void OpenPrefOrSettingsDialogForPath(const VString& inPath, V8ZDatabase_application* inDatabase, int32_t inKind,
                                         bool inLockOtherPages, bool* outChanged);
    void SettingsHaveBeenReloaded(V8ZDatabase_application* inDatabase, VPreferences* inPreferences);

private:
    V8ZPreferences() = default;
};

}   // namespace ovak
