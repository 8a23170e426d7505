// The break marks of a code area, told of each change of the break list.
#include "design/debugger/detail/CodeEditorBreakPointManager.h"

#include "design/debugger/VDebugger.h"
#include "methods/syntax/VCodeEditorDocument.h"

using namespace ovak;

CodeEditorBreakPointManager::CodeEditorBreakPointManager(CCodeEditorDocumentArea* inArea, VDebugger* inDebugger)
    : fDebugger(inDebugger), fArea(inArea)
{
    if (fDebugger != nullptr)
        fDebugger->GetBreakManager()->Subscribe(this);
}

CodeEditorBreakPointManager::~CodeEditorBreakPointManager()
{
    if (fDebugger != nullptr)
        fDebugger->GetBreakManager()->Unsubscribe(this);
}

void CodeEditorBreakPointManager::DoBreakListChanged(ABreakManager*)
{
    if (fArea != nullptr)
        ++fArea->fBreakListChanges;
}
