/*
 * Builds a whole spreadsheet document in memory, in either byte order, as a fixture for tests of
 * code that reads such documents. FullDocument drives one DocWriter from the header to the closing
 * zero; many sections carry no tag, so their order and exact widths are the format. Sizes, block
 * ends and the cell count are known only after their contents, so a zero long holds the place
 * until PatchLong fills it in. Formula cells take their bytes from a TokenWriter of the same byte
 * order, which keeps tokens in reading order and a separate postfix table of their offsets.
 */
#include "GridoraDocWriter.h"

namespace gridora_test {

namespace {

// A 1 x 1 PNG picture.
const uint8_t kTinyPNG[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
    0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// A cell record: size, column, row, kind, body; then the style byte.
template <class Body>
void Cell(DocWriter& ioDoc, int32_t inColumn, int32_t inRow, const char* inKind, Body inBody, bool inStyled = false)
{
    // The size counts from here, its own four bytes included, and stops before the style byte. For
    // the cell at column 1, row 1: 16 bytes of size, column, row and kind, 2 of version and 12 of
    // value give 30.
    const int32_t start = ioDoc.Pos();
    // Code writes the kind as a long, so its letters follow the byte order: "FORM" lies in a
    // little-endian document as "MROF".
    ioDoc.Long(0).Long(inColumn).Long(inRow).Code(inKind);
    inBody(ioDoc);
    ioDoc.PatchLong(start, ioDoc.Pos() - start);
    ioDoc.Byte(inStyled ? 1 : 0);
    if (inStyled) {
        // The style record has a size of its own, which again counts its four bytes: 4 + 64 = 68.
        const int32_t styleStart = ioDoc.Pos();
        ioDoc.Long(0);
        WriteStyle(ioDoc, true);
        ioDoc.PatchLong(styleStart, ioDoc.Pos() - styleStart);
    }
}

// A formula cell of version 2: its last value, then its token block.
template <class Value>
void FormulaCell(DocWriter& ioDoc, int32_t inColumn, int32_t inRow, Value inValue, const std::vector<uint8_t>& inBlock)
{
    // Cell runs the body before it returns, so capturing the caller's temporary token block by
    // reference is enough.
    Cell(ioDoc, inColumn, inRow, "FORM", [&](DocWriter& d) {
        d.Word(2).Long(0).Long(1);
        inValue(d);
        // This length is in bytes, while the two counts inside the block are in 16-bit words.
        d.Long(int64_t(inBlock.size())).Raw(inBlock);
    });
}

// A value starts with a long for its kind: 5 for a real, 8 for a string; FullDocument writes kinds
// 3, 6 and 7 (integer, time, date) in place.
void RealValue(DocWriter& ioDoc, double inValue) { ioDoc.Long(5).Real(inValue); }
void StringValue(DocWriter& ioDoc, const std::string& inText) { ioDoc.Long(8).Long(0).Text(inText); }

// Unlike a cell's size, the long after the tag is the position where the block ends. COLB with its
// three longs, begun at position P, stores P + 4 + 4 + 12 = P + 20, so a reader can go on from
// there without knowing the tag.
template <class Body>
void Block(DocWriter& ioDoc, const char* inTag, Body inBody)
{
    ioDoc.Code(inTag);
    const int32_t endAt = ioDoc.Pos();
    ioDoc.Long(0);
    inBody(ioDoc);
    ioDoc.PatchLong(endAt, ioDoc.Pos());
}

}   // namespace

void WriteHeader(DocWriter& ioDoc, int32_t inVersion, int32_t inColumns, int32_t inRows)
{
    ioDoc.Long(inVersion).Word(0);
    // Encoding 1 makes Text write the fourth string as single bytes with a one-byte terminator;
    // the others become 16-bit units. The empty text still takes 10 bytes: length, encoding and
    // terminator.
    ioDoc.Text("Budget").Text("Plans").Text("Ann").Text("Caf\x8E", 1).Text("");
    ioDoc.Date(1999, 12, 31).Long(3600).Date(2009, 3, 7).Long(7200);
    ioDoc.Long(inColumns).Long(inRows);
    ioDoc.Word(18).Word(40).Long(80).Long(17).Long(1);
}

void WriteStyle(DocWriter& ioDoc, bool inWithVersion)
{
    // With the version word the record has 64 bytes, without it 62. Style ranges and style sheets
    // use the short form, so a wrong flag shifts all that follows.
    if (inWithVersion)
        ioDoc.Word(1);
    ioDoc.Byte(1).Byte(0).Byte(2).Byte(0).Byte(2).Byte(0);   // locked, visible, grid, spell, pictures, skipped
    ioDoc.Word(0xFFFF).Word(2);                              // no base style, filter 2
    ioDoc.Long(0x00102030).Long(int64_t(0xFFFFFFFFu));       // back colours
    ioDoc.Word(3).Word(255).Word(0x4000 | 0x2AA8);           // font 3, no size, bold; the rest unset
    for (int i = 0; i < 6; ++i)
        ioDoc.Long(i == 0 ? 0x000000FF : int64_t(0xFFFFFFFFu));
    ioDoc.Byte(1).Byte(0xFF).Byte(2).Byte(0x40);   // left, no vAlign, rotation 2, word wrap
    ioDoc.Word(3).Word(0xFFFF).Word(0xFFFF).Word(0xFFFF).Word(0xFFFF);
}

std::vector<uint8_t> FullDocument(bool inBig)
{
    // The constructor writes the four signature bytes, which Pos does not count: stored positions
    // start at 0 just after them.
    DocWriter d(inBig);
    WriteHeader(d, 4, 10, 20);
    // Columns and rows, with titles.
    d.Long(2).Long(1).Long(100).Byte(1).Long(3).Long(50).Byte(0);
    d.Long(1).Long(1).Text("Amount");
    d.Long(1).Long(2).Long(30).Byte(1);
    // An empty list is still written as its count of 0, because these sections are told apart by
    // position alone.
    d.Long(0);
    // Linked ranges.
    d.Code("DYNR").Word(1).Long(1).Long(5).Long(1).Long(3);
    d.Code("DYNA").Word(1).Long(1).Word(0).Text("total");
    d.Code("DYNF").Word(1).Long(2).Word(1).Word(1).Word(2).Word(0);
    d.Code("DYNK").Word(1).Long(3).Long(2).Text("Compute");

    // Cells: the six kinds, then formulas.
    const int cellCountAt = d.Pos();
    // Holds the place of the cell count. Each Cell or FormulaCell call below needs its own
    // increment of the counter, or the patched count will not match the records.
    d.Long(0);
    int cells = 0;
    Cell(
        d, 1, 1, "VVAL", [](DocWriter& w) { w.Word(1).Long(5).Real(2.5); }, true),
        ++cells;
    Cell(d, 2, 1, "VVAL", [](DocWriter& w) { w.Word(1).Long(3).Long(4); }), ++cells;
    Cell(d, 1, 2, "VVAL",
         [](DocWriter& w) {
             w.Word(1);
             StringValue(w, "abc");
         }),
        ++cells;
    Cell(d, 2, 2, "VVAL", [](DocWriter& w) { w.Word(1).Long(6).Long(43200); }), ++cells;
    Cell(d, 3, 2, "VVAL", [](DocWriter& w) { w.Word(1).Long(7).Date(2020, 1, 15); }), ++cells;
    Cell(d, 1, 3, "EMPT", [](DocWriter& w) { w.Word(1); }), ++cells;
    Cell(d, 2, 3, "FILD", [](DocWriter& w) { w.Word(1).Word(1).Word(2); }), ++cells;
    Cell(d, 3, 3, "VAR4", [](DocWriter& w) { w.Word(1).Word(2).Text("total"); }), ++cells;
    Cell(d, 4, 3, "GRCC",
         [](DocWriter& w) { w.Long(1).Word(2).Word(0).Text("btn").Text("DoIt").Long(5).Byte('T').Text("Go"); }),
        ++cells;
    // Outside the document's columns: dropped without fault.
    Cell(d, 11, 1, "EMPT", [](DocWriter& w) { w.Word(1); }), ++cells;
    {   // A1+B1
        TokenWriter t(inBig);
        // With modes left at 0 the references are offsets from the formula's own cell: from column
        // 4, row 4, (-3, -3) is A1 and (-2, -3) is B1. A reference takes 6 words, so the offsets
        // are 0, 6 and 7.
        const int a = t.Ref(-3, -3), plus = t.Op(520), b = t.Ref(-2, -3);
        // The table becomes 0, 7, 0xFFFD, 6: two operand offsets, the complement of the operand
        // count 2, then the operator's offset. The stored value is 2.5 + 4 = 6.5.
        t.Operand(a).Operand(b).Operator(plus, 2);
        FormulaCell(
            d, 4, 4, [](DocWriter& w) { RealValue(w, 6.5); }, t.Block()),
            ++cells;
    }
    {   // If(A1>2;"big";"small"): the condition, then the branch tables
        TokenWriter t(inBig);
        // Modes of 1 make the reference absolute, so (1, 1) is A1 itself. It holds 2.5, which is
        // over 2, hence the stored value "big".
        const int iff = t.Op(1280), a = t.Ref(1, 1, 1, 1), gt = t.Op(516), two = t.Real(2);
        const int big = t.Text(771, "big"), small = t.Text(771, "small");
        t.Operand(a).Operand(two).Operator(gt, 2).Operator(iff, 1);
        // The branch part names "small" before "big", although their tokens stand the other way
        // round.
        t.TableWord(4).Operand(small).TableWord(0).TableWord(2).Operand(big);
        FormulaCell(
            d, 5, 4, [](DocWriter& w) { StringValue(w, "big"); }, t.Block()),
            ++cells;
    }
    {   // "Hello"-"l"
        TokenWriter t(inBig);
        // The minus between texts takes out both occurrences of "l", so the stored value is "Heo".
        const int h = t.Text(771, "Hello"), minus = t.Op(521), l = t.Text(771, "l");
        t.Operand(h).Operand(l).Operator(minus, 2);
        FormulaCell(
            d, 6, 4, [](DocWriter& w) { StringValue(w, "Heo"); }, t.Block()),
            ++cells;
    }
    {   // B2+30 on a time cell
        TokenWriter t(inBig);
        // B2 holds the time 43200 in seconds, so adding 30 gives the 43230 stored as a time.
        const int b2 = t.Ref(2, 2, 1, 1), plus = t.Op(520), n = t.Real(30);
        t.Operand(b2).Operand(n).Operator(plus, 2);
        FormulaCell(
            d, 7, 4, [](DocWriter& w) { w.Long(6).Long(43230); }, t.Block()),
            ++cells;
    }
    {   // (A1+B1)*A2: the sum in parentheses
        TokenWriter t(inBig);
        // The parentheses take up room in the token area but get no table entry, which is why
        // their offsets go unused.
        const int open = t.Op(257), a = t.Ref(1, 1, 1, 1), plus = t.Op(520), b = t.Ref(2, 1, 1, 1), close = t.Op(258),
                  times = t.Op(524), c = t.Ref(1, 2, 1, 1);
        (void)open;
        (void)close;
        // The order of the entries does the grouping: the sum is complete before A2 and the
        // multiplication come in.
        t.Operand(a).Operand(b).Operator(plus, 2).Operand(c).Operator(times, 2);
        FormulaCell(
            d, 8, 4, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {   // <>vTotal, a method with an argument, an unmapped command
        TokenWriter t(inBig);
        const int v = t.Text(1026, "vTotal");
        t.Operand(v);
        FormulaCell(
            d, 1, 5, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {
        TokenWriter t(inBig);
        const int m = t.Text(1029, "Compute Tax"), a = t.Ref(1, 1, 1, 1);
        t.Operand(a).Operator(m, 1);
        FormulaCell(
            d, 2, 5, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {
        TokenWriter t(inBig);
        const int cmd = t.Op(1535 + 41), a = t.Ref(1, 1, 1, 1), b = t.Ref(2, 1, 1, 1);
        // B1 goes in ahead of A1 because the table lists a call's arguments from the last to the
        // first.
        t.Operand(b).Operand(a).Operator(cmd, 2);
        FormulaCell(
            d, 3, 5, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {   // [Invoices]Total*2 and a table whose name is no identifier
        TokenWriter t(inBig);
        // The token holds only the table and field numbers, 1 and 2; the names must come from
        // outside the document.
        const int f = t.Field(1, 2), times = t.Op(524), two = t.Real(2);
        t.Operand(f).Operand(two).Operator(times, 2);
        FormulaCell(
            d, 4, 5, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {
        TokenWriter t(inBig);
        const int f = t.Field(2, 1);
        t.Operand(f);
        FormulaCell(
            d, 5, 5, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {   // a date and a time constant
        TokenWriter t(inBig);
        // The cast has to come before the multiplication: 730120 * 86400 is 63,082,368,000, too
        // large for 32 bits. The time, 3661 seconds or 1:01:01, fits in a long.
        const int dt = t.Date(int64_t(730120) * 86400), plus = t.Op(520), tm = t.Time(3661);
        t.Operand(dt).Operand(tm).Operator(plus, 2);
        FormulaCell(
            d, 6, 5, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {   // Sum(A1:B2), Rounding(A1;1), CurrentDate, A1\3, A1 // 2
        TokenWriter t(inBig);
        const int sum = t.Op(1296), r = t.Range(1, 1, 2, 2, 1);
        t.Operand(r).Operator(sum, 1);
        FormulaCell(
            d, 1, 6, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {
        TokenWriter t(inBig);
        const int round = t.Op(1302), a = t.Ref(1, 1, 1, 1), one = t.Real(1);
        t.Operand(one).Operand(a).Operator(round, 2);   // arguments from the last
        FormulaCell(
            d, 2, 6, [](DocWriter& w) { RealValue(w, 2.5); }, t.Block()),
            ++cells;
    }
    {
        TokenWriter t(inBig);
        const int today = t.Op(1290);
        // A call without arguments still needs an operator entry; its count word is the complement
        // of 0, 0xFFFF.
        t.Operator(today, 0);
        FormulaCell(
            d, 3, 6, [](DocWriter& w) { RealValue(w, 0); }, t.Block()),
            ++cells;
    }
    {
        TokenWriter t(inBig);
        const int a = t.Ref(1, 1, 1, 1), mod = t.Op(527), three = t.Real(3), div = t.Op(526), two = t.Real(2);
        // The result of the first operator is the left operand of the second, so the formula runs
        // from left to right.
        t.Operand(a).Operand(three).Operator(mod, 2).Operand(two).Operator(div, 2);
        FormulaCell(
            d, 4, 6, [](DocWriter& w) { RealValue(w, 1); }, t.Block()),
            ++cells;
    }
    // The count comes to 25: ten plain cells, the one in column 11 included, and fifteen formulas.
    d.PatchLong(cellCountAt, cells);

    // Cell names, custom formats, edges.
    d.Word(1).Long(1).Long(1).Long(1).Text("Rate");
    // The width of 42 units covers the length word but not the ID: 1 + 8 characters + 33 zeros.
    // Name does not cut a longer text, so it must stay within 41 characters.
    d.Word(1).Word(0).Long(1).Name(1, "#,##0.00", 42);
    d.Word(1);
    d.Long(1).Byte(1).Byte(0x10).Byte(0x20).Byte(0x30).Long(1).Long(2).Long(3).Long(4);
    d.Long(0);
    // Default style, export ranges, font names, input filters.
    WriteStyle(d, true);
    d.Word(1).Long(1).Long(1).Long(1).Long(4).Long(6);
    d.Word(1).Word(0).Long(1).Name(3, "DejaVu Sans", 62);
    d.Word(1).Word(0).Long(1).Name(1, "&9", 62);
    // Pictures: one held, one from a field with its formula.
    d.Word(1).Long(2);
    d.Word(1).Long(2).Long(3).Long(40).Long(30).Byte(0xFF).Byte(1).Byte(0).Byte(1).Long(2).Long(3);
    // The byte count must equal the data that follows, so both come from the same sizeof.
    d.Long(0).Long(10).Long(0).Long(sizeof kTinyPNG).Raw(kTinyPNG, sizeof kTinyPNG);
    d.Word(2).Long(4).Long(5).Long(20).Long(20).Byte(0).Byte(0).Byte(1).Byte(0).Long(0).Long(0);
    d.Long(1).Code("5OBJ").Word(1).Word(3).Byte(0).Byte(0).Text("4").Long(4).Raw("TOKS", 4);
    // Print session: a part skipped, the paper, the closing tag given back.
    d.Code("XPRI").Long(0).Long(2).Code("CPRI").Long(12).Raw("123456789012", 12);
    d.Code("UPRI").Word(1).Word(0).Long(595).Long(842).Long(10).Long(11).Long(12).Long(13).Word(100).Word(72).Word(72);
    // Print settings.
    d.Word(1).Word(20).Word(21).Word(22).Word(23).Byte(1).Byte(0).Byte(1).Byte(0).Byte(1);
    d.Long(1).Long(20).Long(1).Long(10);
    d.Word(1).Long(0);
    WriteStyle(d, true);
    StringValue(d, "Page");
    d.Long(0).Long(0).Long(3).Long(7).Long(0).Long(0);
    // Style ranges and style sheets.
    d.Word(1).Long(1).Long(1).Long(2).Long(3).Long(4);
    WriteStyle(d, false);
    d.Word(1).Word(0).Long(1).Name(1, "Heading", 42);
    WriteStyle(d, false);
    // View flags, grid, header style, selection, current cell.
    d.Byte(1).Byte(9).Byte(1).Byte(0).Byte(0xFF).Byte(2).Long(0x00102030).Long(int64_t(0xFFFFFFFFu));
    d.Byte(1).Byte(0).Byte(1).Byte(1).Byte(0).Byte(1);
    WriteStyle(d, true);
    d.Long(1).Long(2).Long(3).Long(2).Long(3);
    d.Long(2).Long(3);
    // Tagged blocks.
    Block(d, "COLB", [](DocWriter& w) { w.Long(2).Long(5).Long(10); });
    Block(d, "ROWB", [](DocWriter& w) { w.Long(0); });
    Block(d, "ABCD", [](DocWriter& w) { w.Long(99).Long(98); });
    Block(d, "FSPI", [](DocWriter& w) {
        w.Byte(1).Byte(1).Long(1).Long(2).Long(3).Long(4).Long(0).Long(2).Long(10).Long(20).Long(1).Long(30);
    });
    // In the lock bytes bit n stands for pane n: 0x01 is pane 0, 0x06 is panes 1 and 2.
    Block(d, "HSPI", [](DocWriter& w) {
        w.Long(1).Long(2).Word(100).Word(200);
        w.Long(2).Byte(0x01);   // locked: pane 0
        w.Long(3).Byte(0x06);   // locked scroll bars: panes 1 and 2 (a third pane)
        w.Long(1).Byte(0x01);
    });
    Block(d, "VSPI", [](DocWriter& w) { w.Long(1).Long(1).Word(50).Long(1).Byte(0x01); });
    Block(d, "PRFS", [](DocWriter& w) { w.Byte(1).Byte(0).Byte(1).Byte(0).Long(150); });
    // A zero where the next tag would stand closes the list of blocks.
    d.Long(0);
    return d.Bytes();
}

}   // namespace gridora_test
