/*
 * Builds the About window: a title, the version, the source revision, the executable's creation
 * time and a description, stacked and centred above an OK button that closes the window.
 */
#include "shell/frmAbout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/version.h"
#include "shell/controls.h"

namespace orv {

QString RevisionLine() {
    const std::string revision = SourceRevision();
    // An empty revision gives the "not recorded" line in place of a blank value.
    return revision.empty() ? QString("Revision: not recorded (built from a source without git)")
                            : "Revision: " + QString::fromStdString(revision);
}

QString CreatedLine() {
    // The time is the executable file's last-modified time, shown in the system locale with a
    // short date and a long time.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QDateTime t = exe.lastModified();
    const QLocale loc = QLocale::system();
    return "Created: " + loc.toString(t.date(), QLocale::ShortFormat) + " " +
           loc.toString(t.time(), QLocale::LongFormat);
}

frmAbout::frmAbout(QWidget* parent) : QWidget(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About");

    lblTitle = MakeLabel(this, "lblTitle", "The Orvelin");
    QFont f = lblTitle->font();
    f.setPointSizeF(13.5);
    lblTitle->setFont(f);
    QPalette p = lblTitle->palette();
    // The title takes the window's active highlight colour.
    p.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::Highlight));
    lblTitle->setPalette(p);
    lblVersion =
        MakeLabel(this, "lblVersion", "Version " + QString::fromStdString(ReleaseVersion()));
    lblRevision = MakeLabel(this, "lblRevision", RevisionLine());
    // The revision can be selected with the mouse, so it can be copied.
    lblRevision->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCreated = MakeLabel(this, "lblCreated", CreatedLine());
    lblDescription =
        MakeLabel(this, "lblDescription",
                  "A program for measuring the three-dimensional surface data of teeth, working "
                  "within the mapping program Surfer.");
    lblDescription->setWordWrap(true);
    Command1 = MakeButton(this, "Command1", "OK");

    auto* v = new QVBoxLayout(this);
    for (QLabel* l : {lblTitle, lblVersion, lblRevision, lblCreated, lblDescription}) {
        l->setAlignment(Qt::AlignHCenter);
        v->addWidget(l);
    }
    v->addWidget(Command1, 0, Qt::AlignHCenter);
    // The minimum width keeps the wrapped description from narrowing to a tall column.
    setMinimumWidth(320);

    // OK runs Command1_Click, which closes the window through UnloadThisWindow.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmAbout::Command1_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
