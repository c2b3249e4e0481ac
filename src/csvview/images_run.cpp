#include "csvview/images_run.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <string_view>

#include "platform/core/errors.h"
#include "shared/files.h"

namespace orv {

QImage CellPicture(int w, int h, const std::vector<std::uint32_t>& pixels) {
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    if (img.isNull()) return img;  // no memory for it
    img.fill(Qt::white);
    if (pixels.empty()) return img;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, pixels[static_cast<std::size_t>(y) * w + x]);
    return img;
}

QImage ToothPicture(const Tooth& tooth) {
    const int w = tooth.XLines(), h = tooth.YLines();
    const std::vector<std::uint8_t> grey = ToothGreyLevels(tooth);
    QImage img(w, h, QImage::Format_RGB32);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int g = grey[static_cast<std::size_t>(r) * w + c];
            img.setPixel(c, r, qRgb(g, g, g));
        }
    return img;
}

void RunSaveBitmap(const QImage& picture, const std::string& path, RunFeedback& feedback) {
    if (picture.isNull()) throw UserError("There is no image to save as " + path + ".");
    // Made in memory and written as any result is: Qt's writer opening the name itself
    // would wait on a named pipe and rename over a device.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        throw UserError("The image " + path + " cannot be made: there may not be enough memory.");
    WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   "image");
    feedback.Wrote(path);
}

}  // namespace orv
