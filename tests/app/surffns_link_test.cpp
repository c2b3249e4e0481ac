// The plane fit plots through the grid functions window that the registry holds: the
// main window installs the loader, which loads that window without showing it.
#include <QCheckBox>

#include "app/app_fixture.h"
#include "app/frmStartup.h"
#include "gridfns/frmSurfFns.h"
#include "gridfns/surffns_link.h"

namespace orv::test {
namespace {

TEST_F(AppTest, PlaneFitReachesTheLoadedGridFunctionsWindowUnseen) {
    frmStartup main;
    frmSurfFns* w = LoadSurfFnsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, FindToolWindow<frmSurfFns>());
    EXPECT_FALSE(w->isVisible());
    // The same window each time, so options set on it stay for its later batches.
    w->chkLabelSurfer->setChecked(false);
    EXPECT_EQ(LoadSurfFnsWindow(), w);
    EXPECT_FALSE(LoadSurfFnsWindow()->chkLabelSurfer->isChecked());
}

}  // namespace
}  // namespace orv::test
