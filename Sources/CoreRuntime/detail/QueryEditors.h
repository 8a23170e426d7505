// What the query, order-by and formula editors exchange with the rest of the
// system: saved query files (the current JSON form and the two legacy packed
// forms) read into a query object, formula files, and the query lines built
// from the values typed into a table's input form for a query by example.
// The dialogs themselves (the query editor "Query", the order-by editor
// "Order By" and the formula editor "Calc Editor"), their delegates, the
// lists they show and the project-method patches their forms call are
// declared below and live in EditorDialogs.cpp; headless nobody answers a
// dialog: it reads as cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/VDBQueryConversion.h"
#include "database/VSortLines.h"
#include "values/VTree.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"
#include "opening/dialogs/VStandardDialogs.h"

class VQueryLines;
class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
}  // namespace ovak

namespace ovak::coreruntime::qed {

// Sizes of the legacy line records.
constexpr size_t kSearchLineSize = 270;
constexpr size_t kOldSearchLineSize = 96;

// Converts inCount 270-byte line records of a legacy file (big-endian) to
// the machine's form in place: numbers swapped, table 0 made the main
// table, extended reals narrowed to 8-byte reals. A record whose table is
// not a table of the database, or whose field is 0, beyond the table's last
// field or deleted, is left unconverted; outUsable (when given) tells which
// records were converted.
void SwapSearchLineArray(uint8_t* ioRecords, int32_t inCount, int16_t inMainTable, V8ZDatabase* inDatabase,
                         std::vector<bool>* outUsable = nullptr);

// The query object of a saved query file's bytes: a legacy packed file is
// converted ("version", "mainTable", "queryDestination", "lines"); any other
// file is read as JSON text and taken when it holds an object. False (no
// object) for a truncated packed file, text that holds no object, or a
// query whose "mainTable" is another table than inMainTable. Lines that
// name no table or field of the database are left out.
[[nodiscard]] bool ReadSavedQuery(const uint8_t* inBytes, size_t inSize, int16_t inMainTable,
                                  V8ZDatabase* inDatabase, VJSONValue& outQuery);

// A formula file: the text in the legacy character set after its length as
// a 16-bit big-endian value. False when the text does not fit 65535 bytes.
[[nodiscard]] bool MakeFormulaFile(const VString& inText, std::vector<uint8_t>& outBytes);
// The text of a formula file; false (text left alone) unless the file is
// longer than 1 byte and exactly its announced length plus 2.
[[nodiscard]] bool ReadFormulaFile(const uint8_t* inBytes, size_t inSize, VString& ioText);

// One value typed into the input form for a query by example: the field it
// is bound to, its text, or for a Boolean field the control's state (2: no
// criterion).
struct ExampleValue {
    int16_t fField = 0;
    VString fText;
    int fBooleanState = 2;
};

// Adds the query lines of the typed values of a table's input form: an
// operator prefix ("#", "<=", "<", "=", ">=", ">") chooses the comparison,
// the rest is converted to the field's kind; empty texts give no line. The
// first line of an empty query has no logical operator, the others "and".
// False at the first value that does not convert (lines added before stay).
[[nodiscard]] bool AddExampleLines(VDB8ZTableProxy* inTable, const std::vector<ExampleValue>& inValues,
                                   std::vector<VDBQueryLine>& ioLines);
// The comparison an operator prefix of a typed example chooses (equal
// without one); the prefix is removed from the text.
uint8_t TakeExampleOperator(VString& ioText);

// A query by example: the table's input form shown in the top window of
// the calling process for typing example values (without scroll bars when
// asked); true when the user validated and every value converted, the
// criteria then added to the lines. The form runtime installs the runner;
// without one nobody can type, and the answer is false.
using VQueryByExampleRunner = bool (*)(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable,
                                       std::vector<VDBQueryLine>& ioLines, bool inWithScrollBars);
void SetQueryByExampleRunner(VQueryByExampleRunner inRunner);
[[nodiscard]] bool QueryByExample(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable,
                                  std::vector<VDBQueryLine>& ioLines, bool inWithScrollBars);

// ------------------------------------------------------------ editors

// Editor options: subfields accepted, names in their virtual-structure form.
enum : uint32_t {
    kEditorOption_AcceptSubfields = 4,
    kEditorOption_VirtualStructure = 8,
};

// Formula-dialog types: a query formula (checked as a query), an order-by
// formula, and the kind of dialog whose project methods type 4 selects.
enum eCalcDialogType : int32_t {
    eCalcDialog_Query = 0,
    eCalcDialog_OrderBy = 3,
    eCalcDialog_Type4 = 4,
};

// The routine list of the formula and query editors: the host database's
// project methods visible for the dialog type and allowed by the command
// enabler, each item the method's name with its number as identifier and
// custom value "X", data value 2 ("Xl") and font style 2.
void FillRoutineTree(VTree* ioList, int32_t inDialogType);

// The command list: the names of the commands by number (hidden ones left
// empty: flagged hidden, unnamed or starting with "_"), their theme numbers,
// and the theme names. Element i (1-based) is command i, theme j is j.
void GetCommandList(std::vector<VString>& outNames, std::vector<int32_t>& outThemes,
                    std::vector<VString>& outThemeNames);
// "C_GET_COMMAND_LIST": parameters 1 to 3 point to the arrays receiving
// GetCommandList (a text array, a long integer array, a text array).
void Patch_GetCommandList(runtime8zLink* ioLink);

// The message of checking a formula text of the table: empty when it makes
// a sound formula (as a query formula when inQuery).
VString CheckFormulaText(VDB8ZTableProxy* inTable, const VString& inText, bool inQuery, bool inVirtualStructure);

// The formula editor's delegate: hands the form its variables, checks the
// formula text after every action and edit ("vMessage", "bOK"), and saves
// and loads formula files ("bSave", "bLoad").
class VEditCalcDelegate : public VObject, public I8ZDialogDelegate {
public:
    VEditCalcDelegate(VDB8ZTableProxy* inTable, int32_t inType, uint32_t inOptions, VTree* inRoutines);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectAfterEdit(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;

    // Checks "vFormula": "vMessage" gets the message, "bOK" is enabled only
    // when it is empty.
    void CheckSyntax(V8ZDialog* inDialog);
    // Writes "vFormula" as a formula file; false (file left alone) when the
    // text cannot be written.
    [[nodiscard]] bool SaveFormulaTo(V8ZDialog* inDialog, const VFilePath& inPath);
    // Reads a formula file into "vFormula"; a file that is not one is
    // ignored (false).
    [[nodiscard]] bool LoadFormulaFrom(V8ZDialog* inDialog, const VFilePath& inPath);

    // Where the save and open buttons get their file: the application (or a
    // test) installs a chooser; without one nothing is chosen.
    using FileChooser = bool (*)(bool inSave, const VString& inDefaultName, VFilePath& outPath);
    static void SetFileChooser(FileChooser inChooser);

private:
    void _SetVariables(V8ZDialog* inDialog);

    VDB8ZTableProxy* fTable;
    int32_t fType;
    uint32_t fOptions;
    VTree* fRoutines;   // not owned
    bool fLoaded = false;
};

// Runs "Calc Editor" on the formula held in ioFormula (may be null: empty
// text); when validated, ioFormula receives the parsed text (an empty
// formula when it does not parse). Sets `escape` to the opposite of the
// answer.
[[nodiscard]] bool editcalc(VDB8ZTableProxy* inTable, calcrec** ioFormula, int32_t inType, uint32_t inOptions,
                            int32_t inReserved, void* inParentWindow);
// The same for a table number (none when 0 or less); a null *ioFormula gets
// an empty formula for the run and is set back to null when cancelled; a
// cancelled run leaves an existing formula as it was.
[[nodiscard]] bool wEditCalc(int16_t inTable, calcrec*** ioFormula, int32_t inType, uint32_t inOptions);
// Edits a formula given as text; when validated ioText receives the new
// formula's text.
[[nodiscard]] bool EditFormula(int16_t inTable, VString& ioText);

// ------------------------------------------------------------ query editor

// The query editor's delegate: the standard exchange of "C_QueryString",
// "C_QueryDestination" and "C_RestrictToCurrentSelection", and, when the
// form loads, the patches registered in the dialogs' database and the
// dialog variables ("C_UseVirtualStructure", "C_fieldList", "tRoutines",
// "C_tableID"); the two lists are released when the dialog closes.
class VQueryDialogDelegate : public VStandardDialogDelegate {
public:
    VQueryDialogDelegate(VDB8ZTableProxy* inTable, uint32_t inOptions);
    ~VQueryDialogDelegate() override;

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;

    // The dialog being run (for the patches its form calls); null when none.
    static V8ZDialog* GetRunningDialog();
    VTree* GetFieldList() const { return fFields.Get(); }
    VTree* GetRoutineList() const { return fRoutines.Get(); }

private:
    void _Load(V8ZDialog* inDialog);

    VDB8ZTableProxy* fTable;
    uint32_t fOptions;
    VRefPtr<VTree> fFields;
    VRefPtr<VTree> fRoutines;
    V8ZDialog* fDialog = nullptr;
    bool fLoaded = false;
};

// Runs "Query" on the table: true when validated; *outFormula receives the
// tokenized text (null when it does not make a sound formula), and, when it
// does, ioMode the mode chosen (0 new selection, 1 within, 2 remove, 3 add).
[[nodiscard]] bool EditQuery(VDB8ZTableProxy* inTable, calcrec*** outFormula, int16_t* ioMode, bool inRestrict,
                             uint32_t inOptions, void* inParentWindow);
// The same, the formula (also none) installed in the lines.
[[nodiscard]] bool EditQuery(VDB8ZTableProxy* inTable, VQueryLines& ioLines, int16_t* ioMode, bool inRestrict,
                             uint32_t inOptions, void* inParentWindow);

// "C_CHECK_SYNTAX": parameter 1 is a formula text; the result is the check's
// message (empty when sound), or string 48 of list 29 when it failed without
// one. The virtual-structure flag is the running dialog's variable.
void Patch_CheckSyntax(runtime8zLink* ioLink);
// "C_CONVERT_QUERY": parameter 1 a file (language path), 2 a pointer to an
// object variable, 3 the main table: the variable receives the query read
// (no object when there is no file or it cannot be read); the result is 1.
void Patch_ReadQuery(runtime8zLink* ioLink);

// ------------------------------------------------------------ order-by editor

// The criteria of the order-by editor: the sort lines paired with the list
// model that shows them, one row per line in the same order.
class ATriArray : public VObject {
public:
    ATriArray(VDB8ZTableProxy* inTable, VTree* inSortedList, bool inVirtualStructure);

    VSortLines& GetLines() { return fLines; }
    const VSortLines& GetLines() const { return fLines; }
    VTree* GetList() const { return fList.Get(); }

    // Adds an ascending line at the 1-based position (out of range: the
    // end) and its row; false (nothing added) when the lines refuse it. The
    // formula is taken over.
    [[nodiscard]] bool InsertField(VDB8ZTableProxy* inTable, short inField, int inPosition, V8ZDialog* inDialog);
    [[nodiscard]] bool InsertFormula(V8ZDatabase* inDatabase, calcrec** inFormula, int inPosition,
                                     V8ZDialog* inDialog);
    void DeleteNth(int inN, V8ZDialog* inDialog);
    // Moves line inFrom to inTo (out of range: the end), keeping it whole.
    void MoveNth(int inFrom, int inTo, V8ZDialog* inDialog);
    // One empty row per line.
    void ReinitList();
    // Ascending <-> descending; false outside the lines.
    bool ToggleNth(int inN);

    // What row n shows: the field's decorated name (emphasised when the
    // field is indexed) or the formula's text, and the direction icon at the
    // row's right end (a square of the row's height minus 2, 1 point in).
    struct Row {
        VString fText;
        bool fEmphasised = false;
        bool fAscending = true;
        int32_t fIconLeft = 0, fIconTop = 0, fIconSize = 0;
    };
    [[nodiscard]] bool _SortFieldListDrawProc(int inRow, int32_t inLeft, int32_t inTop, int32_t inRight,
                                              int32_t inBottom, Row& outRow) const;
    // The corners of the direction triangle drawn in a w x h bitmap: up for
    // ascending, down for descending (integer division). The same triangle
    // comes back for each direction (made on first use, then cached).
    struct Icon {
        int32_t fWidth = 0, fHeight = 0;
        int32_t fX[3] = {0, 0, 0}, fY[3] = {0, 0, 0};
    };
    const Icon& _GetSortIcon(int32_t inWidth, int32_t inHeight, bool inAscending);

private:
    VSortLines fLines;
    VRefPtr<VTree> fList;
    VDB8ZTableProxy* fTable;
    bool fVirtualStructure;
    bool fHasIcon[2] = {false, false};
    Icon fIcons[2];
};

// The order-by editor's delegate: the field list, the criteria and the
// actions of "Order By" by object name, with the enabling rules of its
// buttons. Rows and fields are selected by the window side (the form
// runtime tells it; tests set it).
class VEditSortsDelegate : public VStandardDialogDelegate {
public:
    VEditSortsDelegate(VDB8ZTableProxy* inTable, const VSortLines& inLines, uint32_t inOptions);
    ~VEditSortsDelegate() override;

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

    // Selections of the window side: an item of "tFields" (0-based, -1 for
    // none) and the selected rows of "tSortedFields" (1-based).
    void SelectField(int32_t inIndex) { fSelectedField = inIndex; }
    void SelectSortedRows(const std::vector<int>& inRows) { fSelectedRows = inRows; }
    // Mouse and keyboard of the lists: a click on row inRow at inX (the row
    // ends at inRowRight), a double click in either list, a drop at a
    // position, a key of "tSortedFields".
    void ClickSortedRow(V8ZDialog* inDialog, int inRow, int32_t inX, int32_t inRowRight);
    void DoubleClickSortedList(V8ZDialog* inDialog);
    void DoubleClickFields(V8ZDialog* inDialog);
    void DropOnSortedList(V8ZDialog* inDialog, bool inFromFields, int inPosition);
    [[nodiscard]] bool KeyInSortedList(V8ZDialog* inDialog, int inKeyCode);

    ATriArray* GetTriArray() const { return fTri.get(); }
    VTree* GetFieldList() const { return fFields.Get(); }
    const VSortLines& GetWorkingLines() const { return fWorking; }

private:
    void _Load(V8ZDialog* inDialog);
    void _Refresh(V8ZDialog* inDialog);
    void _AddSelectedField(V8ZDialog* inDialog, int inPosition);
    void _AddFormula(V8ZDialog* inDialog);
    void _EditFormula(V8ZDialog* inDialog);
    int _FirstSelectedRow() const { return fSelectedRows.empty() ? 0 : fSelectedRows.front(); }

    VDB8ZTableProxy* fTable;
    uint32_t fOptions;
    VSortLines fWorking;
    VRefPtr<VTree> fFields;
    VRefPtr<VTree> fSorted;
    std::unique_ptr<ATriArray> fTri;
    int32_t fSelectedField = -1;
    std::vector<int> fSelectedRows;
    bool fLoaded = false;
};

// Runs "Order By" on a copy of the lines; when validated the caller's lines
// receive the edited ones. True when validated.
[[nodiscard]] bool EditSorts(VDB8ZTableProxy* inTable, VSortLines& ioLines, uint32_t inOptions,
                             void* inParentWindow);

}  // namespace ovak::coreruntime::qed
