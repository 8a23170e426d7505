// The quick report file in its chunk form: the writers and readers of the
// FORM REPT tree on the document model, and the stream prefix that chooses
// between the chunk form and the legacy records.
#include "quickreport/detail/VQRSerializer.h"

#include <memory>

#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "quickreport/detail/VQRDataRef.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/QRChunkIO.h"

using ovak::VString;
using qr_detail::ReadBool;
using qr_detail::ReadByte;
using qr_detail::ReadLong;
using qr_detail::ReadLongAsWord;
using qr_detail::ReadWord;
using qr_detail::Remaining;

namespace {

// Four characters make an id, so "Col " carries a trailing space. Info, Font and Brdr occur in
// several kinds of group, and Info has a different layout in a break, a column and the report
// itself, so an id only has meaning together with its group.
constexpr int32_t kQRId_REPT = IFF_MakeID("REPT");
constexpr int32_t kQRId_Vers = IFF_MakeID("Vers");
constexpr int32_t kQRId_StVr = IFF_MakeID("StVr");
constexpr int32_t kQRId_Mrgn = IFF_MakeID("Mrgn");
constexpr int32_t kQRId_Head = IFF_MakeID("Head");
constexpr int32_t kQRId_Futr = IFF_MakeID("Futr");
constexpr int32_t kQRId_Heit = IFF_MakeID("Heit");
constexpr int32_t kQRId_Strs = IFF_MakeID("Strs");
constexpr int32_t kQRId_PICT = IFF_MakeID("PICT");
constexpr int32_t kQRId_Font = IFF_MakeID("Font");
constexpr int32_t kQRId_Info = IFF_MakeID("Info");
constexpr int32_t kQRId_Sort = IFF_MakeID("Sort");
constexpr int32_t kQRId_Col = IFF_MakeID("Col ");
constexpr int32_t kQRId_Tfon = IFF_MakeID("Tfon");
constexpr int32_t kQRId_Lfon = IFF_MakeID("Lfon");
constexpr int32_t kQRId_Brek = IFF_MakeID("Brek");
constexpr int32_t kQRId_Brdr = IFF_MakeID("Brdr");
constexpr int32_t kQRId_TBrd = IFF_MakeID("TBrd");
constexpr int32_t kQRId_Fild = IFF_MakeID("Fild");
constexpr int32_t kQRId_Frml = IFF_MakeID("Frml");
constexpr int32_t kQRId_Outp = IFF_MakeID("Outp");

// Runs the reader of every chunk of the current group until a negative
// result; groups inside go to the file's GetForm. An end mark is success.
template <class F>
int32_t QRSer_ReadChunks(CIFF_File& ioFile, F inReadChunk)
{
    for (;;) {
        int32_t id = ioFile.GetF1ChunkHdr();
        // Tested ahead of the negative case below, so that the normal end of a group comes back as
        // kIFFOkay and not as an error code.
        if (id == kIFFEndMark)
            return kIFFOkay;
        if (id < 0)
            return id;
        if (id == 0)
            continue;   // a group, read by GetForm
        // A reader may return kIFFOkay without taking the chunk's bytes: that is how unknown ids
        // are passed over, the next header call moving on to the following chunk.
        if (int32_t err = inReadChunk(id); err != kIFFOkay)
            return err;
    }
}

// Opens the group of the current context, reads it and closes it again.
template <class F>
int32_t QRSer_ReadGroup(CIFF_File& ioFile, F inReadChunk)
{
    _GroupContext group;
    int32_t err = ioFile.OpenRGroup(&group);
    // Nothing was opened, so there is nothing to close.
    if (err != kIFFOkay)
        return err;
    err = QRSer_ReadChunks(ioFile, inReadChunk);
    // Runs after a failed read too. Its own result is not looked at, so the caller gets the error
    // of the reader.
    ioFile.CloseRGroup();
    return err;
}

// For chunks of one long, whose size of 4 bytes is known before the header is written.
int32_t QRSer_WriteLongChunk(CIFF_File& ioFile, int32_t inId, int32_t inValue)
{
    int32_t err = ioFile.PutCkHdr(inId, 4);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(inValue);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    return err;
}

}   // namespace

// ------------------------------------------------------------------ breaks and columns

int32_t VQRDocument_Break::Write(CIFF_File& ioFile) const
{
    // Every step is guarded by err, so the first failure stops the writing and is the value
    // returned. The other writers here follow the same pattern.
    _GroupContext group;
    int32_t err = ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, kQRId_Brek, &group);
    if (err == kIFFOkay)
        err = font.Write(ioFile, kQRId_Font);
    if (err == kIFFOkay)
        err = ioFile.PutCkHdr(kQRId_Info, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteString(title);
    // The bits take a whole word in the file although the reader keeps only the low byte. Title,
    // bits, hidden and extra space must stay in this order, since nothing in the chunk labels
    // them.
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(int16_t(computations));
    if (err == kIFFOkay)
        err = ioFile.IFFWriteByte(hidden ? 1 : 0);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(extraSpace);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    if (err == kIFFOkay)
        err = border.Save(ioFile, kQRId_Brdr);
    if (err == kIFFOkay)
        err = ioFile.EndWGroup();
    return err;
}

int32_t VQRDocument_Break::Read(CIFF_File& ioFile)
{
    // Chunks are chosen by id, so their order within the group is free. Only the values inside a
    // chunk depend on order.
    return QRSer_ReadGroup(ioFile, [this, &ioFile](int32_t inId) -> int32_t {
        if (inId == kQRId_Font)
            return font.Read(ioFile);
        if (inId == kQRId_Brdr)
            return border.Load(ioFile);
        if (inId != kQRId_Info)
            return kIFFOkay;
        int16_t bits = 0;
        int32_t err = ioFile.IFFReadString(title);
        if (err == kIFFOkay)
            err = ReadWord(ioFile, bits);
        if (err != kIFFOkay)
            return err;
        // Keeps the low byte: a stored word of 0x0103 gives 0x03.
        computations = uint8_t(bits & 0xFF);
        // Older writers stopped after the computation bits.
        hidden = false;
        // The defaults are set before the optional part is tried. With 0 bytes left both stay as
        // they are, with 1 byte only hidden is read, with 3 bytes both are.
        extraSpace = 0;
        if (Remaining(ioFile) >= 1)
            err = ReadBool(ioFile, hidden);
        if (err == kIFFOkay && Remaining(ioFile) >= 2)
            err = ReadWord(ioFile, extraSpace);
        return err;
    });
}

int32_t VQRDocument_Column::Save(CIFF_File& ioFile) const
{
    _GroupContext group;
    int32_t err = ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, kQRId_Col, &group);
    if (err == kIFFOkay)
        err = titleFont.Write(ioFile, kQRId_Tfon);
    if (err == kIFFOkay)
        err = detailFont.Write(ioFile, kQRId_Lfon);
    if (err == kIFFOkay)
        err = ioFile.PutCkHdr(kQRId_Info, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(width);
    // The order of the four bytes is auto width, reserved, repeat, hidden. The reserved byte is
    // written as it was read, not reduced to 0 or 1, so a value found in a file survives a load
    // and a save.
    for (uint8_t flag : {uint8_t(autoWidth), reserved, uint8_t(repeatValues), uint8_t(hidden)})
        if (err == kIFFOkay)
            err = ioFile.IFFWriteByte(flag);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteString(title);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteString(format);
    // These two flags close the chunk because files exist that end after the format. A value added
    // to the chunk has to go after them, and the reader has to test for it in the same way.
    if (err == kIFFOkay)
        err = ioFile.IFFWriteByte(titleRowHidden ? 1 : 0);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteByte(detailRowHidden ? 1 : 0);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    // Each break becomes a Brek group nested in this Col group. The nesting is what ties it to its
    // column on reading.
    for (const auto& item : breaks)
        if (err == kIFFOkay)
            err = item->Write(ioFile);
    // A column without data gets no such chunk, and on reading no SetDataRef call is made for it.
    if (err == kIFFOkay && dataRef != nullptr)
        err = dataRef->Save(ioFile);
    if (err == kIFFOkay)
        err = titleBorder.Save(ioFile, kQRId_TBrd);
    if (err == kIFFOkay)
        err = detailBorder.Save(ioFile, kQRId_Brdr);
    if (err == kIFFOkay)
        err = ioFile.EndWGroup();
    return err;
}

int32_t VQRDocument_Column::Read(CIFF_File& ioFile)
{
    // The Brek groups nested here never reach this lambda: the file hands them to GetForm, which
    // brings them to ReadBreak through the document.
    return QRSer_ReadGroup(ioFile, [this, &ioFile](int32_t inId) -> int32_t {
        if (inId == kQRId_Tfon)
            return titleFont.Read(ioFile);
        if (inId == kQRId_Lfon)
            return detailFont.Read(ioFile);
        if (inId == kQRId_TBrd)
            return titleBorder.Load(ioFile);
        if (inId == kQRId_Brdr)
            return detailBorder.Load(ioFile);
        if (inId == kQRId_Fild || inId == kQRId_Frml) {
            // Owned here until the load has succeeded, so a failure frees the new reference and
            // leaves the column's present one in place.
            std::unique_ptr<VQRDocument_DataRef> ref;
            if (inId == kQRId_Fild)
                ref = std::make_unique<VQRDocument_FieldRef>();
            else
                ref = std::make_unique<VQRDocument_Formula>(document);
            int32_t err = ref->Load(ioFile);
            if (err != kIFFOkay)
                return err;
            // Ownership passes to the column.
            SetDataRef(ref.release());
            return kIFFOkay;
        }
        if (inId != kQRId_Info)
            return kIFFOkay;
        int32_t err = ReadWord(ioFile, width);
        if (err == kIFFOkay)
            err = ReadBool(ioFile, autoWidth);
        if (err == kIFFOkay)
            err = ReadByte(ioFile, reserved);
        if (err == kIFFOkay)
            err = ReadBool(ioFile, repeatValues);
        if (err == kIFFOkay)
            err = ReadBool(ioFile, hidden);
        if (err == kIFFOkay)
            err = ioFile.IFFReadString(title);
        if (err == kIFFOkay)
            err = ioFile.IFFReadString(format);
        if (err != kIFFOkay)
            return err;
        // The stored width is kept even when it is automatic: width 120 with the flag set gives a
        // workWidth of -1, without the flag 120.
        workWidth = autoWidth ? int16_t(-1) : width;
        // Older writers stopped after the format.
        titleRowHidden = detailRowHidden = false;
        if (Remaining(ioFile) >= 1)
            err = ReadBool(ioFile, titleRowHidden);
        if (err == kIFFOkay && Remaining(ioFile) >= 1)
            err = ReadBool(ioFile, detailRowHidden);
        return err;
    });
}

// Called by the document on its last column when a Brek group turns up.
int32_t VQRDocument_Column::ReadBreak(CIFF_File& ioFile)
{
    auto item = std::make_unique<VQRDocument_Break>();
    int32_t err = item->Read(ioFile);
    // The break read so far stays with the column, as the other readers
    // keep what they read before a failure.
    breaks.push_back(std::move(item));
    return err;
}

// ------------------------------------------------------------------ document

int32_t VQRDocument::WriteHeaderOrFooter(CIFF_File& ioFile, bool inHeader) const
{
    // Header and footer share one layout. Only the group id and the members used differ, so a
    // change here must be matched in ReadHeaderOrFooter for both.
    _GroupContext group;
    int32_t err = ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, inHeader ? kQRId_Head : kQRId_Futr, &group);
    if (err == kIFFOkay)
        err = ioFile.PutCkHdr(kQRId_Heit, 2);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(inHeader ? fHeaderHeight : fFooterHeight);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    if (err == kIFFOkay)
        err = ioFile.PutCkHdr(kQRId_Strs, kIFFSizeUnknown);
    // No count is stored. The reader reads as many strings as its own member holds, so the number
    // of texts is part of the file format.
    for (const VString& text : inHeader ? fHeaderTexts : fFooterTexts)
        if (err == kIFFOkay)
            err = ioFile.IFFWriteString(text);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    const ovak::VPicture* logo = inHeader ? fHeaderLogo.get() : fFooterLogo.get();
    if (err == kIFFOkay && logo != nullptr) {
        // The picture goes to memory first because its length has to be written ahead of its
        // bytes.
        ovak::VPtrStream bytes;
        bool ok = bytes.OpenWriting() == ovak::VE_OK && logo->WriteToStream(&bytes) == ovak::VE_OK;
        (void)bytes.CloseWriting();   // a memory stream: nothing left to flush
        if (!ok)
            return kIFFIOError;
        // Layout: alignment word, length long, then the bytes. A picture of 1000 bytes makes a
        // chunk of 2 + 4 + 1000 = 1006 bytes.
        err = ioFile.PutCkHdr(kQRId_PICT, kIFFSizeUnknown);
        if (err == kIFFOkay)
            err = ioFile.IFFWriteWord(int16_t(inHeader ? fHeaderLogoAlign : fFooterLogoAlign));
        if (err == kIFFOkay)
            err = ioFile.IFFWriteLong(int32_t(bytes.GetDataSize()));
        if (err == kIFFOkay)
            err = ioFile.IFFWriteBytes(bytes.GetDataPtr(), int32_t(bytes.GetDataSize()));
        if (err == kIFFOkay)
            err = ioFile.PutCkEnd();
    }
    if (err == kIFFOkay)
        err = (inHeader ? fHeaderFont : fFooterFont).Write(ioFile, kQRId_Font);
    if (err == kIFFOkay)
        err = ioFile.EndWGroup();
    return err;
}

int32_t VQRDocument::ReadHeaderOrFooter(CIFF_File& ioFile, bool inHeader)
{
    return QRSer_ReadGroup(ioFile, [this, &ioFile, inHeader](int32_t inId) -> int32_t {
        if (inId == kQRId_Heit)
            return ReadWord(ioFile, inHeader ? fHeaderHeight : fFooterHeight);
        if (inId == kQRId_Font)
            return (inHeader ? fHeaderFont : fFooterFont).Read(ioFile);
        if (inId == kQRId_Strs) {
            // Stops at the first string that cannot be read; the texts before it have already been
            // replaced.
            for (VString& text : inHeader ? fHeaderTexts : fFooterTexts)
                if (int32_t err = ioFile.IFFReadString(text); err != kIFFOkay)
                    return err;
            return kIFFOkay;
        }
        if (inId != kQRId_PICT)
            return kIFFOkay;
        int16_t align = 0;
        int32_t count = 0;
        int32_t err = ReadWord(ioFile, align);
        if (err == kIFFOkay)
            err = ReadLong(ioFile, count);
        if (err != kIFFOkay)
            return err;
        (inHeader ? fHeaderLogoAlign : fFooterLogoAlign) = align;
        // An empty picture still sets the alignment, and leaves the logo untouched.
        if (count == 0)
            return kIFFOkay;
        // The count is checked against the chunk before memory is taken.
        if (count < 0 || count > Remaining(ioFile))
            return kIFFShortChunk;
        // Here count lies between 1 and the bytes left in the chunk, so the conversion to size_t
        // cannot turn a negative number into a huge one.
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        if (err = ioFile.IFFReadBytes(bytes.data(), count); err != kIFFOkay)
            return err;
        ovak::VConstPtrStream stream(bytes.data(), bytes.size());
        auto picture = std::make_unique<ovak::VPicture>();
        // A picture that cannot be read back is left out, not a failure.
        if (stream.OpenReading() == ovak::VE_OK && picture->ReadFromStream(&stream) == ovak::VE_OK)
            (inHeader ? fHeaderLogo : fFooterLogo) = std::move(picture);
        (void)stream.CloseReading();
        return kIFFOkay;
    });
}

int32_t VQRDocument::SaveToIFF(CIFF_File& ioFile) const
{
    // Two levels: the file as a whole, and inside it one FORM REPT that holds everything else. The
    // inner one is ended before the outer one is closed.
    _GroupContext whole, report;
    int32_t err = ioFile.OpenWIFF(&whole, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.StartWGroup(kIFF_FORM, kIFFSizeUnknown, kQRId_REPT, &report);
    if (err == kIFFOkay)
        err = QRSer_WriteLongChunk(ioFile, kQRId_Vers, 0x10000);
    // This is the number the reader puts in fVersion. The Vers chunk before it is skipped on
    // reading.
    if (err == kIFFOkay)
        err = QRSer_WriteLongChunk(ioFile, kQRId_StVr, kQRDocumentVersion);
    if (err == kIFFOkay)
        err = ioFile.PutCkHdr(kQRId_Mrgn, kIFFSizeUnknown);
    // Margins are words in memory and longs in the file, 16 bytes for the four. The reader narrows
    // them again, in the same order of left, top, right, bottom.
    for (int16_t margin : {fMarginLeft, fMarginTop, fMarginRight, fMarginBottom})
        if (err == kIFFOkay)
            err = ioFile.IFFWriteLong(int32_t(margin));
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    if (err == kIFFOkay)
        err = WriteHeaderOrFooter(ioFile, true);
    if (err == kIFFOkay)
        err = WriteHeaderOrFooter(ioFile, false);
    if (err == kIFFOkay)
        err = ioFile.PutCkHdr(kQRId_Info, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(fKind);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(int32_t(fTable));
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(int32_t(fBreakCount));
    // A trailing byte that the reader does not take: it stops after the three longs, at 12 of the
    // 13 bytes.
    if (err == kIFFOkay)
        err = ioFile.IFFWriteByte(1);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    // Written without a count, as the reader takes words until the chunk ends. No sorts means no
    // chunk.
    if (err == kIFFOkay && !fSorts.empty()) {
        err = ioFile.PutCkHdr(kQRId_Sort, kIFFSizeUnknown);
        for (int16_t entry : fSorts)
            if (err == kIFFOkay)
                err = ioFile.IFFWriteWord(entry);
        if (err == kIFFOkay)
            err = ioFile.PutCkEnd();
    }
    // The order in the file is the order of the columns, since the reader appends them as it meets
    // them.
    for (const auto& column : fColumns)
        if (err == kIFFOkay)
            err = column->Save(ioFile);
    if (err == kIFFOkay && fOutputSettings != nullptr)
        err = fOutputSettings->Write(ioFile);
    if (err == kIFFOkay)
        err = ioFile.EndWGroup();
    if (err == kIFFOkay)
        err = ioFile.CloseWGroup();
    return err;
}

// Reached through GetForm for each group found, so it is re-entered: reading REPT meets a Col
// group and comes back here, and reading that column meets its Brek groups and comes back once
// more.
int32_t VQRDocument::GetIFF_Form(CIFF_File& ioFile, _GroupContext* ioContext)
{
    const int32_t subtype = ioContext->subtype;
    if (subtype == kQRId_Head || subtype == kQRId_Futr)
        return ReadHeaderOrFooter(ioFile, subtype == kQRId_Head);
    if (subtype == kQRId_Col) {
        auto* column = new VQRDocument_Column(this);
        // The column joins the list before it is read, because its Brek groups turn up during Read
        // and find it as fColumns.back(). Adding it afterwards would give the breaks to the
        // previous column, or fail on the first.
        fColumns.emplace_back(column);
        return column->Read(ioFile);
    }
    if (subtype == kQRId_Brek) {
        // A break ahead of any column has no owner, and back() on an empty list is undefined.
        if (fColumns.empty())
            return kIFFBadForm;
        return fColumns.back()->ReadBreak(ioFile);
    }
    // Other kinds of group are passed over unopened, and the load goes on.
    if (subtype != kQRId_REPT)
        return kIFFOkay;
    return QRSer_ReadGroup(ioFile, [this, &ioFile](int32_t inId) -> int32_t {
        if (inId == kQRId_Info) {
            int32_t kind = 0, table = 0, breakCount = 0;
            int32_t err = ReadLong(ioFile, kind);
            if (err == kIFFOkay)
                err = ReadLong(ioFile, table);
            if (err != kIFFOkay)
                return err;
            fKind = kind;
            // The range is tested on the long, before the conversion to a word: 65537 would
            // otherwise turn into table 1 and be accepted.
            if (table < 1 || table > 32767 || !qr_detail::TableExists(int16_t(table)))
                return -1;   // ends the load, which then fails
            fTable = int16_t(table);
            err = ReadLong(ioFile, breakCount);
            if (err != kIFFOkay)
                return err;
            fBreakCount = int16_t(breakCount);
            return kIFFOkay;
        }
        if (inId == kQRId_Mrgn) {
            int32_t err = kIFFOkay;
            // Margins read before a failure keep their new values; the rest are not touched.
            for (int16_t* margin : {&fMarginLeft, &fMarginTop, &fMarginRight, &fMarginBottom})
                if (err == kIFFOkay)
                    err = ReadLongAsWord(ioFile, *margin);
            return err;
        }
        if (inId == kQRId_StVr)
            return ReadLong(ioFile, fVersion);
        if (inId == kQRId_Sort) {
            // An odd byte at the end is ignored: 5 bytes give two entries.
            while (Remaining(ioFile) >= 2) {
                int16_t entry = 0;
                if (int32_t err = ReadWord(ioFile, entry); err != kIFFOkay)
                    return err;
                fSorts.push_back(entry);
            }
            return kIFFOkay;
        }
        if (inId == kQRId_Outp) {
            VQROutput::Settings* settings = VQROutput::BuildAndReadSettings(ioFile);
            if (settings == nullptr)
                return kIFFBadIFF;
            SetOutputSettings(settings);
            return kIFFOkay;
        }
        // Vers, Colr, the print chunks and anything unknown are skipped.
        return kIFFOkay;
    });
}

int32_t CQR_DocumentIFFReader::GetForm(_GroupContext* ioContext)
{
    constexpr int32_t kMaxDepth = 8;
    // Nested groups recurse on the stack, so a damaged file could nest without end. A report
    // written here needs three levels (REPT, Col, Brek); the ninth is refused.
    if (fDepth >= kMaxDepth)
        return kIFFBadForm;
    ++fDepth;
    const int32_t err = fDocument->GetIFF_Form(*this, ioContext);
    // Lowered after a failure as well, so fDepth counts just the groups being read at the moment.
    --fDepth;
    return err;
}

// ------------------------------------------------------------------ serializers

bool VQRSerializer_IFF::SaveToStream(ovak::VStream* ioStream, const VQRDocument* inDocument)
{
    CIFF_File file(ioStream);
    // The chunk form does not begin at the start of the stream. With the 4-byte prefix written
    // from position 0, the offset is 4, and loading sets it in the same way.
    file.SetStartingOffset(uint32_t(ioStream->GetPos()));
    return SaveToIFF(file, inDocument) == kIFFOkay;
}

int32_t VQRSerializer_IFF::SaveToIFF(CIFF_File& ioFile, const VQRDocument* inDocument)
{
    return inDocument->SaveToIFF(ioFile);
}

bool VQRSerializer_IFF::LoadFromStream(ovak::VStream* ioStream, VQRDocument* ioDocument, int32_t inFormulasAreUnicode)
{
    CQR_DocumentIFFReader reader(ioStream, ioDocument, inFormulasAreUnicode);
    reader.SetStartingOffset(uint32_t(ioStream->GetPos()));
    return reader.ReadIFF() == kIFFOkay;
}

bool VQRSerializer::SaveToStream(ovak::VStream* ioStream, const VQRDocument* inDocument)
{
    if (ioStream->OpenWriting() != ovak::VE_OK)
        return false;
    // The prefix is big-endian whatever the stream was set to. The caller's setting is put back
    // before the chunks are written.
    const bool swap = ioStream->NeedSwap();
    ioStream->SetBigEndian();
    bool ok =
        ioStream->PutWord(kQRStreamMagic) == ovak::VE_OK && ioStream->PutWord(kQRChunkFormatVersion) == ovak::VE_OK;
    ioStream->SetNeedSwap(swap);
    ok = ok && VQRSerializer_IFF::SaveToStream(ioStream, inDocument);
    // CloseWriting stands on the left of the && so that it runs even when the writing failed. A
    // failed close also makes the save fail.
    return ioStream->CloseWriting() == ovak::VE_OK && ok;
}

// Gives the version after the magic word, 0 for a stream without that word, and -1 when the four
// bytes cannot be read or stepped back over.
int16_t VQRSerializer::ReadVersionNumber(ovak::VStream* ioStream)
{
    const bool swap = ioStream->NeedSwap();
    ioStream->SetBigEndian();
    int16_t magic = 0, version = 0;
    const bool ok = ioStream->Get(&magic) == ovak::VE_OK && ioStream->Get(&version) == ovak::VE_OK;
    // Restored ahead of the returns below, so that each way out leaves the byte order as it was
    // found.
    ioStream->SetNeedSwap(swap);
    if (!ok)
        return -1;
    if (magic != kQRStreamMagic) {
        // Without the magic word, the four bytes are already part of the legacy records, so the
        // stream goes back for that reader to start on them.
        if (ioStream->SetPosByOffset(-4) != ovak::VE_OK)
            return -1;
        return 0;
    }
    return version;
}

bool VQRSerializer::LoadFromStream(ovak::VStream* ioStream, VQRDocument* ioDocument, int32_t inFormulasAreUnicode)
{
    // Done before the stream is opened, so that a stream that cannot be opened still leaves an
    // empty list report and not the previous one.
    ioDocument->Reset();
    ioDocument->SetReportKind(kQRListReport);
    ioDocument->SetModified(false);
    if (ioStream->OpenReading() != ovak::VE_OK)
        return false;
    bool ok = false;
    const int16_t version = ReadVersionNumber(ioStream);
    // The chunk version goes to the IFF reader, and other numbers from 0 up go to the legacy
    // reader along with the version. A negative one runs neither, and ok stays false.
    if (version == kQRChunkFormatVersion)
        ok = VQRSerializer_IFF::LoadFromStream(ioStream, ioDocument, inFormulasAreUnicode);
    else if (version >= 0)
        ok = VQRSerializer_Legacy::LoadFromStream(ioStream, ioDocument, version);
    (void)ioStream->CloseReading();   // reading: nothing to flush
    // A damaged file leaves no half-read report behind.
    if (!ok) {
        ioDocument->Reset();
        ioDocument->SetReportKind(kQRListReport);
    }
    // From here on the steps also run after a failure, then on the document that was just reset.
    ioDocument->RenumberFormulas();
    ioDocument->CompleteBreaks();
    ioDocument->IncrementStructTimeStamp();
    // Kept last, so that a report just loaded counts as unmodified whatever the steps above did to
    // the flag.
    ioDocument->SetModified(false);
    return ok;
}
