/*
 * Writes a PositionedGrid as an uncompressed 32-bit float GeoTIFF into AtomicFile's temporary
 * path, which is committed only after every tag, geo key and row has been accepted and flushed. A
 * tag extender, installed once per process before the file is opened, teaches libtiff the GDAL
 * no-data field. TiffCloser closes the handle on every way out of the inner scope, throws
 * included, so the file is closed before Commit.
 */
#include "convert/core/geotiff.h"

#include <geotiffio.h>
#include <geovalues.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/core/errors.h"
#include "shared/files.h"

namespace orv {

namespace {

// libtiff writes the GDAL no-data tag only once it knows the field; the extender
// registers it for every file opened after, and hands on to the one before (libgeotiff's).
TIFFExtendProc g_parentExtender = nullptr;

// Merges the no-data field into this TIFF, then calls the extender that was installed before, so
// libgeotiff's own fields are still registered.
void ExtendWithNoData(TIFF* tif) {
    static const TIFFFieldInfo kNoData[] = {{TIFFTAG_GDAL_NODATA, -1, -1, TIFF_ASCII,
                                             FIELD_CUSTOM, 1, 0,
                                             const_cast<char*>("GDALNoDataValue")}};
    TIFFMergeFieldInfo(tif, kNoData, 1);
    if (g_parentExtender) g_parentExtender(tif);
}

void RegisterNoDataTag() {
    static std::once_flag once;
    // call_once installs the extender once even across threads. A second install would receive
    // ExtendWithNoData as its own parent and recurse without end.
    std::call_once(once, [] { g_parentExtender = TIFFSetTagExtender(ExtendWithNoData); });
}

struct TiffCloser {
    TIFF* tif = nullptr;
    ~TiffCloser() {
        if (tif) XTIFFClose(tif);
    }
};

}  // namespace

void WriteGeoTiff(const PositionedGrid& g, const std::string& path) {
    const auto cannot = [&](const std::string& why) {
        return UserError("The GeoTIFF file " + path + " cannot be written: " + why + ".");
    };
    // Requires M to hold exactly nx × ny values, so that at(i, j) below stays inside it.
    if (g.nx < 1 || g.ny < 1 || g.M.size() != static_cast<std::size_t>(g.nx) * g.ny)
        throw cannot("the grid has no nodes");
    // Four bytes per sample, with the product taken in double so it cannot overflow int; a grid
    // too large is refused before any file is created.
    if (static_cast<double>(g.nx) * g.ny * 4 > 0xF0000000u)
        throw cannot("the grid is too large for a classic TIFF file");
    RegisterNoDataTag();
    AtomicFile file(path);
    {
        TiffCloser out{XTIFFOpen(file.TempPath().c_str(), "w")};
        if (!out.tif) throw cannot("the file cannot be created; check that the folder is writable");
        TIFF* tif = out.tif;
        const auto w = static_cast<std::uint32_t>(g.nx), h = static_cast<std::uint32_t>(g.ny);
        bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h) &&
                  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32) &&
                  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP) &&
                  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
                  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
                  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // Pixel (0, 0)'s corner: the top-left node less half a pixel (pixels are areas).
        double scale[3] = {g.dx, g.dy, 0};
        // The tie point maps raster (0, 0) to the outer corner of the top-left pixel. With xmin 0,
        // dx 0.1, ymin 0, dy 0.1 and ny 3 it is x −0.05 and y 0.2 + 0.05 = 0.25.
        double tie[6] = {0, 0, 0, g.xmin - g.dx / 2, g.ymin + g.dy * (g.ny - 1) + g.dy / 2, 0};
        // The && chain stops at the first refused tag.
        ok = ok && TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale) &&
             TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie) &&
             TIFFSetField(tif, TIFFTAG_GDAL_NODATA, "nan");
        if (!ok) throw cannot("its tags were refused");
        GTIF* keys = GTIFNew(tif);
        if (!keys) throw cannot("its geo keys cannot be made");
        GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
        GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0,
                   "tooth surface in the units of its point file");
        const int written = GTIFWriteKeys(keys);
        // The keys are freed before the result is checked, so the throw below leaks nothing.
        GTIFFree(keys);
        if (!written) throw cannot("its geo keys cannot be written");
        std::vector<float> row(w);
        const float blank = std::numeric_limits<float>::quiet_NaN();
        for (std::uint32_t t = 0; t < h; ++t) {  // the top row is the largest y
            // Image row t is grid row ny − t (rows and columns from 1): t 0 is row ny, the largest
            // y, because a TIFF runs top down.
            const int j = g.ny - static_cast<int>(t);
            for (int i = 1; i <= g.nx; ++i)
                row[static_cast<std::size_t>(i - 1)] =
                    g.IsBlank(i, j) ? blank : static_cast<float>(g.at(i, j));
            if (TIFFWriteScanline(tif, row.data(), t, 0) < 0) throw cannot("a row was refused");
        }
        // Flushing here reports a disc error as a UserError instead of leaving it to the closer,
        // whose result is not checked.
        if (!TIFFFlush(tif)) throw cannot("the disc refused the data");
    }
    // Reached only after the closer's scope has ended, so the committed file is complete and
    // closed.
    file.Commit();
}

}  // namespace orv
