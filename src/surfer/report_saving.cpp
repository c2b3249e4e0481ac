#include "surfer/report_saving.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "platform/core/errors.h"
#include "platform/keys.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "surfer/connection.h"

namespace orv {

namespace {

void Keys(const QString& keys) {
    SendKeys(keys, true);
}

// Sum of the report saves of every running engine, and the path of the latest.
struct SaveMark {
    int count = 0;
    std::string lastPath;
};
SaveMark CurrentSaves() {
    SaveMark m;
    for (const auto& app : engine::RunningInstances()) {
        m.count += app->ReportSaveCount();
        if (app->ReportSaveCount() > 0) m.lastPath = app->LastReportSavePath();
    }
    return m;
}

// The engine the report saving talks to: the version's running instance (the one
// attaches find), else any running one whose active document is a report.
std::shared_ptr<engine::Application> EngineForReports() {
    auto app = engine::RunningInstance(SurferIsV6() ? engine::kProgIdV6 : engine::kProgIdV8);
    auto showsReport = [](const std::shared_ptr<engine::Application>& a) {
        auto d = a ? a->ActiveDocumentOrNull() : nullptr;
        return d && d->Kind() == engine::DocKind::Report;
    };
    if (showsReport(app)) return app;
    for (const auto& a : engine::RunningInstances())
        if (showsReport(a)) return a;
    return app;
}

}  // namespace

std::string SurferReportPath(const std::string& dir, const std::string& suffix) {
    return dir + "Report" + suffix + ".txt";
}

void SaveSurferReport(const std::string& dir, const std::string& suffix) {
    const std::string path = SurferReportPath(dir, suffix);

    // 1. What the save could not put in place (a named pipe, a folder, a read-only file)
    // is refused by name before any key is sent; then a placeholder, so that the save
    // below always replaces an existing file.
    RefuseUnwritable(path, true);
    if (!IsPlainFile(path)) WriteWholeFile(path, "junk\r\n", "report file");

    // 2. The desktop's window switch; it reaches none of this program's windows.
    Keys(QStringLiteral("%{TAB}"));
    Keys(QStringLiteral("%{TAB}"));

    // 3. Activate the engine's window. Only a report is saved this way: with another
    // document in front the keys would save that document under the report's name.
    auto app = EngineForReports();
    auto active = app ? app->ActiveDocumentOrNull() : nullptr;
    if (!active || active->Kind() != engine::DocKind::Report)
        throw UserError("The grid engine shows no report to save as " + path +
                        ". Run the fit with its report shown, then try again.");
    QWidget* win = engine::InstanceWindow(app.get());
    const MainWindowLink& link = Surfer().link;
    const std::string pidText = link.surferPIDText ? link.surferPIDText() : std::string();
    const bool byPid = link.useSurferPID && link.useSurferPID() && !pidText.empty();
    if (byPid) {
        Surfer().pid = static_cast<long long>(Val(pidText));
        const long long own = QCoreApplication::applicationPid();
        if (Surfer().pid != own)
            throw UserError("\"Use Surfer PID\": process " + std::to_string(Surfer().pid) +
                            " is not this program. The grid engine runs inside this program "
                            "(process " +
                            std::to_string(own) +
                            "); clear the box or enter that number. The report was not saved "
                            "as " +
                            path + ".");
        if (win) SetPidWindow(win);
        if (!win || !AppActivateByPid(Surfer().pid))
            throw UserError("No grid engine window is open to save the report as " + path +
                            ". Run the fit with its report shown first.");
    } else if (!AppActivate(win && win->windowTitle().startsWith(QStringLiteral("Surfer - "))
                                ? win->windowTitle()
                                : QStringLiteral("Surfer - "))) {
        throw UserError("No window titled \"Surfer - \" is open to save the report as " + path +
                        ". Start the grid engine and run the fit with its report shown first.");
    }
    PauseShort();

    // 4.-5. Save as the path, confirm the replacement, close the report.
    const SaveMark before = CurrentSaves();
    Keys(QStringLiteral("%fs"));
    Keys(EscapeSendKeys(QString::fromStdString(path)));
    Keys(QStringLiteral("~"));
    PauseShort();
    Keys(QStringLiteral("y"));
    PauseShort();
    Keys(QStringLiteral("%fc"));
    PauseShort();

    const SaveMark after = CurrentSaves();
    if (after.count == before.count || after.lastPath != path)
        throw UserError("The grid engine's report was not saved as " + path +
                        ": no report window was open. Run the fit with its report shown, then "
                        "try again.");
}

}  // namespace orv
