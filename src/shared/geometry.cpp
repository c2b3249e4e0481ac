#include "shared/geometry.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include "platform/core/errors.h"
#include "shared/files.h"

namespace orv {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double ArcCos(double x) {
    if (std::isnan(x)) return kNaN;
    // Rounding can carry a cosine just past +-1; those are the limits of the formula.
    if (x >= 1) return 0.0;
    if (x <= -1) return 2 * std::atan(1.0) * 2;
    return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

double Log10(double x) {
    if (!(x > 0)) return kNaN;
    return std::log(x) / std::log(10.0);
}

double AngleDeg2D(double x1, double y1, double x2, double y2) {
    const double len1 = std::sqrt(x1 * x1 + y1 * y1);
    const double len2 = std::sqrt(x2 * x2 + y2 * y2);
    if (len1 == 0 || len2 == 0) return kNaN;  // no direction to measure from
    const double c = (x1 * x2 + y1 * y2) / (len2 * len1);
    if (std::isnan(c)) return kNaN;
    if (c <= -1) return 180.0;
    if (c >= 1) return 360.0;  // the same way: 360, not 0, as the outline tracing expects
    return ArcCos(c) * 180 / kPi;
}

double CrossX(double, double y1, double z1, double, double y2, double z2) {
    return y1 * z2 - z1 * y2;
}
double CrossY(double x1, double, double z1, double x2, double, double z2) {
    return z1 * x2 - x1 * z2;
}
double CrossZ(double x1, double y1, double, double x2, double y2, double) {
    return x1 * y2 - y1 * x2;
}

double UnitX(double x, double y) {
    return x / std::sqrt(x * x + y * y);
}
double UnitY(double x, double y) {
    return y / std::sqrt(x * x + y * y);
}
double Length3D(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

namespace {

[[noreturn]] void ThrowLineEndError(const std::error_code& ec) {
    throw UserError("Error: " + ec.message() + "\r\nNumber: " + std::to_string(ec.value()));
}

std::error_code LastError(std::errc fallback) {
    if (errno != 0) return std::error_code(errno, std::generic_category());
    return std::make_error_code(fallback);
}

}  // namespace

// Line ends: CR LF, a CR alone and an LF alone each end a line. With toCRLF every
// line end becomes CR LF and a last line without one stays without (a LF b ->
// a CR LF b; a text already in CR LF comes out unchanged). With toCRLF 0 every line
// is written followed by one LF (a CR LF b CR LF -> a LF b LF; a CR LF b -> a LF b LF).
// The output is written under a temporary name and renamed into place at the end, so
// a failure never leaves a half-converted file under the output name; the input may
// be the output itself.
void ConvertLineEnds(const std::string& inPath, const std::string& outPath, int toCRLF,
                     bool deleteInput) {
    try {
        errno = 0;
        std::ifstream in(inPath, std::ios::binary);
        if (!in) {
            ThrowLineEndError(LastError(std::errc::no_such_file_or_directory));
        }
        AtomicFile target(outPath);
        {
            errno = 0;
            std::ofstream out(target.TempPath(), std::ios::binary | std::ios::trunc);
            if (!out) {
                ThrowLineEndError(LastError(std::errc::permission_denied));
            }
            const char* const eol = toCRLF != 0 ? "\r\n" : "\n";
            const std::streamsize eolLen = toCRLF != 0 ? 2 : 1;
            bool afterCR = false;  // the last character was a CR: an LF now completes it
            bool open = false;     // characters since the last line end
            char buf[65536];
            std::string outBuf;
            outBuf.reserve(sizeof buf * 2);
            while (in) {
                in.read(buf, sizeof buf);
                const std::streamsize got = in.gcount();
                outBuf.clear();
                for (std::streamsize k = 0; k < got; ++k) {
                    const char c = buf[k];
                    if (c == '\n' && afterCR) {
                        afterCR = false;
                        continue;
                    }
                    afterCR = c == '\r';
                    if (c == '\r' || c == '\n') {
                        outBuf.append(eol, static_cast<size_t>(eolLen));
                        open = false;
                    } else {
                        outBuf += c;
                        open = true;
                    }
                }
                out.write(outBuf.data(), static_cast<std::streamsize>(outBuf.size()));
                if (!out) {
                    ThrowLineEndError(LastError(std::errc::io_error));
                }
            }
            if (in.bad()) {
                ThrowLineEndError(LastError(std::errc::io_error));
            }
            if (open && toCRLF == 0) out.write("\n", 1);
            out.close();
            if (!out) {
                ThrowLineEndError(LastError(std::errc::io_error));
            }
        }
        in.close();
        target.Commit();
        if (deleteInput) {
            std::error_code ec;
            // Converting a file onto itself keeps it.
            if (std::filesystem::equivalent(inPath, outPath, ec)) return;
            std::filesystem::remove(inPath, ec);
            if (ec) ThrowLineEndError(ec);
        }
    } catch (const UserError&) {
        throw;
    } catch (const std::filesystem::filesystem_error& e) {
        ThrowLineEndError(e.code());
    } catch (const std::exception& e) {
        throw UserError(std::string("Error: ") + e.what() +
                        "\r\nNumber: " + std::to_string(static_cast<int>(std::errc::io_error)));
    }
}

}  // namespace orv
