// The lists of values of one list box column (or of one object cell): the
// choice list of its drop-down, the required list that limits what may be
// entered, the units list a units toggle cycles through, and the inline
// default values. A list is given by a database list number, by a
// hierarchical list reference or by a callback; setting one form clears
// the others. Lists are read from the trees of the list registry.
//
// Ownership of value vectors: a vector handed out (by the readers here or
// by a list callback) belongs to the receiver when the flag that comes
// with it is set; a callback that clears the flag keeps its vector, and
// the readers then hand out a copy. Every vector the readers here hand
// out is the caller's, and they set the flag to say so.
// Thread rule: main task only, as the grid view it belongs to.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/IBaggable.h"
#include "toolbox/VDescription.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

class VGridView;
class VGridFormat;
class VDataSource;

// Computes a list for a row; sets the vector (null on entry) and the flag.
using GridListCallback = void (*)(int32_t inRow, std::vector<ovak::VString>*& ioValues, bool& ioOwnedByReceiver);

enum ChoiceListSaveMode : int16_t { kChoiceList_SaveValue = 1, kChoiceList_SaveReference = 2 };

struct _GroupContext;
struct CustomClientFrame;

class VGridListDataProvider : public ovak::VObject, public ovak::IBaggable {
public:
    // Which list the inline values stand for.
    enum EDefaultValuesUsage : int32_t { kUsage_ChoiceList = 0, kUsage_RequiredList = 1, kUsage_UnitsList = 2 };
    using Values = std::vector<ovak::VString>;

    VGridListDataProvider() = default;
    VGridListDataProvider(const VGridListDataProvider&) = delete;
    VGridListDataProvider& operator=(const VGridListDataProvider&) = delete;
    ~VGridListDataProvider() override = default;

    bool HasChoiceList() const;
    bool HasRequiredList() const;
    bool HasUnitsList() const;
    bool HasValues() const;

    void SetChoiceListID(VGridView* inView, int16_t inNumber) { SetID(fChoice, inView, inNumber); }
    void SetChoiceListRef(VGridView* inView, int32_t inReference) { SetRef(fChoice, inView, inReference); }
    void SetChoiceListCallback(VGridView* inView, GridListCallback inCallback) { SetCallback(fChoice, inCallback); }
    int16_t GetChoiceListID() const { return fChoice.fNumber; }
    int32_t GetChoiceListRef() const { return fChoice.fReference; }
    void SetRequiredListID(VGridView* inView, int16_t inNumber) { SetID(fRequired, inView, inNumber); }
    // The choice then the required list number, 16 bits each, from a
    // column's chunk; a read error is returned at once.
    [[nodiscard]] int32_t ReadFromIFF(VGridView* inView, CustomClientFrame* inFrame, _GroupContext* ioContext);
    void SetRequiredListRef(VGridView* inView, int32_t inReference) { SetRef(fRequired, inView, inReference); }
    void SetRequiredListCallback(VGridView* inView, GridListCallback inCallback) { SetCallback(fRequired, inCallback); }
    int16_t GetRequiredListID() const { return fRequired.fNumber; }
    int32_t GetRequiredListRef() const { return fRequired.fReference; }
    void SetUnitsListID(VGridView* inView, int16_t inNumber) { SetID(fUnits, inView, inNumber); }
    void SetUnitsListRef(VGridView* inView, int32_t inReference) { SetRef(fUnits, inView, inReference); }
    int16_t GetUnitsListID() const { return fUnits.fNumber; }
    int32_t GetUnitsListRef() const { return fUnits.fReference; }

    // The callback's values for the row (the caller's), or null.
    void GetChoiceListValues(Values*& outValues, int32_t inRow) const { CallbackValues(fChoice, inRow, outValues); }
    void GetRequiredListValues(Values*& outValues, int32_t inRow) const { CallbackValues(fRequired, inRow, outValues); }

    ChoiceListSaveMode GetChoiceListSaveMode() const { return fSaveMode; }
    void SetChoiceListSaveMode(ChoiceListSaveMode inMode) { fSaveMode = inMode; }
    bool GetChoiceListAutoInsert() const { return fAutoInsert; }
    void SetChoiceListAutoInsert(bool inOn) { fAutoInsert = inOn; }
    bool GetChoiceListAllowsDeletion() const { return fAllowsDeletion; }
    void SetChoiceListAllowsDeletion(bool inOn) { fAllowsDeletion = inOn; }

    void AddDefaultValue(const ovak::VString& inValue) { fDefaultValues.push_back(inValue); }
    // Also sets the usage back to the choice list.
    void ClearDefaultValues();
    void GetRawValues(Values& outValues) const { outValues = fDefaultValues; }
    EDefaultValuesUsage GetDefaultValuesUsage() const { return fUsage; }
    void SetDefaultValuesUsage(EDefaultValuesUsage inUsage) { fUsage = inUsage; }

    // The values of the row's drop-down (the caller's, flag set), or null.
    void GetDropDownValues(VGridView* inView, const VGridFormat& inFormat, int32_t inValueType, int32_t inRow,
                           Values*& outValues, bool& outHandedOver) const;
    // The values of the units toggle (the caller's, flag set), or null.
    void GetUnitValues(VGridView* inView, const VGridFormat& inFormat, Values*& outValues, bool& outHandedOver) const;
    // Value n (from 1) of the row's drop-down; false when there is none.
    bool GetDropDownNthValue(int32_t inN, ovak::VString& outValue, VGridView* inView, int32_t inRow) const;

    // Fills the column's array with the default values (a text array).
    void SetupDefaultValues(VDataSource* inArray) const;
    // Resolves the list numbers that have no tree yet.
    void SetupLists(VGridView* inView);
    // Copies the numbers, references and trees of the three lists.
    void Duplicate(const VGridListDataProvider& inOther);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The list numbers and flags of older column bags.
    void LoadFromBag_OldLists(const ovak::VValueBag& inBag);
    void LoadDescription_OldLists(const ovak::VDescriptionReader& inElement);

private:
    struct List {
        int16_t fNumber = -1;
        int32_t fReference = 0;
        ovak::VRefPtr<ovak::VTree> fTree;
        GridListCallback fCallback = nullptr;
    };

    static void Forget(List& ioList);
    static void LoadByNumber(List& ioList, VGridView* inView);
    static void SetID(List& ioList, VGridView* inView, int16_t inNumber);
    static void SetRef(List& ioList, VGridView* inView, int32_t inReference);
    static void SetCallback(List& ioList, GridListCallback inCallback);
    static void CallbackValues(const List& inList, int32_t inRow, Values*& outValues);
    static bool CallbackNthValue(const List& inList, int32_t inRow, int32_t inN, ovak::VString& outValue);
    static ovak::VTree* RetainTree(const List& inList, VGridView* inView);
    static Values* TreeValues(const List& inList, VGridView* inView, const VGridFormat& inFormat);
    static bool TreeNthValue(const List& inList, VGridView* inView, int32_t inN, ovak::VString& outValue);
    bool DefaultNthValue(int32_t inN, ovak::VString& outValue) const;
    bool UsesDefaults(EDefaultValuesUsage inUsage) const { return !fDefaultValues.empty() && fUsage == inUsage; }

    List fChoice;
    List fRequired;
    List fUnits;
    Values fDefaultValues;
    ChoiceListSaveMode fSaveMode = kChoiceList_SaveValue;
    bool fAutoInsert = false;
    bool fAllowsDeletion = false;
    EDefaultValuesUsage fUsage = kUsage_ChoiceList;
};
