#include "engine/data/datafile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/grid/fileio.h"
#include "engine/grid/grid.h"

namespace orv::engine {

namespace {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

bool ParseNumberLine(std::string_view line, std::vector<double>& out) {
    out.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && IsSpace(*p))
        ++p;
    if (p == end) return false;
    bool needField = true;  // a comma was seen (or start of line) and no field since
    while (p < end) {
        if (*p == ',') {
            if (needField) return false;  // empty field
            needField = true;
            ++p;
            while (p < end && IsSpace(*p))
                ++p;
            continue;
        }
        const char* s = p;
        while (p < end && *p != ',' && !IsSpace(*p))
            ++p;
        double v;
        if (!ParseNumberField(s, p, v)) return false;
        out.push_back(v);
        needField = false;
        while (p < end && IsSpace(*p))
            ++p;
    }
    // A trailing comma (write lists that end with a separator) is allowed.
    return !out.empty();
}

DataTable ReadDataFile(const std::string& path) {
    std::string text = ReadTextFile(path, "data file");
    DataTable t;
    std::vector<double> fields;
    ForEachLine(text, [&](std::string_view line) {
        if (ParseNumberLine(line, fields)) t.rows.push_back(fields);
    });
    return t;
}

std::vector<std::array<double, 3>> ReadXYZColumns(const std::string& path, int xCol, int yCol,
                                                  int zCol) {
    if (xCol < 0 || yCol < 0 || zCol < 0)
        throw EngineError(FileMessage("data file", path, "column numbers must not be negative"));
    std::string text = ReadTextFile(path, "data file");
    int need = std::max(xCol, std::max(yCol, zCol)) + 1;
    std::vector<std::array<double, 3>> out;
    std::vector<double> fields;
    bool anyNumbers = false;
    ForEachLine(text, [&](std::string_view line) {
        if (!ParseNumberLine(line, fields)) return;
        anyNumbers = true;
        if (static_cast<int>(fields.size()) < need) return;
        out.push_back({fields[xCol], fields[yCol], fields[zCol]});
    });
    if (out.empty()) {
        if (!anyNumbers) throw EngineError(FileMessage("data file", path, "holds no numbers"));
        throw EngineError(
            FileMessage("data file", path,
                        "no line holds " + std::to_string(need) + " numbers (x, y and z columns " +
                            std::to_string(xCol + 1) + ", " + std::to_string(yCol + 1) + ", " +
                            std::to_string(zCol + 1) + ")"));
    }
    return out;
}

void AppendRoundTrip(std::string& out, double v) {
    if (v == 0) {
        out += '0';  // no "-0"
        return;
    }
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::string FormatRoundTrip(double v) {
    std::string s;
    AppendRoundTrip(s, v);
    return s;
}

}  // namespace orv::engine
