#include "shared/linereader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orv {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

std::string Named(std::string_view kind, const std::string& path) {
    return "the " + std::string(kind) + " \"" + path + "\"";
}

[[noreturn]] void Refuse(std::string_view kind, const std::string& path, const std::string& why) {
    throw TextFileError("Cannot read " + Named(kind, path) + ": " + why);
}

}  // namespace

void RequireRegularFile(const std::string& path, std::string_view kind) {
    namespace fs = std::filesystem;
    if (path.empty()) throw TextFileError("No " + std::string(kind) + " name was given");
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) Refuse(kind, path, "no such file");
    if (ec) Refuse(kind, path, ec.message());
    if (st.type() == fs::file_type::directory) Refuse(kind, path, "it is a folder, not a file");
    if (st.type() != fs::file_type::regular)
        Refuse(kind, path, "it is not a plain file (a device, a pipe or a socket)");
}

bool LooksLikeUtf16(std::string_view bytes) {
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return true;
    // ASCII characters in UTF-16 are a zero and a byte that is not: zeros at every
    // other byte. A few characters beyond ASCII are allowed for.
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), kBlock) / 2;
    if (pairs == 0) return false;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t k = 0; k < 2 * pairs; ++k)
        zeros[k % 2] += bytes[k] == '\0';
    const std::size_t most = std::max(zeros[0], zeros[1]), least = std::min(zeros[0], zeros[1]);
    return most >= pairs * 3 / 4 && least <= pairs / 10;
}

const char* NotTextReason(std::string_view bytes) {
    return LooksLikeUtf16(bytes) ? kNotSingleByteText : kHoldsNulBytes;
}

void RequireNoNulBytes(std::string_view text, const std::string& path, std::string_view kind) {
    if (std::memchr(text.data(), '\0', text.size()) != nullptr)
        Refuse(kind, path, NotTextReason(text));
}

LineReader::LineReader(std::string path, std::string_view kind, std::size_t maxLineLength)
    : path_(std::move(path)), kind_(kind), maxLine_(maxLineLength), block_(kBlock) {
    RequireRegularFile(path_, kind_);
    errno = 0;
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) Refuse(kind_, path_, errno != 0 ? std::strerror(errno) : "it cannot be opened");
    // A small file is read in one go into room of its own size: a block's room, taken and
    // cleared for every file, would cost more than reading it.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (!ec) {
        size_ = size;
        block_ = static_cast<std::size_t>(std::clamp<std::uintmax_t>(size + 1, 64, kBlock));
    }
}

LineReader::~LineReader() {
    if (file_) std::fclose(file_);
}

bool LineReader::Fill() {
    if (eof_) return false;
    if (begin_ > 0) {  // move what is unread to the front
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        lf_ -= begin_;
        begin_ = 0;
    }
    if (bytesRead_ == 0) Report();  // the read starts
    if (buf_.size() < end_ + block_) buf_.resize(end_ + block_);
    const std::size_t got = std::fread(buf_.data() + end_, 1, block_, file_);
    if (got == 0) {
        if (std::ferror(file_)) Refuse(kind_, path_, "a read error after line " + std::to_string(lineNumber_));
        eof_ = true;
        Report();
        return false;
    }
    RequireNoNulBytes(std::string_view(buf_.data() + end_, got), path_, kind_);
    end_ += got;
    bytesRead_ += got;
    Report();
    return true;
}

void LineReader::Report() {
    if (!progress_) return;
    // A file that grew since it was opened is as long as what was read of it; at its end
    // the read is whole.
    const std::uint64_t total = eof_ ? bytesRead_ : std::max(size_, bytesRead_);
    progress_->Step(static_cast<std::int64_t>(bytesRead_), static_cast<std::int64_t>(total));
}

bool LineReader::Next(std::string_view& line) {
    if (!started_) {
        started_ = true;
        while (end_ - begin_ < 3 && Fill()) {
        }
        if (end_ - begin_ >= 3 && std::memcmp(buf_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
            begin_ += 3;
            lf_ = begin_;
        }
    }
    if (skipLF_) {
        if (begin_ < end_ || Fill()) {
            if (buf_[begin_] == '\n') ++begin_;
        }
        skipLF_ = false;
    }
    for (;;) {
        // No LF stands in [begin_, lf_); lf_ < end_ means buf_[lf_] is the next one.
        if (lf_ < begin_) lf_ = begin_;
        if (lf_ < end_ && buf_[lf_] != '\n') {
            const void* p = std::memchr(buf_.data() + lf_, '\n', end_ - lf_);
            lf_ = p ? static_cast<std::size_t>(static_cast<const char*>(p) - buf_.data()) : end_;
        }
        const void* cr = std::memchr(buf_.data() + begin_, '\r', lf_ - begin_);
        std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - buf_.data())
                              : lf_;
        if (stop < end_ || eof_) {
            if (stop == end_ && begin_ == end_) return false;  // nothing after the last line end
            if (stop - begin_ > maxLine_) break;
            line = std::string_view(buf_.data() + begin_, stop - begin_);
            ++lineNumber_;
            if (stop < end_) {
                skipLF_ = buf_[stop] == '\r';
                begin_ = stop + 1;
            } else {
                begin_ = end_;
            }
            return true;
        }
        if (end_ - begin_ > maxLine_) break;
        Fill();
    }
    throw TextFileError(std::string("Cannot read ") + Named(kind_, path_) + ": line " +
                        std::to_string(lineNumber_ + 1) + " is longer than " +
                        std::to_string(maxLine_) + " characters; this is not a " + kind_ +
                        " of the kind expected");
}

}  // namespace orv
