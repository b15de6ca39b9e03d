#pragma once

#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <vector>

// Large memory blocks for the arenas of parsed trees, rounded up to powers
// of two; blocks handed back are kept (up to a bound) for the next tree, so
// answers parsed one after another reuse memory that is already mapped.
// Safe to use from any thread.
class BlockCache final : public std::pmr::memory_resource
{
public:
    static constexpr std::size_t maxCachedBytes = std::size_t(32) << 20;

    static BlockCache* instance();
    std::size_t cachedBytes() const;
    // Gives every kept block back to the system.
    void releaseCached();

private:
    BlockCache() = default;
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    static constexpr std::size_t kAlignment = 64;
    static constexpr int kClasses = 48;
    mutable std::mutex m_mutex;
    std::vector<void*> m_free[kClasses];
    std::size_t m_cached = 0;
};
