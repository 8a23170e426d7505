// The record-style XML file the XML benchmarks read: 100,000 records of
// attributes and four child elements (about 13 MB), written once per run
// into the temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace bench_xml {

constexpr int kRecords = 100000;

inline const std::string& RecordFile()
{
    static const std::string sPath = [] {
        std::string path = (std::filesystem::temp_directory_path() / "bench_xml_records.xml").string();
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Records>\n";
        for (int i = 0; i < kRecords; ++i)
            out << "<Record id=\"r" << i << "\" kind=\"" << (i % 7) << "\"><Name>Name number " << i
                << "</Name><City>Some city</City><Amount>" << (i * 3.25) << "</Amount><Note>a note</Note></Record>\n";
        out << "</Records>\n";
        return path;
    }();
    return sPath;
}

}   // namespace bench_xml
