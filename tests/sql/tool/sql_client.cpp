// A client of the SQL service in a process of its own, driven by the tests:
//   ovak_sql_client <host> <port> <ssl 0|1> <user> <password> <statement> [parameter...]
// A parameter is "i:42" (longint), "r:1.5" (real), "s:text", or an array
// "ai:1,2,3" / "as:a,b,c". Prints "COLS" and the column names, one "ROW"
// line per row (values tab-separated, "<null>" for SQL NULL), then
// "AFFECTED n"; on failure "ERR <component> <number> <text>" and exit 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/VValues.h"
#include "sql/remote/detail/SQL8ZConnector.h"

using namespace ovak;

namespace {

int Fail(VError inCode, const std::string& inText)
{
    const uint32_t sig = uint32_t(inCode >> 32);
    std::printf("ERR %c%c%c%c %u %s\n", char(sig >> 24), char(sig >> 16), char(sig >> 8), char(sig),
                unsigned(uint32_t(inCode)), inText.c_str());
    return 1;
}

std::vector<std::string> Split(const std::string& inText)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = inText.find(',', start);
        parts.push_back(inText.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

std::unique_ptr<VValueSingle> Make(char inKind, const std::string& inText)
{
    if (inKind == 'i')
        return std::make_unique<VLong>(int32_t(std::atol(inText.c_str())));
    if (inKind == 'r')
        return std::make_unique<VReal>(std::atof(inText.c_str()));
    return std::make_unique<VString>(inText.c_str());
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: ovak_sql_client host port ssl user password statement [parameter...]\n");
        return 2;
    }
    // The tests' servers decide what they take: this client sends its
    // login over plain TCP too when told to.
    sqlremote::SetRequireTLSForLogin(false);
    SQL8ZConnector::Options o;
    o.fHost = VString(argv[1]);
    o.fPort = std::atoi(argv[2]);
    o.fSSL = std::string(argv[3]) == "1";
    o.fUser = VString(argv[4]);
    o.fPassword = VString(argv[5]);
    o.fTimeOutMs = 60000;
    std::vector<sqlremote::Parameter> parameters;
    for (int i = 7; i < argc; ++i) {
        const std::string p = argv[i];
        sqlremote::Parameter parameter;
        if (p.size() >= 3 && p[0] == 'a') {
            const auto items = Split(p.substr(3));
            const uint8_t kind = p[1] == 'i' ? VK_LONG : p[1] == 'r' ? VK_REAL : VK_STRING;
            if (sqlremote::CreateVArray(kind, int32_t(items.size()), parameter) != VE_OK)
                return 2;
            for (size_t k = 0; k < items.size(); ++k)
                parameter.fElements[k] = Make(p[1], items[k]);
        } else if (p.size() >= 2) {
            parameter.fValue = Make(p[0], p.substr(2));
        }
        parameters.push_back(std::move(parameter));
    }
    VError err = VE_OK;
    VRefPtr<CSQL8ZConnection> c(SQL8ZConnector::Connect(o, err), false);
    if (!c)
        return Fail(err, "connect");
    std::unique_ptr<VSQL8ZResultSet> result;
    VString text;
    if ((err = c->Execute(VString(argv[6]), parameters, result, text)) != VE_OK)
        return Fail(err, text.ToStdString());
    std::string line = "COLS";
    for (int32_t col = 0; col < result->GetColumnCount(); ++col)
        line += "\t" + result->GetColumnName(col).ToStdString();
    std::printf("%s\n", line.c_str());
    for (int32_t r = 0; r < result->GetRowCount(); ++r) {
        line = "ROW";
        for (int32_t col = 0; col < result->GetColumnCount(); ++col) {
            const VValueSingle* v = result->GetValue(r, col);
            VString s;
            if (v != nullptr)
                v->GetString(s);
            line += "\t" + (v != nullptr ? s.ToStdString() : std::string("<null>"));
        }
        std::printf("%s\n", line.c_str());
    }
    std::printf("AFFECTED %d\n", result->GetAffectedRowCount());
    c->Close();
    return 0;
}
