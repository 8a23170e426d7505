#!/usr/bin/env python3
"""A reader of chunk files, written apart from the C++ reader to check it.

A chunk is a four-character ID, a signed 32-bit size and that many data
bytes, padded with one zero byte to an even length. FORM, LIST, CAT and PROP
are groups: a four-character subtype, then nested chunks. The byte order of
the file is taken from its first ID ("FORM" big-endian, "MROF" little).

  iff.py dump FILE      prints the byte order, then one line per chunk:
                        depth-indented ID and size, the subtype of a group,
                        the data of another chunk in hex
Exit status 0, or 1 with a line on standard error for a damaged file.
"""
import struct
import sys

GROUPS = {b"FORM", b"LIST", b"CAT ", b"PROP"}
TOP = {b"FORM", b"LIST", b"CAT "}


class Damaged(Exception):
    pass


def chunk_id(raw, order):
    # IDs are 32-bit values whose first character is the most significant
    # byte: a little-endian file holds their letters reversed.
    return raw if order == ">" else raw[::-1]


def read_chunks(data, start, end, order, parent, depth, out):
    pos = start
    props_allowed = parent == b"LIST"
    while pos < end:
        if end - pos < 8:
            raise Damaged("header cut short at %d" % pos)
        cid = chunk_id(data[pos:pos + 4], order)
        if struct.unpack(">i", cid)[0] <= 0:
            raise Damaged("ID %r at %d is not positive" % (cid, pos))
        (size,) = struct.unpack(order + "i", data[pos + 4:pos + 8])
        pos += 8
        if size < 0 or size > end - pos:
            raise Damaged("size %d of %r runs past its group at %d" % (size, cid, pos - 8))
        if cid == b"PROP" and not props_allowed:
            raise Damaged("PROP where none is allowed at %d" % (pos - 8))
        if parent in (b"LIST", b"CAT ") and cid not in GROUPS:
            raise Damaged("plain chunk %r inside a %r" % (cid, parent))
        if cid != b"PROP":
            props_allowed = False
        indent = "  " * depth
        if cid in GROUPS:
            if size < 4:
                raise Damaged("group %r without subtype" % cid)
            subtype = chunk_id(data[pos:pos + 4], order)
            out.append("%s%s %d %s" % (indent, cid.decode("latin-1"), size, subtype.decode("latin-1")))
            group_end = pos + size
            if group_end % 2:
                raise Damaged("group %r ends at the odd position %d" % (cid, group_end))
            read_chunks(data, pos + 4, group_end, order, cid, depth + 1, out)
        else:
            out.append("%s%s %d %s" % (indent, cid.decode("latin-1"), size, data[pos:pos + size].hex()))
        pos += size
        if size % 2:
            if pos >= end:
                raise Damaged("pad byte missing after %r" % cid)
            if data[pos] != 0:
                raise Damaged("pad byte %d after %r is not zero" % (data[pos], cid))
            pos += 1


def dump(data):
    if len(data) < 8:
        raise Damaged("fewer than 8 bytes")
    head = data[:4]
    if head in TOP:
        order = ">"
    elif head[::-1] in TOP:
        order = "<"
    else:
        raise Damaged("first ID %r is not a group" % head)
    out = ["big" if order == ">" else "little"]
    (size,) = struct.unpack(order + "i", data[4:8])
    if size < 0 or 8 + size > len(data):
        raise Damaged("size of the top group runs past the file")
    # What follows the top group is not part of the document.
    read_chunks(data, 0, min(len(data), 8 + size + size % 2), order, None, 0, out)
    return out


def main(argv):
    if len(argv) != 3 or argv[1] != "dump":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    try:
        lines = dump(data)
    except Damaged as e:
        sys.stderr.write("damaged: %s\n" % e)
        return 1
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
