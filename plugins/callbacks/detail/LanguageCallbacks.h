// The extended services of texts, language values, objects and commands
// (plugins/callbacks/V8ZPluginLanguageCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works on the block and the value cells it is
// given, in the calling process and its language context.
#pragma once

struct parmex;

namespace ovak::plugins_detail {

// 612 to 615: texts of the application held by the plug-in.
void lang_ServeTextFromString(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeTextAndUnicodeMode(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeReleaseText(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeValueToText(int inSelector, parmex& ioBlock, bool inExtended);
// 636 (669 answers -1) and 720: a language command or an object's member
// run with value cells.
void lang_ServeRunCommand(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeRunCommandNoBlock(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeObjectCall(int inSelector, parmex& ioBlock, bool inExtended);
// 701, 702: a property of an object or an element of a collection.
void lang_ServeObjectSet(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeObjectGet(int inSelector, parmex& ioBlock, bool inExtended);
// 703, 410: value cells copied and emptied.
void lang_ServeCopyValue(int inSelector, parmex& ioBlock, bool inExtended);
void lang_ServeClearValue(int inSelector, parmex& ioBlock, bool inExtended);
// 635: the variable an area record names, in its legacy forms.
void lang_ServeAreaVariableValue(int inSelector, parmex& ioBlock, bool inExtended);
// 637: a localized string.
void lang_ServeLocalizeString(int inSelector, parmex& ioBlock, bool inExtended);

}   // namespace ovak::plugins_detail

namespace ovak::plugins_detail {

// 664, 665, 621 to 624: the public pasteboard and the data of a kind
// (`object` holds the pasteboard; nothing happens without one).
void pb_ServePublicPasteboard(int inSelector, parmex& ioBlock, bool inExtended);
void pb_ServeClearPasteboard(int inSelector, parmex& ioBlock, bool inExtended);
void pb_ServePasteboardData(int inSelector, parmex& ioBlock, bool inExtended);
// 638, 646: the pasteboard's picture into a new picture object, and the
// plug-in's picture put on the pasteboard.
void pb_ServePasteboardPicture(int inSelector, parmex& ioBlock, bool inExtended);
// The picture objects of `picture` (617-620, 639-645, 647-649, 654, 668,
// 671, 676): made from bytes or handles, copied, measured, drawn, saved and
// deleted. Only pictures lent to plug-ins are taken from the slot.
void pic_ServePictureSlot(int inSelector, parmex& ioBlock, bool inExtended);
// 254 (short block): the picture handle's picture encoded as GIF into a
// new handle in value1 (0 when it cannot be), unless value2 is 'QTIM'.
void pic_ServePictureToGif(int inSelector, parm& ioBlock);
// 666: blocks of memory the plug-in allocates and frees; 700: handle 0.
void mem_ServeMemory(int inSelector, parmex& ioBlock, bool inExtended);
void mem_ServeClearHandle(int inSelector, parmex& ioBlock, bool inExtended);

}   // namespace ovak::plugins_detail
