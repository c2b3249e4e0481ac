#include "engine/data/datafile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "engine/grid/fileio.h"
#include "engine/grid/grid.h"
#include "shared/numberline.h"
#include "shared/parallel.h"

namespace orv::engine {

bool ParseDataLine(std::string_view line, std::vector<double>& out) {
    return ParseNumberLine(line, out, EmptyFields::Refuse);
}

std::vector<std::array<double, 3>> ReadXYZColumns(const std::string& path, int xCol, int yCol,
                                                  int zCol, Progress* progress) {
    if (xCol < 0 || yCol < 0 || zCol < 0)
        throw EngineError(FileMessage("data file", path, "column numbers must not be negative"));
    const int need = std::max(xCol, std::max(yCol, zCol)) + 1;
    std::vector<std::array<double, 3>> out;
    bool anyNumbers = false;
    std::error_code ec;
    auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    if (ec) size = 0;
    if (progress) progress->Step(0, size);

    // The record of one line, when it has the columns; whether the line held numbers.
    auto takeLine = [&](std::string_view line, std::vector<double>& fields,
                        std::vector<std::array<double, 3>>& to) {
        if (!ParseDataLine(line, fields)) return false;
        if (static_cast<int>(fields.size()) >= need)
            to.push_back({fields[static_cast<std::size_t>(xCol)],
                          fields[static_cast<std::size_t>(yCol)],
                          fields[static_cast<std::size_t>(zCol)]});
        return true;
    };

    // The lines are gathered in batches of a few megabytes and each batch is parsed in
    // slices on all threads: parsing the numbers costs far more than finding the lines.
    // Each slice's points are appended in slice order, so the order is the file's. A file
    // under one batch is read line by line on the calling thread, into room sized to it:
    // starting threads and taking a batch's room would cost more than its whole read.
    constexpr std::size_t kBatchBytes = std::size_t{4} << 20;
    if (!ec && static_cast<std::uint64_t>(size) < kBatchBytes) {
        // A record takes at least six bytes ("1 2 3" and its end); most take far more.
        out.reserve(static_cast<std::size_t>(size) / 24 + 1);
        std::vector<double> fields;
        ForEachLineOfFile(path, "data file", [&](std::string_view line) {
            anyNumbers = takeLine(line, fields, out) || anyNumbers;
        });
    } else {
        constexpr std::size_t kSlices = 64;
        std::string text;
        std::vector<std::size_t> ends;  // end of each line in `text`
        text.reserve(kBatchBytes + 4096);
        std::vector<std::vector<std::array<double, 3>>> parts(kSlices);
        std::vector<char> sliceNumbers(kSlices);
        std::int64_t done = 0;  // bytes, counting one end-of-line byte a line
        auto parseBatch = [&] {
            const std::size_t lines = ends.size();
            parallel_for(kSlices, [&](std::size_t s) {
                std::vector<double> fields;
                auto& part = parts[s];
                part.clear();
                bool numbers = false;
                const std::size_t l0 = lines * s / kSlices, l1 = lines * (s + 1) / kSlices;
                for (std::size_t l = l0; l < l1; ++l) {
                    const std::size_t b = l == 0 ? 0 : ends[l - 1];
                    numbers = takeLine(std::string_view(text).substr(b, ends[l] - b), fields, part) ||
                              numbers;
                }
                sliceNumbers[s] = numbers;
            });
            std::size_t got = 0;
            for (std::size_t s = 0; s < kSlices; ++s) {
                got += parts[s].size();
                anyNumbers = anyNumbers || sliceNumbers[s];
            }
            // Room for the whole file at the first batch's density of points, so that the
            // points are not moved again and again as they grow.
            if (out.empty() && size > 0 && done > 0) {
                const double whole = static_cast<double>(got) * static_cast<double>(size) /
                                     static_cast<double>(done);
                out.reserve(static_cast<std::size_t>(whole * 1.01) + 1024);
            }
            for (const auto& part : parts)
                out.insert(out.end(), part.begin(), part.end());
            text.clear();
            ends.clear();
            if (progress) progress->Step(std::min(done, size), size);
        };
        ForEachLineOfFile(path, "data file", [&](std::string_view line) {
            text.append(line);
            ends.push_back(text.size());
            done += static_cast<std::int64_t>(line.size()) + 1;
            if (text.size() >= kBatchBytes) parseBatch();
        });
        parseBatch();
    }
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
