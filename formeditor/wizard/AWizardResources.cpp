// The generator's built-in samples and style sets, and the database's
// pseudo-resources of user samples.
#include "formeditor/wizard/detail/AWizardResources.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "platform/core/VBlob.h"

namespace ovak::wizard {

namespace {

struct BuiltIn {
    uint32_t fType;
    int16_t fID;
    const char* fName;
    std::vector<uint8_t> fBlock;
};

void res_PutWord(std::vector<uint8_t>& ioBlock, int16_t inValue)
{
    const size_t at = ioBlock.size();
    ioBlock.resize(at + 2);
    std::memcpy(ioBlock.data() + at, &inValue, 2);
}

// A style set covering the field styles 1 to 38 (odd fields, even labels)
// and the other texts 1000 to 1015; printed sets use the printing look.
std::vector<uint8_t> res_StyleSet(bool inPrint)
{
    std::vector<int16_t> numbers;
    for (int16_t n = 1; n <= 38; ++n)
        numbers.push_back(n);
    for (int16_t n = 1000; n <= 1015; ++n)
        numbers.push_back(n);
    std::vector<uint8_t> block;
    res_PutWord(block, 1);   // version
    res_PutWord(block, 0);   // ID, written at load
    res_PutWord(block, int16_t(numbers.size()));
    for (int16_t n : numbers) {
        const bool other = n >= 1000, label = !other && n % 2 == 0;
        const int16_t field = label ? int16_t(n - 1) : n;
        int16_t size = inPrint ? 10 : 12, face = 0, just = 0, background = 1001;
        if (label || other)
            background = -10;   // texts are not filled
        if (!other && (field == 23 || field == 25 || field == 35 || field == 37))
            background = -10;   // not enterable, booleans
        if (!other && (field == 27 || field == 29))
            face = 1;   // mandatory: bold
        if (!other && (field == 31 || field == 33))
            face = 4;   // unique: underlined
        if (!other && (field == 13 || field == 15 || field == 17 || field == 19))
            face = 2;   // related: italic
        if (label && (field == 3 || field == 7 || field == 15 || field == 19 || field == 25 || field == 29 ||
                      field == 33 || field == 37))
            face = int16_t(face | 1);   // list column headers: bold
        if (n >= 1006 && n <= 1009) {
            size = inPrint ? 14 : 16;   // titles
            face = 1;
        }
        if (n >= 1012)
            size = inPrint ? 9 : 10;   // variable displays, captions
        const int16_t words[10] = {n,
                                   1 /* settled at load */,
                                   1 /* application font */,
                                   face,
                                   size,
                                   just,
                                   int16_t(inPrint ? 7 : 0),
                                   0,
                                   1000,
                                   background};
        const size_t at = block.size();
        block.resize(at + sizeof words);
        std::memcpy(block.data() + at, words, sizeof words);
        block.push_back(0);   // no font name: the font number names it
        block.push_back(0);   // the pad byte of an even-length name
    }
    return block;
}

// A sample header: the decoration style, the style set and the flags; the
// sample's ID is written when it loads.
std::vector<uint8_t> res_Header(int16_t inDecorator, int16_t inStyleSet, uint16_t inFlags)
{
    std::vector<uint8_t> block;
    for (int16_t word : {int16_t(0), inDecorator, inStyleSet, int16_t(inFlags), int16_t(0), int16_t(0)})
        res_PutWord(block, word);
    return block;
}

void res_Buttons(std::vector<uint8_t>& ioBlock, int16_t inFamily, int16_t inPosition,
                 std::initializer_list<int16_t> inActions)
{
    res_PutWord(ioBlock, inFamily);
    res_PutWord(ioBlock, inPosition);
    res_PutWord(ioBlock, int16_t(inActions.size()));
    for (int16_t action : inActions) {
        res_PutWord(ioBlock, action);
        res_PutWord(ioBlock, 0);   // the family's caption
        ioBlock.resize(ioBlock.size() + 64, 0);
    }
}

const std::vector<BuiltIn>& res_Table()
{
    static const std::vector<BuiltIn> sTable = [] {
        std::vector<BuiltIn> table;
        table.push_back({kTypeStyleSet, kStyleSetScreen, "Screen", res_StyleSet(false)});
        table.push_back({kTypeStyleSet, kStyleSetPrint, "Printing", res_StyleSet(true)});
        // Page for the screen: labels in front, a title, several pages;
        // width and height from the screen; no menu bar; record buttons in
        // the bottom row, at the right.
        std::vector<uint8_t> page = res_Header(11, kStyleSetScreen, 0x8000 | 0x1000 | 0x0200);
        res_PutWord(page, 0);
        res_PutWord(page, 0);
        res_PutWord(page, 0);   // menu bar
        res_Buttons(page, 852, 7, {5, 4, 3, 6, 9, 8, 7, 1, 2});
        table.push_back({SampleResourceType(1), kSamplePageScreen, "Screen page", std::move(page)});
        // List for the screen: column headers, a title, the list's
        // commands in the top row.
        std::vector<uint8_t> list = res_Header(11, kStyleSetScreen, 0x4000 | 0x1000);
        res_PutWord(list, 0);
        res_PutWord(list, 0);
        res_Buttons(list, 852, 1, {112, 103, 101, 102, 105, 106, 104, 100});
        table.push_back({SampleResourceType(2), kSampleListScreen, "Screen list", std::move(list)});
        // Printed page and list: the title, the date and the page number;
        // the print record of the default settings.
        std::vector<uint8_t> printPage = res_Header(5, kStyleSetPrint, 0x8000 | 0x1000 | 0x0004 | 0x0400);
        printPage.resize(printPage.size() + 120, 0);
        table.push_back({SampleResourceType(3), kSamplePagePrint, "Printed page", std::move(printPage)});
        std::vector<uint8_t> printList = res_Header(5, kStyleSetPrint, 0x4000 | 0x1000 | 0x0400);
        printList.resize(printList.size() + 120, 0);
        table.push_back({SampleResourceType(4), kSampleListPrint, "Printed list", std::move(printList)});
        return table;
    }();
    return sTable;
}

}   // namespace

bool GetBuiltInResource(uint32_t inType, int16_t inID, std::vector<uint8_t>& outBlock, VString* outName)
{
    for (const BuiltIn& entry : res_Table()) {
        if (entry.fType != inType || entry.fID != inID)
            continue;
        outBlock = entry.fBlock;
        if (outName != nullptr)
            *outName = VString(entry.fName);
        return true;
    }
    outBlock.clear();
    return false;
}

int16_t CountBuiltInResources(uint32_t inType)
{
    int16_t count = 0;
    for (const BuiltIn& entry : res_Table())
        count = int16_t(count + (entry.fType == inType ? 1 : 0));
    return count;
}

bool GetIndBuiltInResource(uint32_t inType, int16_t inIndex, int16_t& outID, VString& outName)
{
    int16_t index = 0;
    for (const BuiltIn& entry : res_Table()) {
        if (entry.fType != inType || ++index != inIndex)
            continue;
        outID = entry.fID;
        outName = VString(entry.fName);
        return true;
    }
    return false;
}

bool GetDatabaseResource(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID, std::vector<uint8_t>& outBlock)
{
    outBlock.clear();
    IDBResourceStore* store = inDatabase != nullptr ? inDatabase->GetFirstResourceStore() : nullptr;
    if (store == nullptr)
        return false;
    VBlobWithPtr blob;
    bool swap = false;
    if (store->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return false;
    const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
    outBlock.assign(data, data + blob.GetSize());
    if (swap && !outBlock.empty())
        store->SwapToMachineOrder(inType, outBlock.data(), int32_t(outBlock.size()));
    return true;
}

bool PutDatabaseResource(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID, const std::vector<uint8_t>& inBlock)
{
    IDBResourceStore* store = inDatabase != nullptr ? inDatabase->GetFirstResourceStore() : nullptr;
    if (store == nullptr)
        return false;
    return store->AddResData(inBlock.data(), int32_t(inBlock.size()), inType, inID, nullptr, nullptr, true) == 0;
}

bool RemoveDatabaseResource(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID)
{
    IDBResourceStore* store = inDatabase != nullptr ? inDatabase->GetFirstResourceStore() : nullptr;
    return store != nullptr && store->RemoveResource(inType, inID) == 0;
}

int32_t NewDatabaseResourceID(V8ZDatabase* inDatabase, uint32_t inType)
{
    IDBResourceStore* store = inDatabase != nullptr ? inDatabase->GetFirstResourceStore() : nullptr;
    if (store == nullptr)
        return 0;
    static std::mutex sLock;
    static std::map<std::pair<const IDBResourceStore*, uint32_t>, int32_t> sNext;
    std::lock_guard<std::mutex> lock(sLock);
    int32_t& next = sNext[{store, inType}];
    if (next <= 0) {
        int16_t error = 0;
        next = store->UniqueID32(inType, &error);
        if (error != 0 || next <= 0) {
            next = 0;
            return 0;
        }
    }
    while (next > 0 && store->FindID(inType, next))
        ++next;   // made since by someone else
    return next > 0 ? next++ : 0;
}

}   // namespace ovak::wizard
