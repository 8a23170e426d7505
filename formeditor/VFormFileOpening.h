// Opening a project form file in the project form editor, and making a new
// project form: the one road the Design menu, the Explorer and the Open
// Form command take. A form file that cannot be edited opens nothing and
// the user is told which file it is and why.
// Thread rule: the Design process (the task of the form editor windows).
#pragma once

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

// Why the file cannot be edited as a form: it cannot be read, its text is
// not valid JSON (with the line and column), or it holds no form object.
// False, outReason empty, when it reads as a form.
bool GetFormFileProblem(const VFilePath& inFormFile, VString& outReason);

// Opens the form file in its editor window (or brings that window
// forward). A file that cannot be edited, or a window that cannot open,
// shows an alert naming the file and the reason; false then.
bool OpenFormFileInEditor(V8ZDatabase* inDatabase, const VFilePath& inFormFile);

// A new project form of the database under the first free name "Form1",
// "Form2"...: its folder and a minimal form file (one empty page) are
// written and the form is listed in the project's form list, whose
// listeners are told. False, with the user told why and nothing left
// behind, when the database is no project, its structure is read-only or
// the file cannot be written.
bool CreateProjectForm(V8ZDatabase* inDatabase, VString& outName, VFilePath& outFormFile);

// The text of the new form file.
const char* GetNewProjectFormText();

}   // namespace ovak
