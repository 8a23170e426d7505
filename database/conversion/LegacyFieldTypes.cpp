// The legacy field type table.
#include "database/conversion/LegacyFieldTypes.h"

#include "platform/engine/DB8ZTypes.h"

using namespace ovak;

// Maps a one-byte legacy type code to a DB8Z field type through a single switch and keeps no
// state. Several codes can share one result: 0 and 2 both return DB8Z_String. No value reports a
// failure, so an unlisted code such as 200 returns DB8Z_Long.
int16_t LegacyType_DB8Z_TypeLookup(uint8_t inKind)
{
    switch (inKind) {
        case 0:
        case 2:
            return DB8Z_String;
        case 1:
            return DB8Z_Real;
        case 3:
        case 10:   // the legacy code of pictures, as settings documents name them
            return DB8Z_Image;
        case 4:
            return DB8Z_Time;
        case 6:
            return DB8Z_Bool;
        case 7:
            return DB8Z_SubTable;
        case 8:
            return DB8Z_Word;
        case 11:
            return DB8Z_Duration;
        case 25:
            return DB8Z_Long8;
        case 30:
            return DB8Z_Blob;
        case 33:
            return DB8Z_Text;
        case 35:
            return DB8Z_Float;
        case 38:
            return DB8Z_Object;
        default:
            return DB8Z_Long;
    }
}
