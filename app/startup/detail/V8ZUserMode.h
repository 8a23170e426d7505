// The Application mode: the first process shows the records of the current
// table in one window, the Application-mode window, through the table's
// current output form as a list; a record opens in the table's input form
// over the list; the application's menu commands arrive as application
// commands (ProcessUserModeCommand). Without a database the same process
// runs a smaller loop.
// Thread rule: everything here runs in process 1.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/runtime/VListDataEntry.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/gui/VWindow.h"

class VCurrentForm;
class VDBLanguageContext_interpreted;
class VDBTableContext;

namespace ovak {

class V8ZDatabase_application;
class V8ZRecentTables;

// The application's host database, a table's context in the calling
// process (null for no table), and a table's name: what the user mode and
// its palettes read of the tables.
V8ZDatabase_application* UserModeHost();
VDBTableContext* UserModeTableContext(int16_t inTable);
VString UserModeTableName(int16_t inTable);

// The calling process's language context while a loop of the process runs:
// its own, or one made on the host's language root and attached to the
// host's data for the life of this object.
class StHostLanguageContext {
public:
    explicit StHostLanguageContext(V8ZDatabase_application* inHost);
    ~StHostLanguageContext();
    StHostLanguageContext(const StHostLanguageContext&) = delete;
    StHostLanguageContext& operator=(const StHostLanguageContext&) = delete;

private:
    V8ZTaskConcrete* fTask;
    std::unique_ptr<VDBLanguageContext_interpreted> fOwn;
};

// The loop link: leave the loop, and test the application (both set by
// 'TSAP').
struct choixglobalLink {
    bool fLeave = false;
    bool fTestApplication = false;
};

enum EUserModeStatus : int32_t {
    kUserMode_NoLayout = 1,
    kUserMode_List = 2,
    kUserMode_RecordOpen = 3,
    kUserMode_QueryByExample = 4,
    kUserMode_Outside = 5,
};

// The list form shown in the Application-mode window: a list data entry of
// the current table, modeless in the window, whose rows open their record
// in the input form ("editSubrecord") and whose empty area adds one
// ("addSubrecord"). The window is resizable both ways from 70 × 70 to
// 32000 × 32000 whatever the form says.
class VUserModeFormContext : public saisierec_list {
public:
    VUserModeFormContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDBLanguageContext* inContext,
                         const VWindow& inWindow);
    void GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                               int16_t& outMaxHeight) const override;
    // Whether a record is open in the input form over the list (the input
    // form stays over the list after the call that opened it).
    bool IsRecordOpen() const { return fRecordOpen || GetInputForm() != nullptr; }
    // Opens the row's record (a new one with inNew) in the input form.
    bool OpenRecord(int32_t inRow, bool inNew);
    // Closes the context's form, deletes it and clears the reference.
    static void Dispose(VUserModeFormContext*& ioContext);

private:
    bool fRecordOpen = false;
};

// The window of kind 'USER': placed at the remembered position "main", else
// at 40, 40 of the main screen's working area with 600 × 450.
VWindow CreateUserModeWindow();
void SetUserModeWindow(const VWindow& inWindow);
VWindow GetUserModeWindow();

int16_t GetUserModeTable();
// Makes the table current; a table without selected record gets all its
// records selected.
void SetUserModeTable(int16_t inTable);
// In process 1, when the current record can be left: the table becomes
// current and its output form is loaded.
void swapcurfile(int16_t inTable);
// Loads the current table's output form as the list of the window; false
// when no layout could be shown.
bool SelectUserModeLayout();
VUserModeFormContext* GetUserModeFormContext();
// Leaves the current record (saving it without asking with
// inSaveWithoutAsking); false when it could not be left.
bool choixglobal_closecur(bool inSaveWithoutAsking);
// Leaves the record open in the input form: saved without asking with
// inSaveWithoutAsking (when modified), else "SaveRecord" asks for a
// modified one ("bCancel" keeps it: false). With inRunAction the input form
// closes; otherwise it stays, on a new record with inOpenNewRecord, else
// on the record saved (nothing is done when nothing is saved). False when
// the record could not be left; true without a record open.
bool deinitmodepage(bool inRunAction, bool inSaveWithoutAsking, bool inOpenNewRecord);
bool choixglobal_savecur();

void SetUserModeWindowTitle();
// The window's title becomes the database part of titles followed by the
// text, only in the Application mode while process 1 is not busy.
void SetUserModeWindowTitle(const ovak::VWindow& inWindow, const ovak::VString& inText);
int32_t GetUserModeStatus();
bool IsInUserMode();
// Keeps the layout in step with the structure: an invalid current table is
// replaced by the first recent table, else the first table, that is not in
// the trash; an output form that changed is loaded again.
void interagit();

// The loop with a database: gives back whether the user asked to test the
// application.
void UserModeWithDatabase(bool* outTestApplication);
void UserModeWithoutDatabase();
// One application command in the Application mode; true when handled.
bool ProcessUserModeCommand(choixglobalLink& ioLink, const V8ZCommand& inCommand);
// Runs a method from the Application mode: a method of 0 shows the execute
// method dialog.
void ExecOneProc_FromUserMode(int32_t inCodeKind, int32_t inMethod, bool inTrace, bool inNewProcess);

// The modification stamps of a table's form and of its method: in a
// project the times of their files in milliseconds, in a binary database
// the stamps of their resources; 0 when none.
void GetFormModificationStamps(int16_t inTable, const VCurrentForm& inForm, uint32_t& outFormStamp,
                               uint32_t& outMethodStamp);

// The "LastUsedTables" menu of the application's bar: the usable recent
// tables (none with inEmpty), disabled while process 1 is busy; the
// current table item ('CuTb') is titled with the table's name.
void UpdateRecentTablesMenu(const V8ZRecentTables* inTables, bool inEmpty);
void UpdateCurrentTableMenuItem(int16_t inTable);

// The recent tables of the running loop (null outside it).
V8ZRecentTables* GetUserModeRecentTables();
}   // namespace ovak
