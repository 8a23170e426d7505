// fuzz-libs: app formeditor_layout formeditor_layout_jsonform formeditor forms opening platform_gui platform_mac platform_core toolbox
// Feeds arbitrary bytes to a binary form editor as the object data of a
// pasteboard: the document reads them as a form of objects, and a paste
// through the editor must either add every object as one undo step that
// takes them all back, or add nothing. Whatever the bytes claim, no read
// goes past them and nothing is allocated for counts they do not hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/gui/VScrap.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VScrap scrap;
    if (!scrap.PutData(VString(SCRAP_KIND_LAYOUT_OBJECT), std::vector<uint8_t>(data, data + size)))
        return 0;

    VIFFLayoutContent document;
    if (LayoutObject* objects = document.GetLayoutObjectsFromScrap(scrap))
        VIFFDeleteChain(objects);

    LayoutEditor editor(&document, nullptr, 1, 1);
    editor.SetViewRect(VRect{0, 0, 400, 300});
    const size_t steps = document.GetUndo().CountUndoSteps();
    if (!editor.DoPaste(&scrap)) {
        if (document.GetFirstObject(document.GetCurrentPage()) != nullptr ||
            document.GetUndo().CountUndoSteps() != steps)
            __builtin_trap();   // a refused paste leaves the form as it was
        return 0;
    }
    if (!document.Undo() || document.GetFirstObject(document.GetCurrentPage()) != nullptr)
        __builtin_trap();   // the paste's one step takes it all back
    return 0;
}
