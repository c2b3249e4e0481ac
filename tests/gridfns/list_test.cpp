// The grid functions window's file list: adding, refusing, clearing, and the batch
// skeleton's own ends.
#include <QCheckBox>
#include <QLabel>

#include "gridfns_fixture.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

using SurfFnsList = SurfFnsTest;

// Entries are compared by full path, so X.grd from another folder is a second entry while the same
// file twice raises one box; a typed name with no file on disk still goes in. The list is 1-based,
// and Clear empties it and resets the count shown.
TEST_F(SurfFnsList, AddFilenameRefusesNoChoiceAndDuplicatesButNotTheSameNameElsewhere) {
    std::filesystem::create_directory(dir.path() / "other");
    WritePlaneGrid("X.grd");
    ScriptedMsgBox box;
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    box.Expect("Filename already added", MsgResult::OK, "Filename");

    w->cmdAddFilename->click();  // the box still shows "*.grd"
    Choose("");
    w->cmdAddFilename->click();
    EXPECT_EQ(w->txtNoFiles->text(), "0");

    Choose("X.grd");
    w->cmdAddFilename->click();
    EXPECT_EQ(w->txtNoFiles->text(), "1");
    w->cmdAddFilename->click();
    EXPECT_EQ(w->txtNoFiles->text(), "1");

    w->Dir2->SetPath(QStr((dir.path() / "other").string()));
    Choose("X.grd");
    w->cmdAddFilename->click();
    Choose("typed-but-absent.grd");
    w->cmdAddFilename->click();
    EXPECT_EQ(w->txtNoFiles->text(), "3");
    EXPECT_EQ(w->FileList[1].FullName, dir.file("X.grd"));
    EXPECT_EQ(w->FileList[2].FullName, (dir.path() / "other" / "X.grd").string());
    EXPECT_EQ(w->FileList[3].Base, "typed-but-absent");

    w->cmdClearFilenames->click();
    EXPECT_EQ(w->txtNoFiles->text(), "0");
    EXPECT_EQ(w->FileList.FileCount(), 0);
}

// Already listed b and d keep their places and raise one box each; the rest follow in listing
// order, notes.txt is not among them, and the selection is left on the first shown file.
TEST_F(SurfFnsList, AddAllListsEveryShownFileInOrderAndTellsOfTheListedOnes) {
    for (const char* n : {"a.grd", "b.grd", "c.grd", "d.grd", "e.grd"})
        WritePlaneGrid(n);
    dir.write("notes.txt", "not a grid");
    w->cmdRefreshDir->click();
    Choose("b.grd");
    w->cmdAddFilename->click();
    Choose("d.grd");
    w->cmdAddFilename->click();

    ScriptedMsgBox box;
    box.Expect("Filename already added", MsgResult::OK, "Filename");
    box.Expect("Filename already added", MsgResult::OK, "Filename");
    w->cmdAddAllFilenames->click();
    ASSERT_EQ(w->FileList.FileCount(), 5);
    const char* order[] = {"b", "d", "a", "c", "e"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w->FileList[i].Base, order[i - 1]);
    EXPECT_EQ(w->File2->ListIndex(), 0);
    EXPECT_EQ(w->Text2->text(), "a.grd");
}

TEST_F(SurfFnsList, DoubleClickInTheFileListAddsTheFile) {
    WritePlaneGrid("X.grd");
    w->cmdRefreshDir->click();
    w->File2->SetListIndex(0);
    // The signal is emitted directly, as the list would on a double-click of the chosen row.
    emit w->File2->DblClick();
    EXPECT_EQ(w->FileList.FileCount(), 1);
    EXPECT_EQ(w->FileList[1].FullName, dir.file("X.grd"));
}

// With nothing chosen one box appears, nothing is plotted, and the list and its count stay empty.
TEST_F(SurfFnsList, PlotGridWithNothingChosenPlotsNothingAndEndsWithAnEmptyList) {
    ScriptedMsgBox box;
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    w->cmdPlotGrid->click();
    EXPECT_EQ(w->FileList.FileCount(), 0);
    EXPECT_EQ(w->txtNoFiles->text(), "0");
    EXPECT_EQ(w->MapIndex(), 1);  // the loop ran over no file
}

}  // namespace
}  // namespace orv::test
