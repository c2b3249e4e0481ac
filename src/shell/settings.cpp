#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "surfer/connection.h"

namespace orv {
namespace {

std::filesystem::path& TestPath() {
    static std::filesystem::path p;
    return p;
}

// Splits off one line at CR LF, CR or LF, as a line-by-line reader does.
std::optional<std::string> TakeLine(const std::string& bytes, size_t& pos) {
    if (pos >= bytes.size()) return std::nullopt;
    const size_t end = bytes.find_first_of("\r\n", pos);
    std::string line = bytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (end == std::string::npos) {
        pos = bytes.size();
    } else {
        pos = end + 1;
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return line;
}

}  // namespace

std::filesystem::path SettingsPath() {
    if (!TestPath().empty()) return TestPath();
    const QString dir = QCoreApplication::applicationDirPath();
    return std::filesystem::path(dir.toStdString()) / "Orvel.ini";
}

void SetSettingsPathForTests(const std::filesystem::path& path) {
    TestPath() = path;
}

SettingsLines ReadSettingsLines() {
    SettingsLines out;
    std::ifstream in(SettingsPath(), std::ios::binary);
    if (!in) return out;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    out.line1 = TakeLine(bytes, pos);
    out.line2 = TakeLine(bytes, pos);
    return out;
}

void WriteSettingsLines(const std::string& line1, const std::optional<std::string>& line2) {
    const std::string path = SettingsPath().string();
    try {
        AtomicFile file(path);
        {
            std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
            out << line1 << "\r\n";
            if (line2) out << *line2 << "\r\n";
            out.close();
            if (!out) throw std::runtime_error("write failed");
        }
        file.Commit();
    } catch (const std::exception&) {
        throw UserError("The settings file " + path +
                        " could not be written. Check that the program's folder is writable.");
    }
}

std::string& DefaultDir() {
    static std::string d;
    return d;
}

std::string HomeFolder() {
    return QDir::toNativeSeparators(QDir::homePath()).toStdString();
}

std::string ReadDefaultDir() {
    const SettingsLines s = ReadSettingsLines();
    if (!s.line1) return HomeFolder();
    return *s.line1;
}

void SaveSurferVersion() {
    const SettingsLines s = ReadSettingsLines();
    if (s.line1) DefaultDir() = *s.line1;
    std::optional<std::string> line2;
    if (SurferVersion() == "SurferV6" || SurferVersion() == "SurferV8") line2 = SurferVersion();
    WriteSettingsLines(DefaultDir(), line2);
}

}  // namespace orv
