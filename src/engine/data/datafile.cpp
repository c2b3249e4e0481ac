#include "engine/data/datafile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "engine/grid/fileio.h"
#include "engine/grid/grid.h"
#include "shared/numberline.h"

namespace orv::engine {

bool ParseDataLine(std::string_view line, std::vector<double>& out) {
    return ParseNumberLine(line, out, EmptyFields::Refuse);
}

DataTable ReadDataFile(const std::string& path) {
    DataTable t;
    std::vector<double> fields;
    ForEachLineOfFile(path, "data file", [&](std::string_view line) {
        if (ParseDataLine(line, fields)) t.rows.push_back(fields);
    });
    return t;
}

std::vector<std::array<double, 3>> ReadXYZColumns(const std::string& path, int xCol, int yCol,
                                                  int zCol, Progress* progress) {
    if (xCol < 0 || yCol < 0 || zCol < 0)
        throw EngineError(FileMessage("data file", path, "column numbers must not be negative"));
    int need = std::max(xCol, std::max(yCol, zCol)) + 1;
    std::vector<std::array<double, 3>> out;
    std::vector<double> fields;
    bool anyNumbers = false;
    // Bytes done counts each line with one end-of-line byte: near enough for a bar.
    std::int64_t size = 0, done = 0, lines = 0;
    if (progress) {
        std::error_code ec;
        size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
        if (ec) size = 0;
        progress->Step(0, size);
    }
    ForEachLineOfFile(path, "data file", [&](std::string_view line) {
        if (progress) {
            done += static_cast<std::int64_t>(line.size()) + 1;
            if (++lines % 16384 == 0) progress->Step(std::min(done, size), size);
        }
        if (!ParseDataLine(line, fields)) return;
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
    if (progress) progress->Step(size, size);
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
