#pragma once
// The CSV viewer's bitmaps, written beside their input as its tables are: the work view
// ("Output image"), the picture drawn last ("Output processed image"), an analysis's
// result image, a patch count's layer and a tooth of a multi-tooth file ("tif"). Each is
// one pixel per cell with the grid's last row at the top, written as a Windows bitmap by
// Qt's writer (24 bits a pixel), so that the files stay what researchers' scripts read.
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "csvview/core/multitooth.h"
#include "platform/core/runfeedback.h"

namespace orv {

// A picture of `w` x `h` pixels (at least one each way) from `pixels`, row by row from
// the top (0xffRRGGBB); white where `pixels` is empty. A null image when there is no
// memory for it.
QImage CellPicture(int w, int h, const std::vector<std::uint32_t>& pixels);

// The grey levels of a gridded tooth (ToothGreyLevels) as a picture, one pixel per cell.
QImage ToothPicture(const Tooth& tooth);

// Writes `picture` as the bitmap `path`, as every result is written: through a temporary
// put in place once whole, so that a failure leaves what was under the name; a file
// replaced keeps its permissions, a link stays a link, a device such as /dev/null is
// written where it is, and what may not be replaced (a named pipe, a read-only file, a
// folder) is refused by name (ReplaceRefused), never opened. Tells `feedback` the file.
// UserError "There is no image to save as <path>." when `picture` is null (nothing was
// drawn); NoRoomOnDisk, or UserError naming the file, when it cannot be written.
void RunSaveBitmap(const QImage& picture, const std::string& path, RunFeedback& feedback);

}  // namespace orv
