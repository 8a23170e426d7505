// The keystroke of the key being handled (see the header).
#include "forms/objects/VKeystroke.h"

using namespace ovak;

namespace {
thread_local VKeystrokeScope* tCurrent = nullptr;
}

VKeystrokeScope::VKeystrokeScope(const VString& inText) : fText(inText), fPrevious(tCurrent) { tCurrent = this; }

VKeystrokeScope::~VKeystrokeScope() { tCurrent = fPrevious; }

const VString* VKeystrokeScope::GetCurrent() { return tCurrent != nullptr ? &tCurrent->fText : nullptr; }

bool VKeystrokeScope::FilterCurrent(const VString& inText)
{
    if (tCurrent == nullptr)
        return false;
    tCurrent->fText = inText;
    tCurrent->fFiltered = true;
    return true;
}
