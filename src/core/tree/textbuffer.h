#pragma once

#include <cstddef>
#include <cstring>

// The leaf texts of one parsed tree, as UTF-8 one after another, in one
// block of the block cache that is replaced by one twice as large when full.
class TextBuffer final
{
public:
    explicit TextBuffer(std::size_t initialBytes);
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void append(const char* s, std::size_t n)
    {
        if (n > m_capacity - m_size)
            grow(n);
        std::memcpy(m_data + m_size, s, n);
        m_size += n;
    }
    void truncate(std::size_t size) { m_size = size; }
    // Moves the texts into a smaller block when most of this one is unused.
    void shrinkToFit();

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }

private:
    void grow(std::size_t more);
    void moveTo(std::size_t capacity);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
