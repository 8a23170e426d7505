// Test support shared by the SQL tests that bind parameter arrays through an
// ODBC driver: the method text that writes arrays of a given size into one
// table with one statement, reads the rows back and counts those that differ.
#pragma once

#include <string>

namespace sqltest {

// The element counts that crossed the old 16-bit counters: just past the
// signed limit, just past the unsigned one, and well beyond both.
inline constexpr int kArraySizes[] = {32768, 65536, 100000};

// Creates the table "rows" (size, n, label); run once before ArrayRoundTrip.
inline std::string ArrayTable()
{
    return "External sql execute(\"CREATE TABLE rows (size INTEGER, n INTEGER, label VARCHAR(20))\")\n"
           "External sql load row(-1)\n";
}

// Writes inSize rows (size, i, "r" + i) from three arrays bound into one
// INSERT, then reads the rows of that size back. Sets vWritten (OK after the
// insert), vCount (the rows read back), vBad (rows that differ from what was
// written) and vTotal (all the rows of the table).
inline std::string ArrayRoundTrip(int inSize)
{
    const std::string n = std::to_string(inSize);
    return "vS:=" + n +
           "\nDeclare longint array(aSize;vS)\nDeclare longint array(aN;vS)\nDeclare text array(aLabel;vS)\n"
           "For ($i;1;vS)\naSize{$i}:=vS\naN{$i}:=$i\naLabel{$i}:=\"r\"+Value to text($i)\nEnd for\n"
           "External sql execute(\"INSERT INTO rows (size, n, label) VALUES (:aSize, :aN, :aLabel)\")\n"
           "vWritten:=OK\n"
           "External sql cancel load\n"
           "Declare longint array(bN;0)\nDeclare text array(bLabel;0)\n"
           "External sql execute(\"SELECT n, label FROM rows WHERE size = :vS ORDER BY n\";bN;bLabel)\n"
           "External sql load row(-1)\n"
           "vCount:=Array length(bN)\nvBad:=0\n"
           "For ($i;1;vCount)\n"
           "If (bN{$i}#$i)\nvBad:=vBad+1\nElse\nIf (bLabel{$i}#(\"r\"+Value to text($i)))\nvBad:=vBad+1\nEnd if\n"
           "End if\nEnd for\n"
           "External sql execute(\"SELECT COUNT(*) FROM rows\";vTotal)\n"
           "External sql load row(-1)\n";
}

}   // namespace sqltest
