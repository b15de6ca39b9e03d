#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>

// The memory of one parsed tree: handed out from large blocks of the block
// cache by moving a pointer, never given back alone, returned as a whole
// when the pool goes. Counts the bytes it has handed out, which is what the
// tree holds (the unused end of its last block is never touched).
class ArenaPool final : public std::pmr::memory_resource
{
public:
    explicit ArenaPool(std::size_t firstBlockBytes);
    ~ArenaPool() override;
    ArenaPool(const ArenaPool&) = delete;
    ArenaPool& operator=(const ArenaPool&) = delete;

    void* take(std::size_t bytes, std::size_t alignment)
    {
        const std::uintptr_t at = (m_next + (alignment - 1)) & ~std::uintptr_t(alignment - 1);
        if (at > m_end || bytes > m_end - at)
            return takeFromNewBlock(bytes, alignment);
        m_next = at + bytes;
        m_used += bytes;
        return reinterpret_cast<void*>(at);
    }
    std::size_t usedBytes() const { return m_used; }

private:
    struct Block
    {
        Block* previous;
        std::size_t size;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override { return take(bytes, alignment); }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void* takeFromNewBlock(std::size_t bytes, std::size_t alignment);

    Block* m_last = nullptr;
    std::uintptr_t m_next = 0;
    std::uintptr_t m_end = 0;
    std::size_t m_nextBlockBytes;
    std::size_t m_used = 0;
};
