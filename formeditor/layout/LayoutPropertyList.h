// LayoutPropertyList: the property list of a binary form's editor. It reads
// the rows of the binary description ("PropertyList.json": its themes give
// the rows in order, each kind lists its own properties), keeps those every
// selected object has, with the value of the first selected object, and
// gives edited values back to the form, each change one undo step. The
// object's name (201) is the first row.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/VJSONLayoutCommand.h"
#include "platform/core/VString.h"

class VIFFLayoutContent;

namespace ovak {

class VJSONValue;
class VLayoutCommandMgrImpl;
struct VPropListState;

class LayoutPropertyList {
public:
    struct Row {
        ::LayoutObject::ObjectProperty id = 0;
        VString name;
        // 1 editable, -1 shown disabled.
        int state = 1;
        // The selected objects do not all have the value shown.
        bool mixed = false;
        VJSONLayoutCommand value;
    };

    // The list of the description given (null: the application's).
    explicit LayoutPropertyList(const VJSONValue* inDescription = nullptr);
    ~LayoutPropertyList();
    LayoutPropertyList(const LayoutPropertyList&) = delete;
    LayoutPropertyList& operator=(const LayoutPropertyList&) = delete;

    // False when the description is missing or unreadable (no rows ever).
    bool IsLoaded() const { return fManager != nullptr; }
    // Reads the rows of the form's selection again (none when nothing is
    // selected).
    void Update(const VIFFLayoutContent& inDocument);
    const std::vector<Row>& GetRows() const { return fRows; }
    const Row* FindRow(::LayoutObject::ObjectProperty inID) const;
    // Gives the value to the selected objects as one undo step and reads
    // the rows again. Refused (a beep, nothing changed, false) on a locked
    // form, for a row not shown or disabled, and when no object takes it.
    bool SetValue(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, const VJSONLayoutCommand& inValue,
                  bool inLocked);
    bool SetLong(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, int32_t inValue, bool inLocked);
    bool SetString(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, const VString& inValue,
                   bool inLocked);

private:
    // The rows of the description in order: id and name.
    std::vector<std::pair<::LayoutObject::ObjectProperty, VString>> fOrder;
    std::unique_ptr<VLayoutCommandMgrImpl> fManager;
    std::unique_ptr<VPropListState> fState;
    std::vector<Row> fRows;
};

}   // namespace ovak
