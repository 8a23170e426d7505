// The text forms of the boolean value: the true and false values are named
// by the language's commands 214 and 215 in the current dialect (the
// language that VLegacyLanguage::GetCurrent returns). Without a current
// language no text names a boolean: parsing gives false and formatting an
// empty text.
#pragma once

#include "platform/core/VString.h"

// True when the text equals the name of the true value, compared as the
// toolbox does without its strict flag; any other text is false.
bool EvalBool(const ovak::VString& inText);

// The name of the true or false value as a Pascal string in the legacy
// encoding, at most 80 bytes after its length byte (a buffer of at least
// 81 bytes).
void strbool(bool inFlag, unsigned char* outPString);

// EvalBool of a Pascal string in the legacy encoding: 1 or 0.
void evalbool(const unsigned char* inPString, char* outFlag);
