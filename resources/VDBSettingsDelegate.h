// The settings of a binary database kept inside the database, as the
// pseudo-resource "DBSt" 0 of its resource container: the whole settings bag
// in the value bag's binary stream form, with no header of its own.
#pragma once

#include "platform/core/IPreferencesDelegate.h"
#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

class CPseudoResContainer;
class VValueBag;

// Resource type and identifier of the settings of a binary database.
constexpr OsType kDBSettingsResType = FourCC("DBSt");
constexpr int32_t kDBSettingsResID = 0;

// Thread rule: adds no lock of its own; the container locks its store and
// the preferences object its layers. The container is not retained and
// must outlive the delegate.
class VDBSettingsDelegate : public VObject, public IPreferencesDelegate {
public:
    explicit VDBSettingsDelegate(CPseudoResContainer* inContainer) : fContainer(inContainer) {}
    ~VDBSettingsDelegate() override = default;

    // Writes the bag as the settings resource; false for a null container,
    // a bag that cannot be written or a store that refuses it.
    [[nodiscard]] static bool WritePreferences(CPseudoResContainer* inContainer, const VValueBag& inBag);
    // Reads the settings resource into ioBag. A missing or empty resource
    // empties the bag and succeeds (a database without settings reads as
    // all defaults); bytes that do not read as a bag give false.
    [[nodiscard]] static bool ReadPreferences(CPseudoResContainer* inContainer, VValueBag& ioBag);

    [[nodiscard]] bool DoWritePreferences(const VValueBag& inBag) override;
    VValueBag* DoReadPreferences() override;
    // The resource is read again at every call.
    VValueBag* DoReadPreferencesIfNecessary() override { return DoReadPreferences(); }

private:
    CPseudoResContainer* fContainer;
};

}  // namespace ovak
