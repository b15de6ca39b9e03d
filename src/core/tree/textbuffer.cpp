/*
 * Storage for a growing byte buffer: construction, growth and shrinking each choose a power-of-two
 * capacity of at least 4 KiB, and moveTo copies the used bytes into the new block and frees the
 * old one, so a pointer from data() lasts only until the next move.
 */
#include "core/tree/textbuffer.h"

#include "core/tree/blockcache.h"

#include <algorithm>
#include <bit>

namespace {
constexpr std::size_t kSmallest = std::size_t(4) << 10;
constexpr std::size_t kAlignment = 64;
} // namespace

TextBuffer::TextBuffer(std::size_t initialBytes)
{
    moveTo(std::bit_ceil(std::max(initialBytes, kSmallest)));
}

TextBuffer::~TextBuffer()
{
    BlockCache::instance()->deallocate(m_data, m_capacity, kAlignment);
}

void TextBuffer::grow(std::size_t more)
{
    // A full 4096-byte block asked for 5000 more takes max(9096, 8192), rounded up to 16384.
    moveTo(std::bit_ceil(std::max({m_size + more, 2 * m_capacity, kSmallest})));
}

void TextBuffer::shrinkToFit()
{
    const std::size_t fit = std::bit_ceil(std::max(m_size, kSmallest));
    if (fit < m_capacity)
        moveTo(fit);
}

void TextBuffer::moveTo(std::size_t capacity)
{
    auto* data = static_cast<char*>(BlockCache::instance()->allocate(capacity, kAlignment));
    if (m_size)
        std::memcpy(data, m_data, m_size);
    if (m_data)
        BlockCache::instance()->deallocate(m_data, m_capacity, kAlignment);
    m_data = data;
    m_capacity = capacity;
}
