// The private commands that let a method edit a project form headless, with
// no editor window: a form is opened into a form document kept in one
// repository under its form identifier, its objects are listed, read and
// changed through the editor's property protocol, created, deleted, given
// methods, undone and redone, saved and closed.
// Thread rule: cooperative language processes only. They share the
// repository and its documents under the run token; a preemptive process is
// refused with an error, since nothing here is locked.
#pragma once

#include <cstdint>
#include <vector>

namespace ovak {

class VJSONLayoutDocument;

// Registers the handlers of the form document commands.
void InstallLayoutEditorCommands();

// The open document of a reference, null for a reference below 1 or one
// that names no open document.
VJSONLayoutDocument* layouteditor_GetDocument(int32_t inReference);
// The references of the open documents, in order.
std::vector<int32_t> layouteditor_GetOpenReferences();

}   // namespace ovak
