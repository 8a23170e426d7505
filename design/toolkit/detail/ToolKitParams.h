// The parameters of the toolbox's private commands: texts and longints
// given by value, and variables and arrays of the calling process given by
// pointer, read and replaced whole.
// Thread rule: the process that runs the private command.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

struct runtime8zLink;

namespace toolkit_detail {

// The parameter count of the call (0 without a call).
int32_t ParamCount(runtime8zLink* ioLink);
// A longint or text parameter (0 or empty when missing or unreadable).
int32_t LongParam(runtime8zLink* ioLink, int inNumber);
VString TextParam(runtime8zLink* ioLink, int inNumber);
// The text of the variable a pointer parameter designates; false when it
// designates none.
bool GetPointedText(runtime8zLink* ioLink, int inNumber, VString& outText);
bool SetPointedText(runtime8zLink* ioLink, int inNumber, const VString& inText);
bool GetPointedLong(runtime8zLink* ioLink, int inNumber, int32_t& outValue);
bool SetPointedLong(runtime8zLink* ioLink, int inNumber, int32_t inValue);
// The arrays pointer parameters designate: replaced whole by text or
// longint arrays of these elements; read element by element.
bool SetPointedTexts(runtime8zLink* ioLink, int inNumber, const std::vector<VString>& inElements);
bool SetPointedLongs(runtime8zLink* ioLink, int inNumber, const std::vector<int32_t>& inElements);
bool GetPointedTexts(runtime8zLink* ioLink, int inNumber, std::vector<VString>& outElements);
bool GetPointedLongs(runtime8zLink* ioLink, int inNumber, std::vector<int32_t>& outElements);
// The call's longint result.
void ReturnLong(runtime8zLink* ioLink, int32_t inValue);

}   // namespace toolkit_detail

}   // namespace ovak
