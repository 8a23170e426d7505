// The interpreted statement loop: cctLink is one run of one tokenized
// method (its lines, the current line and token, the block and the cell
// that receives conditions), and cct_interpreted runs the lines one after
// the other with If/Else/End if, Case of, While, Repeat, For, For each
// (collections and objects, with Until and While clauses), Use/End Use on
// shared values and embedded SQL blocks. The matching ends of structures
// come from the method's executable form (VMethodForm), which scans for
// each one once.
// Thread rule: runs on the task of the context's process.
#pragma once

#include <cstdint>

#include "values/context/VCalcBlock.h"
#include "values/tokens/TokenFormat.h"
#include "values/ChampVar.h"

class VDBLanguageContext_interpreted;
class VMethodForm;

struct cctLink {
    VDBLanguageContext_interpreted* fContext = nullptr;
    int32_t fCurrentLine = 0;
    short fPosition = 0;
    calcrec** fLine = nullptr;
    // The cell of conditions and statements; a run starts it undefined (it
    // is not cleared with the link: a run per method call).
    champvar_template<256> fValue;
    const champoper* fToken = nullptr;
    calcrec**** fLines = nullptr;
    int32_t fLineCount = 0;
    int16_t fVersion = kTokenVersion;
    int16_t fTable = 0;
    calcblock* fBlock = nullptr;
    int32_t fEndMark = 0;
    // The executable form of the lines (kept by their tokens; not owned by
    // the link). Null: the run makes one of its own.
    VMethodForm* fForm = nullptr;
    // What the debugger keeps on the run (interpreter/context/VInterpreterDebug.h),
    // cleared when the run starts: the break stamp of the end position (line
    // count + 1), whether the debug context counts the run among those it
    // checks (a stamp or a step mark is in its lines, or a step is under
    // way), the step-over flag and the identifier of the code run (0
    // unknown).
    int16_t fEndStamp = 0;
    uint8_t fArmed = 0;
    uint8_t fStepOver = 0;
    int32_t fCodeID = 0;
};

// Runs the method of the link; the context's error at the end (0 clean).
int32_t cct_interpreted(cctLink& ioLink);
// The same for a method called inside a run of the link's context (its
// task checks known), whose form (the link's, of the link's line count)
// has the flat program inSteps: the run without the form checks and the
// line loop's state.
int32_t cct_interpretedFlat(cctLink& ioLink, const void* inSteps);
// Runs the error-catching method of a context for an error, through the
// database's entry point (error variables, no re-entry, a failing handler
// reported); used for the errors of lines and of SQL statements alike.
void lp_RunOnErrorCallback(VDBLanguageContext_interpreted* ioContext, int32_t inError);
// Raises syntax error n for the current line and checks the error stack.
void l_syntax(int16_t inNumber, int32_t inLine, cctLink& ioLink);
// Evaluates the next parameter of the current line (up to ";" or ")").
void getprochaineval(champvar_template<256>* outValue, cctLink& ioLink);
