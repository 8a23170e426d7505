// Tokenized methods: line edits, cloning, the packed form and its reading.
// Reading checks every length against what remains and refuses a line that
// cannot hold its own header, so damaged stored methods give no list.
#include "language/tokens/V8ZTokens.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/mac/MacHandles.h"

namespace {

// The lines are an array of formula handles inside one handle; the handle calls take bytes, hence
// entries times this size.
constexpr int32_t kEntry = int32_t(sizeof(calcrec**));
constexpr int32_t kGrowth = 100;

// Call it again after the handle is resized: resizing can move the block and leave an earlier
// pointer stale.
inline calcrec*** Entries(calcrec**** inLines) { return *inLines; }

// Derived from the handle's size, so it also holds for a list whose handle was made by
// CreateTokens.
int32_t Capacity(calcrec**** inLines)
{
    return inLines == nullptr ? 0 : GetHandleSize(reinterpret_cast<char**>(inLines)) / kEntry;
}

calcrec** CopyLine(calcrec** inLine)
{
    char** copy = nullptr;
    if (!handle3handle(reinterpret_cast<char**>(inLine), &copy))
        return nullptr;
    return reinterpret_cast<calcrec**>(copy);
}

// effcalc gets local copies of the pointer and the count, so the caller's own variables keep their
// values and must be reset by the caller if used again.
void FreeLines(calcrec**** ioLines, int32_t inCount)
{
    calcrec**** lines = ioLines;
    int count = int(inCount);
    effcalc(&lines, &count);
}

int16_t GetI16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

V8ZTokensForm::~V8ZTokensForm() = default;

// One counter serves all lists, so a revision is not shared between two lists or two states of one
// list. Relaxed order is enough because only uniqueness matters.
uint64_t V8ZTokens::_NextRevision()
{
    static std::atomic<uint64_t> sLast{0};
    return sLast.fetch_add(1, std::memory_order_relaxed) + 1;
}

V8ZTokens::V8ZTokens() : fRevision(_NextRevision()) {}

V8ZTokens* V8ZTokens::Create() { return new (std::nothrow) V8ZTokens(); }

V8ZTokens::~V8ZTokens()
{
    _DropForm();
    FreeLines(fLines, fCount);
}

// The caller receives its own reference and must release it; the result is null while no form is
// attached.
V8ZTokensForm* V8ZTokens::RetainForm() const
{
    V8ZTokensForm* form = fForm.load(std::memory_order_acquire);
    if (form != nullptr)
        form->Retain();
    return form;
}

// The first form attached wins. If another is already in place, the list's new reference to inForm
// is taken back and the existing form is returned, retained for the caller. The reference the
// caller came with is untouched either way.
V8ZTokensForm* V8ZTokens::AttachForm(V8ZTokensForm* inForm) const
{
    if (inForm == nullptr)
        return RetainForm();
    V8ZTokensForm* expected = nullptr;
    // Taken before the exchange, because the list must already own a reference once the form is
    // visible in fForm.
    inForm->Retain();   // the list's reference
    if (fForm.compare_exchange_strong(expected, inForm, std::memory_order_acq_rel)) {
        inForm->Retain();   // the caller's
        return inForm;
    }
    inForm->Release();
    expected->Retain();
    return expected;
}

// Each edit calls this before touching the lines, so a form attached for the old content is not
// handed out for the new one.
void V8ZTokens::_DropForm()
{
    fRevision = _NextRevision();
    if (V8ZTokensForm* form = fForm.exchange(nullptr, std::memory_order_acq_rel))
        form->Release();
}

// Line numbers start at 1, and the returned handle still belongs to the list.
calcrec** V8ZTokens::GetLine(int inLine) const
{
    if (inLine < 1 || inLine > fCount)
        return nullptr;
    return Entries(fLines)[inLine - 1];
}

bool V8ZTokens::_MakeRoom()
{
    if (fCount < Capacity(fLines))
        return true;
    // A full list of 250 lines grows to 350 entries, so the 99 insertions after this one need no
    // resizing.
    const int32_t newCapacity = fCount + kGrowth;
    if (fLines == nullptr) {
        fLines = reinterpret_cast<calcrec****>(nouvhandle(newCapacity * kEntry, 0));
        return fLines != nullptr;
    }
    return sethsize(reinterpret_cast<char**>(fLines), newCapacity * kEntry, 0) == 0;
}

bool V8ZTokens::AddLine(calcrec** inLine) { return InsertLine(fCount + 1, inLine); }

// On success the list owns inNewLine. With a bad argument the line stays with the caller, but when
// room cannot be made it is disposed here and must not be freed again.
bool V8ZTokens::InsertLine(int inLine, calcrec** inNewLine)
{
    if (inNewLine == nullptr || inLine < 1 || inLine > fCount + 1)
        return false;
    _DropForm();
    if (!_MakeRoom()) {
        DisposeFormula(inNewLine);
        return false;
    }
    calcrec*** entries = Entries(fLines);
    // With 5 lines and inLine 3, the 3 entries from index 2 move to index 3. The ranges overlap,
    // hence memmove.
    std::memmove(entries + inLine, entries + inLine - 1, size_t(fCount - (inLine - 1)) * sizeof(calcrec**));
    entries[inLine - 1] = inNewLine;
    ++fCount;
    return true;
}

bool V8ZTokens::SetLine(int inLine, calcrec** inNewLine)
{
    if (inNewLine == nullptr || inLine < 1 || inLine > fCount)
        return false;
    _DropForm();
    calcrec*** entries = Entries(fLines);
    // Setting the line already in place must not dispose it; such a call only drops the form and
    // renews the revision.
    if (entries[inLine - 1] != inNewLine) {
        calcrec** old = entries[inLine - 1];
        DisposeFormula(old);
        entries[inLine - 1] = inNewLine;
    }
    return true;
}

bool V8ZTokens::DeleteLine(int inLine)
{
    if (inLine < 1 || inLine > fCount)
        return false;
    _DropForm();
    calcrec*** entries = Entries(fLines);
    calcrec** old = entries[inLine - 1];
    DisposeFormula(old);
    // With 5 lines and inLine 2, the 3 entries from index 2 move down to index 1. The last entry
    // is then cleared so that no handle stands in the array twice.
    std::memmove(entries + inLine - 1, entries + inLine, size_t(fCount - inLine) * sizeof(calcrec**));
    entries[fCount - 1] = nullptr;
    --fCount;
    return true;
}

// The copy is deep: it has its own line handles and revision, and no form.
V8ZTokens* V8ZTokens::Clone() const
{
    V8ZTokens* copy = Create();
    if (copy == nullptr)
        return nullptr;
    copy->fVersion = fVersion;
    for (int i = 1; i <= fCount; ++i) {
        calcrec** line = CopyLine(GetLine(i));
        // A line that could not be added has already been disposed by InsertLine, so only the
        // partial copy is released.
        if (line == nullptr || !copy->AddLine(line)) {
            copy->Release();
            return nullptr;
        }
    }
    return copy;
}

bool V8ZTokens::Pack(ovak::VMemoryBuffer<>& outData, bool inUnicode, bool inSwap) const
{
    if (!outData.SetSize(0))
        return false;
    if (inSwap)
        return false;   // no caller asks for the big-endian form
    std::vector<calcrec**> copies;
    auto freeCopies = [&copies]() {
        for (calcrec** c : copies)
            DisposeFormula(c);
    };
    try {
        if (!inUnicode) {
            // Reserved up front so that push_back cannot throw and lose the handle just made.
            copies.reserve(size_t(fCount));
            for (int i = 1; i <= fCount; ++i) {
                calcrec** c = CopyLine(GetLine(i));
                if (c == nullptr) {
                    freeCopies();
                    return false;
                }
                copies.push_back(c);
                // The conversion works in place, which is why it runs on copies and not on the
                // list's own lines.
                ConvertUnicodeFormulaToAscii(c);
            }
        }
    } catch (const std::bad_alloc&) {
        freeCopies();
        return false;
    }
    auto line = [&](int i) { return inUnicode ? GetLine(i) : copies[size_t(i - 1)]; };
    // The leading 10 bytes are the stamp (6), the version (2) and the count (2).
    uint64_t total = 10;
    for (int i = 1; i <= fCount; ++i) {
        int32_t length = tok_detail::TokenLimit(line(i));
        // The 18 bytes are the 16-byte header and the 2-byte terminator, so a line may hold at
        // most 32749 bytes of tokens.
        if (length + 18 > 32767) {
            freeCopies();
            return false;   // the line's length field could not hold it
        }
        total += uint64_t(length) + 20;
    }
    bool ok = outData.SetSize(ovak::VSize(total));
    if (ok) {
        uint8_t* out = static_cast<uint8_t*>(outData.GetDataPtr());
        const int16_t version = inUnicode ? 13 : 12;
        // Stored negative; CreateTokens takes the absolute value and so accepts either sign.
        const int16_t negCount = int16_t(-fCount);
        std::memcpy(out, kTokenStamp, 6);
        std::memcpy(out + 6, &version, 2);
        std::memcpy(out + 8, &negCount, 2);
        size_t at = 10;
        for (int i = 1; i <= fCount; ++i) {
            calcrec** f = line(i);
            const int16_t length = int16_t(tok_detail::TokenLimit(f));
            const int16_t lineSize = int16_t(length + 18);
            std::memcpy(out + at, &lineSize, 2);
            // Only the first 8 header bytes come from the line; the stamp and the version fill the
            // other 8.
            std::memcpy(out + at + 2, *f, 8);
            std::memcpy(out + at + 4, &length, 2);   // the header says what is written
            std::memcpy(out + at + 10, kTokenStamp, 6);
            std::memcpy(out + at + 16, &version, 2);
            std::memcpy(out + at + 18, reinterpret_cast<uint8_t*>(*f) + kCalcHeaderSize, size_t(length));
            // The terminator counts in lineSize but not in length: 10 bytes of tokens give length
            // 10, lineSize 28 and an advance of 30 with the size field.
            out[at + 18 + length] = plusrien;
            out[at + 19 + length] = 0;
            at += size_t(length) + 20;
        }
    }
    freeCopies();
    return ok;
}

V8ZTokens* V8ZTokens::CreateTokens(const void* inData, size_t inSize, short* outError)
{
    const uint8_t* data = static_cast<const uint8_t*>(inData);
    short error = 0;
    V8ZTokens* list = nullptr;
    calcrec**** lines = nullptr;
    int32_t count = 0;
    int32_t read = 0;
    int16_t version = 0;
    if (data == nullptr || inSize < 10) {
        error = -1;
    } else {
        uint16_t stamp[3];
        std::memcpy(stamp, data, 6);
        version = GetI16(data + 6);
        count = std::abs(int32_t(GetI16(data + 8)));
        // Data without the stamp counts as version 0 and so goes through the ASCII conversion
        // below.
        if (std::memcmp(stamp, kTokenStamp, 6) != 0)
            version = 0;
        lines = reinterpret_cast<calcrec****>(nouvhandle(count == 0 ? 8 : count * kEntry, 0));
        if (lines == nullptr)
            error = -108;
        size_t at = 10;
        for (; error == 0 && read < count; ++read) {
            // The checks keep at from passing inSize, so this subtraction cannot wrap.
            if (inSize - at < 2) {
                error = -1;
                break;
            }
            const int16_t lineSize = GetI16(data + at);
            at += 2;
            if (lineSize <= 0 || size_t(lineSize) > inSize - at) {
                error = -1;
                break;
            }
            // A line must hold its header, and the header its tokens.
            const int16_t tokenLength = lineSize >= kCalcHeaderSize ? GetI16(data + at + 2) : -1;
            if (tokenLength < 0 || tokenLength > lineSize - kCalcHeaderSize) {
                error = -1;
                break;
            }
            char** h = nouvhandle(lineSize);
            if (h == nullptr) {
                error = -108;
                break;
            }
            std::memcpy(*h, data + at, size_t(lineSize));
            (*lines)[read] = reinterpret_cast<calcrec**>(h);
            at += size_t(lineSize);
        }
        if (error == 0) {
            list = Create();
            if (list == nullptr)
                error = -108;
        }
    }
    if (error != 0) {
        // A break skips the increment, so read counts exactly the lines already stored and only
        // those are freed.
        FreeLines(lines, read);
        lines = nullptr;
    }
    // Set on success as well, to 0, so an earlier error does not linger.
    erreure = error;
    if (outError != nullptr)
        *outError = error;
    if (list == nullptr)
        return nullptr;
    // Pack writes 12 for converted lines and 13 for Unicode ones, so only the former are converted
    // back, in place.
    if (version <= 12) {
        for (int32_t i = 0; i < count; ++i)
            ConvertAsciiFormulaToUnicode((*lines)[i]);
    }
    // The list takes over the handle and its lines, so nothing is freed on this path.
    list->fLines = lines;
    list->fCount = count;
    list->fVersion = version;
    return list;
}

int V8ZTokens::CodeLineToTextLine(int inLine) const
{
    if (inLine < 1 || inLine > fCount)
        return 0;
    int total = 0;
    for (int i = 1; i <= inLine; ++i) {
        ++total;
        for (V8ZTokenIterator it(GetLine(i)); it.IsValid(); ++it) {
            if (it.GetToken().subKind & kTokenContinuationBit)
                ++total;
        }
    }
    return total;
}

// A null formula leaves the token at plusrien and reads nothing. The handle is kept, not copied,
// so the formula must outlive the iterator.
V8ZTokenIterator::V8ZTokenIterator(calcrec** inFormula) : fFormula(inFormula)
{
    std::memset(&fToken, 0, sizeof fToken);
    fToken.kind = plusrien;
    if (fFormula != nullptr)
        getchampWithComment(fFormula, &fToken, &fNextPosition);
}

V8ZTokenIterator& V8ZTokenIterator::operator++()
{
    // The previous read left the start of the following token in fNextPosition; it must be saved
    // before the next read overwrites it.
    fPosition = fNextPosition;
    getchampWithComment(fFormula, &fToken, &fNextPosition);
    return *this;
}
