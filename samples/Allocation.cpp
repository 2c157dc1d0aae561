// Long buffers come straight from the kernel, aligned to huge pages. A freed one is not
// returned at once but kept for the next request: the kernel clears every page it hands out
// afresh, and on a busy machine clearing the few hundred megabytes of a long recording's
// working copies costs as much as a stage of the analysis. A kept block is split to fit, so
// the rebuilt recording of narrowband suppression becomes the symbol analysis' copies
// without new pages. TrimLargeBlocks returns what is kept once an analysis is over.
#include "samples/Allocation.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>

namespace {

constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;
// Requests from here on are mapped on their own; smaller ones go to malloc.
constexpr size_t LARGE_BYTES = 2 * HUGE_PAGE_BYTES;

struct LargeBlocks {
    std::mutex mutex;
    std::map<char*, size_t> live; // handed out: start -> bytes (multiples of huge pages)
    std::map<char*, size_t> kept; // freed and kept for reuse
};

LargeBlocks& Blocks()
{
    static LargeBlocks blocks;
    return blocks;
}

// `bytes` (a multiple of the huge page) aligned to a huge page, or null.
char* MapAligned(size_t bytes)
{
    const size_t mapped = bytes + HUGE_PAGE_BYTES;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(memory);
    const auto address = reinterpret_cast<uintptr_t>(start);
    char* aligned = start + (HUGE_PAGE_BYTES - address % HUGE_PAGE_BYTES) % HUGE_PAGE_BYTES;
    if (aligned > start)
        ::munmap(start, static_cast<size_t>(aligned - start));
    const size_t after = mapped - static_cast<size_t>(aligned - start) - bytes;
    if (after > 0)
        ::munmap(aligned + bytes, after);
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

// The smallest kept block of at least `bytes`, split to size; null when none fits.
char* TakeKept(std::map<char*, size_t>& kept, size_t bytes)
{
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->second >= bytes && (best == kept.end() || it->second < best->second))
            best = it;
    if (best == kept.end())
        return nullptr;
    char* start = best->first;
    const size_t rest = best->second - bytes;
    kept.erase(best);
    if (rest > 0)
        kept.emplace(start + bytes, rest);
    return start;
}

} // namespace

size_t LargeBlockBytes(size_t bytes)
{
    bytes = std::max<size_t>(bytes, 1);
    if (bytes < LARGE_BYTES || bytes > static_cast<size_t>(-1) / 2)
        return bytes;
    return (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
}

void* AllocateLarge(size_t bytes)
{
    bytes = std::max<size_t>(bytes, 1);
    if (bytes < LARGE_BYTES)
        return std::malloc(bytes);
    if (bytes > static_cast<size_t>(-1) / 2)
        return nullptr;
    const size_t rounded = LargeBlockBytes(bytes);
    LargeBlocks& blocks = Blocks();
    std::lock_guard lock(blocks.mutex);
    char* block = TakeKept(blocks.kept, rounded);
    if (!block)
        block = MapAligned(rounded);
    if (block)
        blocks.live.emplace(block, rounded);
    return block;
}

void ReleaseLarge(void* memory)
{
    if (!memory)
        return;
    LargeBlocks& blocks = Blocks();
    {
        std::lock_guard lock(blocks.mutex);
        const auto it = blocks.live.find(static_cast<char*>(memory));
        if (it != blocks.live.end()) {
            // Kept, and joined with kept neighbours so that a later larger request fits.
            char* start = it->first;
            size_t bytes = it->second;
            blocks.live.erase(it);
            auto next = blocks.kept.find(start + bytes);
            if (next != blocks.kept.end()) {
                bytes += next->second;
                blocks.kept.erase(next);
            }
            auto after = blocks.kept.lower_bound(start);
            if (after != blocks.kept.begin()) {
                auto before = std::prev(after);
                if (before->first + before->second == start) {
                    before->second += bytes;
                    return;
                }
            }
            blocks.kept.emplace(start, bytes);
            return;
        }
    }
    std::free(memory);
}

void TrimLargeBlocks()
{
    LargeBlocks& blocks = Blocks();
    std::lock_guard lock(blocks.mutex);
    for (const auto& [start, bytes] : blocks.kept)
        ::munmap(start, bytes);
    blocks.kept.clear();
}
