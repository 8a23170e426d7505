// The interpreted statement loop: cctLink (VInterpreterLink.h) is one run
// of one tokenized method (its lines, the current line and token, the block
// and the cell that receives conditions), and cct_interpreted runs the
// lines one after the other with If/Else/End if, Case of, While, Repeat, For, For each
// (collections and objects, with Until and While clauses), Use/End Use on
// shared values and embedded SQL blocks. The matching ends of structures
// come from the method's executable form (VMethodForm), which scans for
// each one once.
// Thread rule: runs on the task of the context's process.
#pragma once

#include <cstdint>

#include "interpreter/run/detail/VInterpreterLink.h"
#include "values/ChampVar.h"

class VDBLanguageContext_interpreted;

// Runs the method of the link; the context's error at the end (0 clean).
int32_t cct_interpreted(cctLink& ioLink);
// The same for a method called inside a run of the link's context (its
// task checks known), whose form (the link's, of the link's line count)
// has the flat program inSteps: the run without the form checks and the
// line loop's state, from line inFirstLine (1 to the count; the lines
// before it computed in place, VMethodForm::RunInPlace).
// inAfterLine (not 0): the rest of such a run whose line inAfterLine, a
// statement with its decoded code, the caller ran itself after starting the
// run as this starts it (the link's debugger fields cleared, the current
// line inAfterLine, no debugger or debug log following it then) and moving
// the current line past it: what the loop does after that line (its error
// or abort, the lines left, the end position), to the run's end.
int32_t cct_interpretedFlat(cctLink& ioLink, const void* inSteps, int32_t inFirstLine = 1, int32_t inAfterLine = 0);
// Runs the error-catching method of a context for an error, through the
// database's entry point (error variables, no re-entry, a failing handler
// reported); used for the errors of lines and of SQL statements alike.
void lp_RunOnErrorCallback(VDBLanguageContext_interpreted* ioContext, int32_t inError);
// One call of a call chain: "called by the method "onStartup" at line 2".
ovak::VString lp_CalledBy(const ovak::VString& inMethod, int32_t inLine);
// Raises syntax error n for the current line and checks the error stack.
void l_syntax(int16_t inNumber, int32_t inLine, cctLink& ioLink);
// The counter of a For that holds another kind than a real, at the loop's
// end: with inAdd, inStep added as the counter's kind adds it (a longint or
// a time by the step rounded, a 64-bit integer by the step cut; any other
// kind stays as it is); its value as a real (a time its seconds, any kind
// but a number 0), which the loop compares with its end.
double StepForCounter(champvar_template<256>& ioCounter, double inStep, bool inAdd);
// Evaluates the next parameter of the current line (up to ";" or ")").
void getprochaineval(champvar_template<256>* outValue, cctLink& ioLink);
