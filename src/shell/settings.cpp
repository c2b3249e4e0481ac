#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <fstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "surfer/connection.h"

namespace orv {
namespace {

// A folder name or a version keyword; far longer is not a settings file.
constexpr std::size_t kMaxSettingsLine = 65536;

constexpr const char* kSettingsName = "Orvel.ini";

std::filesystem::path& TestPath() {
    // An empty path means no test override; SetSettingsPathForTests fills it.
    static std::filesystem::path p;
    return p;
}

std::filesystem::path& TestProgramFolder() {
    static std::filesystem::path p;
    return p;
}

std::filesystem::path LocalPath(const QString& q) {
    return std::filesystem::path(q.toStdString());
}

// The test's file for `name`: the settings file itself, or one beside it.
std::filesystem::path TestFile(const std::string& name) {
    // Example: with a test path of "/t/s.ini", the settings name maps to "/t/s.ini" itself and
    // "other.ini" maps to "/t/other.ini".
    return name == kSettingsName ? TestPath() : TestPath().parent_path() / name;
}

std::filesystem::path ConfigFile(const std::string& name) {
    return LocalPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)) / name;
}

std::filesystem::path ProgramFile(const std::string& name) {
    const std::filesystem::path dir = TestProgramFolder().empty()
                                          ? LocalPath(QCoreApplication::applicationDirPath())
                                          : TestProgramFolder();
    return dir / name;
}

}  // namespace

// Checks, in order: the test override, an existing configuration file, an existing file beside the
// program, and finally the configuration path even though it is missing. An error from exists
// counts as not found.
std::filesystem::path SettingsFilePath(const std::string& name) {
    if (!TestPath().empty()) return TestFile(name);
    const std::filesystem::path config = ConfigFile(name);
    std::error_code ec;
    if (std::filesystem::exists(config, ec)) return config;
    const std::filesystem::path beside = ProgramFile(name);
    if (std::filesystem::exists(beside, ec)) return beside;
    return config;
}

std::filesystem::path SettingsPath() {
    return SettingsFilePath(kSettingsName);
}

// Writes never go to the program folder. A file found beside the program is read until one is
// written to the configuration folder, which then wins the lookup.
std::filesystem::path SettingsWritePath(const std::string& name) {
    if (!TestPath().empty()) return TestFile(name);
    return ConfigFile(name);
}

void SetSettingsPathForTests(const std::filesystem::path& path) {
    TestPath() = path;
}

void SetProgramFolderForTests(const std::filesystem::path& folder) {
    TestProgramFolder() = folder;
}

SettingsLines ReadSettingsLines() {
    SettingsLines out;
    const std::filesystem::path path = SettingsPath();
    std::error_code ec;
    // With no file, both lines are left empty.
    if (!std::filesystem::exists(path, ec)) return out;  // first start: no settings yet
    // Anything else in its place (a folder, a device) is refused naming the file.
    LineReader in(path.string(), "settings file", kMaxSettingsLine);
    std::string_view line;
    // Only the first two lines are read; a one-line file leaves line2 empty.
    if (in.Next(line)) out.line1 = std::string(line);
    if (in.Next(line)) out.line2 = std::string(line);
    return out;
}

void WriteSettingsLines(const std::string& line1, const std::optional<std::string>& line2) {
    const std::filesystem::path target = SettingsWritePath();
    const std::string path = target.string();
    try {
        // The configuration folder does not exist before the first setting is saved.
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        // The settings file is replaced only by Commit, after the temporary file has been fully
        // written and closed.
        AtomicFile file(path);
        {
            std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
            // Each line ends in CRLF.
            out << line1 << "\r\n";
            if (line2) out << *line2 << "\r\n";
            out.close();
            // The check comes after close(), so errors that appear while flushing are caught too.
            if (!out) throw std::runtime_error("write failed");
        }
        file.Commit();
    } catch (const std::exception&) {
        // Every failure, including creating the folder, becomes this single message naming the
        // path.
        throw UserError("The settings file " + path +
                        " could not be written. Check that its folder can be written to.");
    }
}

// A process-wide string, empty until the settings dialog or SaveSurferVersion assigns it.
std::string& DefaultDir() {
    static std::string d;
    return d;
}

std::string HomeFolder() {
    return QDir::toNativeSeparators(QDir::homePath()).toStdString();
}

std::string ReadDefaultDir() {
    const SettingsLines s = ReadSettingsLines();
    // A missing file or an empty file gives the home folder; an empty first line is returned as it
    // is.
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
