#include "core/tree/blockcache.h"

#include <bit>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kSmallest = std::size_t(1) << 12;

constexpr int kHugeClass = 21;   // 2 MB, the size of a huge page

int sizeClass(std::size_t bytes)
{
    return std::bit_width(std::bit_ceil(std::max(bytes, kSmallest)) - 1);
}

// Blocks of huge-page size and more are aligned to it, so the system can
// map them with few large pages instead of many small ones.
std::align_val_t classAlignment(int c, std::size_t smallAlignment)
{
    return std::align_val_t(c >= kHugeClass ? std::size_t(1) << kHugeClass : smallAlignment);
}

void* newBlock(int c, std::size_t smallAlignment)
{
    const std::size_t size = std::size_t(1) << c;
    void* p = ::operator new(size, classAlignment(c, smallAlignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (c >= kHugeClass)
        ::madvise(p, size, MADV_HUGEPAGE);   // advice only; failure is harmless
#endif
    return p;
}
} // namespace

BlockCache* BlockCache::instance()
{
    // Never destroyed: trees may still be released while the program exits.
    static BlockCache* const cache = new BlockCache;
    return cache;
}

std::size_t BlockCache::cachedBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_cached;
}

void BlockCache::releaseCached()
{
    const std::lock_guard lock(m_mutex);
    for (int c = 0; c < kClasses; ++c) {
        for (void* p : m_free[c])
            ::operator delete(p, std::size_t(1) << c, classAlignment(c, kAlignment));
        m_free[c].clear();
    }
    m_cached = 0;
}

void* BlockCache::do_allocate(std::size_t bytes, std::size_t alignment)
{
    const int c = sizeClass(bytes);
    if (alignment > kAlignment || c >= kClasses)
        return ::operator new(bytes, std::align_val_t(alignment));
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free[c].empty()) {
            void* p = m_free[c].back();
            m_free[c].pop_back();
            m_cached -= std::size_t(1) << c;
            return p;
        }
    }
    return newBlock(c, kAlignment);
}

void BlockCache::do_deallocate(void* p, std::size_t bytes, std::size_t alignment)
{
    const int c = sizeClass(bytes);
    if (alignment > kAlignment || c >= kClasses) {
        ::operator delete(p, bytes, std::align_val_t(alignment));
        return;
    }
    const std::size_t size = std::size_t(1) << c;
    {
        const std::lock_guard lock(m_mutex);
        if (m_cached + size <= maxCachedBytes) {
            m_free[c].push_back(p);
            m_cached += size;
            return;
        }
    }
    ::operator delete(p, size, classAlignment(c, kAlignment));
}
