#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <fstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "surfer/connection.h"

namespace orv {
namespace {

// A folder name or a version keyword; far longer is not a settings file.
constexpr std::size_t kMaxSettingsLine = 65536;

std::filesystem::path& TestPath() {
    static std::filesystem::path p;
    return p;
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
    const std::filesystem::path path = SettingsPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return out;  // first start: no settings yet
    // Anything else in its place (a folder, a device) is refused naming the file.
    LineReader in(path.string(), "settings file", kMaxSettingsLine);
    std::string_view line;
    if (in.Next(line)) out.line1 = std::string(line);
    if (in.Next(line)) out.line2 = std::string(line);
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
    if (Surfer().version == "SurferV6" || Surfer().version == "SurferV8") line2 = Surfer().version;
    WriteSettingsLines(DefaultDir(), line2);
}

}  // namespace orv
