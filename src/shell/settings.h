#pragma once
// The settings file "Orvel.ini": line 1 the default data directory, line 2 the engine
// version keyword ("SurferV6" or "SurferV8"). Lines end with CR LF. Line 1 is kept byte
// for byte whenever the file is rewritten.
//
// It lives in the user's configuration folder (QStandardPaths' AppConfigLocation, on
// Linux ~/.config/<program>), so that an installed program can write it and each user
// keeps their own. A file beside the program is still read while the configuration
// folder has none (a copy carried over from an older installation); the first change
// of a setting then writes the configuration folder's file.
//
// A missing or short file is no error: the default directory is then the user's home
// folder and the version stays as the main window was made ("Surfer8"); the file is
// written as soon as a setting is changed.
#include <filesystem>
#include <optional>
#include <string>

namespace orv {

// The settings file read now: the configuration folder's, else the one beside the
// program when there is one, else (none yet) the configuration folder's.
std::filesystem::path SettingsPath();
// The same rule for another settings file of the program ("OrvelMultiTooth.ini").
std::filesystem::path SettingsFilePath(const std::string& name);
// Where a changed settings file is written: always the configuration folder.
std::filesystem::path SettingsWritePath(const std::string& name = "Orvel.ini");

// Tests point the settings file at a temporary file (the program's other settings files
// beside it); an empty path restores the usual places.
void SetSettingsPathForTests(const std::filesystem::path& path);
// Tests stand a temporary folder in for the program's own folder; empty restores it.
void SetProgramFolderForTests(const std::filesystem::path& folder);

// The two lines as they stand in the file; a line the file does not have is empty, and
// so are both when there is no file yet. A settings file that cannot be read as one (a
// folder or a device in its place, an overlong line) throws UserError naming it.
struct SettingsLines {
    std::optional<std::string> line1;  // bytes of line 1 without its line end
    std::optional<std::string> line2;
};
SettingsLines ReadSettingsLines();

// Rewrites the file with `line1` and, when given, `line2`, each ended by CR LF. The
// file is replaced only once it is completely written. Throws UserError naming the file
// when it cannot be written.
void WriteSettingsLines(const std::string& line1, const std::optional<std::string>& line2);

// The default data directory as last read (start-up, the default-directory dialog, or
// saving the version).
std::string& DefaultDir();

// Line 1 of the settings file, read afresh; the user's home folder when the file is
// missing or empty.
std::string ReadDefaultDir();

// The folder used when the settings file gives none.
std::string HomeFolder();

// Rewrites the settings file with its line 1 as it stands and the current version
// keyword as line 2.
void SaveSurferVersion();

}  // namespace orv
