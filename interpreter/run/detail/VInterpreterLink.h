// cctLink: the state of one run of one tokenized method (its lines, the
// current line and token, the block and the cell that receives conditions),
// as the statement loop, the decoded lines and the evaluator read and move
// it. It is data alone, so that the lines and the evaluator work on a run
// without calling the loop that drives it.
// Thread rule: used by the task of the context's process that runs it.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"
#include "values/context/VCalcBlock.h"
#include "values/tokens/TokenFormat.h"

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
