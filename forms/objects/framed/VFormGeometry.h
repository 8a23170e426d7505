// The memorized geometry of a form: one JSON object (the geometry bag)
// with the window's bounds, the form's size settings, the page shown and
// one entry per object (its bounds, whether it was hidden and, for objects
// that memorize it, its value), the forms of its subforms nested. Stored
// per user and form as one JSON file in the window-bounds folder.
// Thread rule: used by the process that shows the form.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

class VFormContext;
class saisierec;
struct debut;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VFile;
}   // namespace ovak

class VFormGeometry : public ovak::VObject, public ovak::IRefCountable {
public:
    VFormGeometry() = default;
    ~VFormGeometry() override = default;

    // The geometry a file holds (one count for the caller), or null when the
    // file is missing or unreadable, is no JSON object, or has no
    // "geometryStamp" or another one than inStamp. No error is reported.
    static VFormGeometry* CreateFromFile(const ovak::VFile* inFile, uint32_t inStamp);
    // Writes the geometry of a data entry's form into the file (through a
    // temporary file renamed over it, so a failure keeps the old file).
    // inObjects: with the objects, else the window part only.
    // A window left maximized (inWindowBounds are then the bounds it comes
    // back to) is written with where it showed maximized and its size
    // constraints then (0: none).
    struct Maximized {
        double fX = 0, fY = 0;
        int32_t fMinWidth = 0, fMaxWidth = 0, fMinHeight = 0, fMaxHeight = 0;
    };
    static bool CreateFileFromSaisierec(VFormContext* inContext, const ovak::VRect& inWindowBounds, bool inObjects,
                                        ovak::VFile* inFile, const Maximized* inMaximized = nullptr);
    // New bags (owned by the caller).
    static ovak::VJSONObject* CreateBagFromSaisierec(VFormContext* inContext, const ovak::VRect& inWindowBounds,
                                                     bool inObjects);
    static ovak::VJSONObject* CreateBagFromFormContext(VFormContext* inContext);
    // The file of a form's geometry for the user: "[projectForm]" or
    // "[tableForm]" and the table's name inside the window-bounds folder,
    // the form's name with ".json" (one count for the caller; null when the
    // folder cannot be made).
    static ovak::VFile* RetainFileForForm(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable,
                                          const ovak::VString& inFormName);

    // The size settings of a form header; numbers are clamped to the
    // design range on reading.
    static void SaveSizeSettings(ovak::VJSONObject& ioBag, const debut& inHeader);
    static void LoadSizeSettings(const ovak::VJSONObject& inBag, debut& ioHeader);
    static bool GetJSONBoundsProperty(const ovak::VJSONObject& inObject, ovak::VRect& outRect);
    static void SetJSONBoundsProperty(ovak::VJSONObject& ioObject, const ovak::VRect& inRect);

    void LoadFromBag(const ovak::VJSONObject* inBag);
    const ovak::VJSONObject* GetBag() const { return fBag.Get(); }
    // An object's entry (not retained), or null.
    ovak::VJSONObject* GetObjectGeometry(const ovak::VString& inName) const;
    VFormGeometry* GetSubFormGeometry(const ovak::VString& inName) const;
    // A null geometry removes the name; the first registration stays.
    void SetSubFormGeometry(const ovak::VString& inName, VFormGeometry* inGeometry);
    // Every object that holds an entry takes its memorized bounds.
    void ApplyToFormContext(VFormContext* inContext) const;
    bool GetInitialPage(int32_t* outPage) const;
    // The window's bounds; false (the rectangle unchanged) without them.
    bool GetWindowBounds(ovak::VRect& outRect, bool* outMaximized, double* outMaximizedX, double* outMaximizedY) const;
    // The maximized state with its position and size constraints; false
    // when the window was not left maximized.
    bool GetMaximized(Maximized& outMaximized) const;

private:
    ovak::VRefPtr<ovak::VJSONObject> fBag;
    std::vector<std::pair<ovak::VString, ovak::VRefPtr<VFormGeometry>>> fSubforms;
};
