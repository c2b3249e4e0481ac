#include "texture/field.h"

#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace orv {

namespace {

// Blocks from this size on are kept, up to kKeptAtMost bytes in all.
constexpr std::size_t kKeptFrom = std::size_t{1} << 20;
constexpr std::size_t kKeptAtMost = std::size_t{256} << 20;

class BlockCache {
  public:
    void* Take(std::size_t bytes) {
        {
            std::lock_guard<std::mutex> g(lock_);
            for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it)
                if (it->bytes == bytes) {
                    void* block = it->block;
                    blocks_.erase(std::next(it).base());
                    kept_ -= bytes;
                    return block;
                }
        }
        return ::operator new(bytes);
    }
    void Give(void* block, std::size_t bytes) noexcept {
        std::vector<Block> drop;
        {
            std::lock_guard<std::mutex> g(lock_);
            try {
                blocks_.push_back({block, bytes});
                block = nullptr;
                kept_ += bytes;
                // The oldest go first.
                std::size_t n = 0;
                while (kept_ > kKeptAtMost && n < blocks_.size())
                    kept_ -= blocks_[n++].bytes;
                drop.assign(blocks_.begin(), blocks_.begin() + n);
                blocks_.erase(blocks_.begin(), blocks_.begin() + n);
            } catch (...) {
                // No room to note it: the block is freed.
            }
        }
        if (block) ::operator delete(block);
        for (const Block& b : drop)
            ::operator delete(b.block);
    }

  private:
    struct Block {
        void* block;
        std::size_t bytes;
    };
    std::mutex lock_;
    std::vector<Block> blocks_;
    std::size_t kept_ = 0;
};

// Never destroyed: fields held in objects destroyed late at exit still give their blocks
// back to it.
BlockCache& Cache() {
    static BlockCache* cache = new BlockCache;
    return *cache;
}

}  // namespace

void* TakeFieldBlock(std::size_t bytes) {
    if (bytes < kKeptFrom) return ::operator new(bytes);
    return Cache().Take(bytes);
}

void GiveFieldBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kKeptFrom) {
        ::operator delete(block);
        return;
    }
    Cache().Give(block, bytes);
}

XYZMatrix WithCoordinates(const XYZMatrix& coords, const ZField& values) {
    if (coords.nx != values.nx || coords.ny != values.ny)
        throw std::invalid_argument("WithCoordinates: the field and the matrix differ in size");
    XYZMatrix out;
    out.nx = coords.nx;
    out.ny = coords.ny;
    out.cells.reserve(coords.cells.size());  // written once, not cleared first
    for (std::size_t k = 0; k < coords.cells.size(); ++k)
        out.cells.push_back(XYZPoint{coords.cells[k].x, coords.cells[k].y, values.z[k]});
    return out;
}

}  // namespace orv
