// The short value services of the callback entries
// (plugins/callbacks/V8ZPluginValueCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works on the block and the plug-in's buffers
// it is given, in the calling process.
#pragma once

struct parm;
struct parmex;

namespace ovak::plugins_detail {

// A Pascal text formatted with a Pascal format (a "|" format names a
// style), written back as at most 80 bytes: the text function plug-ins get
// in their table of format functions.
void sstransusing(unsigned char* ioText, const unsigned char* inFormat);

void val_ServeConvertText(int inSelector, parm& ioBlock);
void val_ServeSetVariableKind(int inSelector, parm& ioBlock);
void val_ServeFormatNumber(int inSelector, parm& ioBlock);
void val_ServeEvaluateNumber(int inSelector, parm& ioBlock);
void val_ServeDateTimeFunctions(int inSelector, parm& ioBlock);
void val_ServeLanguageSymbol(int inSelector, parm& ioBlock);
void val_ServeCenturyPivot(int inSelector, parm& ioBlock);
// 595: the code page description of a dialect's legacy converter.
void val_ServeLegacyCharsetData(int inSelector, parm& ioBlock);
// 60: two legacy strings compared under the current collation.
void val_ServeCompareStrings(int inSelector, parm& ioBlock);
void val_ServeResizeArray(int inSelector, parm& ioBlock);
void val_ServeConvertCharSet(int inSelector, parm& ioBlock);

// On the extended block.
void val_ServeFormatNumberEx(int inSelector, parmex& ioBlock, bool inExtended);

}   // namespace ovak::plugins_detail
