// The method editor window of the Design environment: the code of one
// method file of a project (a project method, a database method, a trigger,
// a form method or a form object method) in the code view the debugger's
// code area is made of, editable (VFormObject_CodeView: syntax colours,
// completion list, tips, folding, break points, errors at their lines),
// with Save, Revert, Check Syntax, Close, and Previous Error and Next
// Error (the compiler's errors of the method, in turn). Save writes the file through
// the project's repository (its attributes line kept, the interpreter told
// of the new code); Revert and Close ask, as the form editor does, before
// dropping changes; a file changed outside the program is offered for
// reload (looked at every second while the window is open, and when it
// comes to the front); Save asks before replacing such a change. The file
// changes only when the user saves it. The window is a modeless dialog of
// the Design process over the built-in form "MethodEditor".
// Thread rule: the Design process (the opener of RequestMethodEditor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

// Opens the editor of a method file (or brings its window to the front),
// the line inLine (from 1, the file's lines; 0: none) selected. False when no window could show it (headless).
bool OpenMethodEditorWindow(V8ZDatabase* inDatabase, const VFilePath& inFile, int32_t inLine);

namespace methodeditor {

// The title of the editor of a method file: its kind and name from its
// place in the project's sources ("Method: Compute", "Object Method:
// Form1.Button1", "Form Method: Form1", "Database Method: onStartup",
// "Trigger: table_1"); the file's name for any other place.
VString TitleOfMethodFile(const VFilePath& inFile);
// The same, a trigger's by the name of its table in the database ("Trigger:
// Customer" for "Triggers/table_1.8zm"), when the database has that table.
VString TitleOfMethodFile(const VFilePath& inFile, V8ZDatabase* inDatabase);

// A method file's bytes as the editor shows them: every line of the file,
// its attributes line too (so that a line's number is the file's, which
// the language's errors give), joined by CR.
VString ShownMethodText(const std::string& inBytes);
// A method's text split into its attributes line (empty when the first
// line is none) and its code, the lines joined by CR.
void SplitMethodText(const std::string& inBytes, std::string& outAttributesLine, VString& outCode);

// Where a line (from 1) of the code starts and ends in the code's text
// (CR separated); false past the last line.
bool LineRange(const VString& inCode, int32_t inLine, int32_t& outStart, int32_t& outEnd);

// The file of a method named by its method path (or a project method by
// its name) in a project; false when the database is no project, the path
// names no file of its sources or the file does not exist.
bool FileOfMethodPath(V8ZDatabase* inDatabase, const VString& inPathOrName, VFilePath& outFile);

// The lines of the code the language's syntax service finds wrong, as
// "Line n: message" lines; empty when there is none.
VString CheckSyntax(V8ZDatabase* inDatabase, const VString& inCode);

}   // namespace methodeditor

}   // namespace ovak
