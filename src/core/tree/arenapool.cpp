/*
 * Obtains and returns the blocks behind the pool's pointer-moving allocation. Each block starts
 * with a header linking to the one before, and the destructor follows that chain.
 */
#include "core/tree/arenapool.h"

#include "core/tree/blockcache.h"

#include <algorithm>
#include <bit>

namespace {
constexpr std::size_t kSmallestBlock = std::size_t(4) << 10;
// Larger blocks would leave more untouched at the end and could not be
// kept by the block cache.
constexpr std::size_t kLargestBlock = std::size_t(16) << 20;
constexpr std::size_t kBlockAlignment = 64;
} // namespace

ArenaPool::ArenaPool(std::size_t firstBlockBytes)
    : m_nextBlockBytes(std::bit_ceil(std::clamp(firstBlockBytes, kSmallestBlock, kLargestBlock)))
{
}

ArenaPool::~ArenaPool()
{
    for (Block* b = m_last; b;) {
        // Read before the block is returned, because the header lies inside it.
        Block* previous = b->previous;
        BlockCache::instance()->deallocate(b, b->size, kBlockAlignment);
        b = previous;
    }
}

void* ArenaPool::takeFromNewBlock(std::size_t bytes, std::size_t alignment)
{
    const std::size_t header = (sizeof(Block) + alignment - 1) & ~(alignment - 1);
    std::size_t size = m_nextBlockBytes;
    // For 10000 bytes, 4096 doubles to 16384.
    while (size < header + bytes)
        size *= 2;
    void* memory = BlockCache::instance()->allocate(size, kBlockAlignment);
    m_last = new (memory) Block{m_last, size};
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    m_next = start + header;
    m_end = start + size;
    // Growth follows the planned size, not an enlarged one: after that request the next block is
    // 8192.
    m_nextBlockBytes = std::min(m_nextBlockBytes * 2, kLargestBlock);
    return take(bytes, alignment);
}
