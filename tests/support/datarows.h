#pragma once
// The records of a data file as the engine reads them (a line whose fields are all
// numbers, each record with its own number of fields), for checking what a step wrote.
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/datafile.h"
#include "engine/grid/fileio.h"

namespace orv::test {

inline std::vector<std::vector<double>> DataRows(const std::string& path) {
    std::vector<std::vector<double>> rows;
    std::vector<double> fields;
    engine::ForEachLineOfFile(path, "data file", [&](std::string_view line) {
        if (engine::ParseDataLine(line, fields)) rows.push_back(fields);
    });
    return rows;
}

}  // namespace orv::test
