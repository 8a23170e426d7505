// The record-style XML file the XML benchmarks read: 100,000 records of
// attributes and four child elements (about 13 MB), written once per run
// into the temporary folder. With OVAK_BENCH_QUICK set there are 10,000
// records, small enough to count instructions under callgrind.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchTiming.h"

namespace bench_xml {

inline int Records() { return benchtiming::Quick() ? 10000 : 100000; }

// Each record gives 15 reading events: its start, four elements of a text
// each (start, text, end), its end and the line break after it.
constexpr int kEventsPerRecord = 15;

inline const std::string& RecordFile()
{
    static const std::string sPath = [] {
        std::string path =
            (std::filesystem::temp_directory_path() / ("bench_xml_records_" + std::to_string(Records()) + ".xml"))
                .string();
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Records>\n";
        for (int i = 0; i < Records(); ++i)
            out << "<Record id=\"r" << i << "\" kind=\"" << (i % 7) << "\"><Name>Name number " << i
                << "</Name><City>Some city</City><Amount>" << (i * 3.25) << "</Amount><Note>a note</Note></Record>\n";
        out << "</Records>\n";
        return path;
    }();
    return sPath;
}

}   // namespace bench_xml
