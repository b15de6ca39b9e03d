#include "core/tree/blockcache.h"

#include <bit>
#include <new>

namespace {
constexpr std::size_t kSmallest = std::size_t(1) << 12;

int sizeClass(std::size_t bytes)
{
    return std::bit_width(std::bit_ceil(std::max(bytes, kSmallest)) - 1);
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
    return ::operator new(std::size_t(1) << c, std::align_val_t(kAlignment));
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
    ::operator delete(p, size, std::align_val_t(kAlignment));
}
