// Keeps a code area's break point marks in step with the break manager of
// a database's debugger: every change of the break list raises the area's
// change count, which the window that shows the area compares with what
// it last drew.
// Thread rule: the break manager tells it from whichever process changed
// the list (processes take turns under the run token); it only raises a
// count, which the area's own task reads.
#pragma once

#include "design/debugger/ABreakManager.h"

class VDebugger;
namespace ovak {
class CCodeEditorDocumentArea;
}

class CodeEditorBreakPointManager : public IBreakListener {
public:
    // Subscribes the area to the debugger's break manager.
    CodeEditorBreakPointManager(ovak::CCodeEditorDocumentArea* inArea, VDebugger* inDebugger);
    ~CodeEditorBreakPointManager() override;
    CodeEditorBreakPointManager(const CodeEditorBreakPointManager&) = delete;
    CodeEditorBreakPointManager& operator=(const CodeEditorBreakPointManager&) = delete;

    void DoBreakListChanged(ABreakManager* inManager) override;
    VDebugger* GetDebugger() const { return fDebugger; }

private:
    VDebugger* fDebugger;   // not owned: the owner drops this object first
    ovak::CCodeEditorDocumentArea* fArea;
};
