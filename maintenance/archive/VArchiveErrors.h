// Error numbers of the backup archive and its stream filters (toolbox
// component): what the archive reader and writer answer besides the
// stream and file errors they pass on.
#pragma once

#include "platform/core/VTypes.h"

namespace ovak {

// No relative path for an added file (empty relative folder, or outside it).
constexpr VError VE_ARCHIVE_NO_RELATIVE_PATH = MakeError(kCOMPONENT_TOOLBOX, 3);
// No stream below a filter, no segment file open, or no source folder.
constexpr VError VE_ARCHIVE_NO_STREAM = MakeError(kCOMPONENT_TOOLBOX, 201);
// A segment file is already open.
constexpr VError VE_ARCHIVE_ALREADY_OPEN = MakeError(kCOMPONENT_TOOLBOX, 202);
// Not open for reading; not open for writing.
constexpr VError VE_ARCHIVE_NOT_READING = MakeError(kCOMPONENT_TOOLBOX, 203);
constexpr VError VE_ARCHIVE_NOT_WRITING = MakeError(kCOMPONENT_TOOLBOX, 204);
// An added folder does not exist.
constexpr VError VE_ARCHIVE_FOLDER_MISSING = MakeError(kCOMPONENT_TOOLBOX, 205);
// Stopped through the progress callback.
constexpr VError VE_ARCHIVE_CANCELLED = MakeError(kCOMPONENT_TOOLBOX, 206);
// The bytes are not an archive of this format where they must be: a tag,
// a method, a checksum or a length that does not fit, a size out of bounds.
constexpr VError VE_ARCHIVE_FORMAT = MakeError(kCOMPONENT_TOOLBOX, 207);
// The size of a segment stream cannot be set.
constexpr VError VE_ARCHIVE_CANNOT_SET_SIZE = MakeError(kCOMPONENT_TOOLBOX, 214);
// The catalogue holds no bytes to extract.
constexpr VError VE_ARCHIVE_EMPTY = MakeError(kCOMPONENT_TOOLBOX, 215);
// An added file does not exist.
constexpr VError VE_ARCHIVE_FILE_MISSING = MakeError(kCOMPONENT_TOOLBOX, 600);

// Tags: the four characters read as a big-endian number.
constexpr uint32_t ArchiveTag(const char (&inText)[5])
{
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}

}   // namespace ovak
