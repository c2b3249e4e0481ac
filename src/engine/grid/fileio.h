#pragma once
// File reading for the engine's parsers.
#include <string>

#include "engine/grid/grid.h"
#include "shared/linereader.h"

namespace orv::engine {

// The bytes of a file. Throws EngineError "Cannot read the <kind> "<path>"" with the
// reason when it is not a regular file (a folder, a device) or cannot be opened or read.
std::string ReadFileBytes(const std::string& path, const std::string& kind);

// Calls fn(line) for each line of a text file, read by the shared line reader (every
// line end, regular files only, bounded lines); its refusals become EngineErrors that
// name the file.
template <class Fn>
void ForEachLineOfFile(const std::string& path, const std::string& kind, Fn&& fn) {
    try {
        ForEachFileLine(path, kind, fn);
    } catch (const TextFileError& e) {
        throw EngineError(e.what());
    }
}

// "<Kind> "<path>": <what>", the form every engine file error takes.
std::string FileMessage(const std::string& kind, const std::string& path, const std::string& what);

}  // namespace orv::engine
