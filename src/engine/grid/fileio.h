#pragma once
// Whole-file reading for the engine's parsers, and the line and number scanning they
// share.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace orv::engine {

// The bytes of a file. Throws EngineError "Cannot read <kind> "<path>"" with the reason
// when it cannot be opened or read (a folder, a missing file, no permission).
std::string ReadFileBytes(const std::string& path, const std::string& kind);

// The same for text files: a leading UTF-8 byte-order mark is dropped, so that the first
// line of a file saved by an editor that adds one reads like the others.
std::string ReadTextFile(const std::string& path, const std::string& kind);

// Calls fn(line) for each line of `text`, without its end (LF, CR LF or a lone CR). A
// last line without an end counts; an empty text has no lines.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        fn(std::string_view(p, static_cast<std::size_t>(q - p)));
        if (q < end && *q == '\r') ++q;
        if (q < end && *q == '\n') ++q;
        p = q;
    }
}

// One field [b, e) as a finite number: an optional "+" or "-", then what strtod takes
// (".5", "1.5E-07"). The whole field must be used.
inline bool ParseNumberField(const char* b, const char* e, double& v) {
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// "<Kind> "<path>": <what>", the form every engine file error takes.
std::string FileMessage(const std::string& kind, const std::string& path, const std::string& what);

}  // namespace orv::engine
