#pragma once
// Whole-file reading for the engine's parsers.
#include <string>

namespace orv::engine {

// The bytes of a file. Throws EngineError "Cannot read <kind> "<path>"" with the reason
// when it cannot be opened or read (a folder, a missing file, no permission).
std::string ReadFileBytes(const std::string& path, const std::string& kind);

// The same for text files: a leading UTF-8 byte-order mark is dropped, so that the first
// line of a file saved by an editor that adds one reads like the others.
std::string ReadTextFile(const std::string& path, const std::string& kind);

// "<Kind> "<path>": <what>", the form every engine file error takes.
std::string FileMessage(const std::string& kind, const std::string& path, const std::string& what);

}  // namespace orv::engine
