#pragma once

#include <cstddef>
#include <memory_resource>

// Passes allocations on to another resource and counts the bytes held
// through it into a counter of the caller's, so that a builder can weigh
// its working memory.
class CountingResource final : public std::pmr::memory_resource
{
public:
    CountingResource(std::pmr::memory_resource* upstream, std::size_t* held) : m_upstream(upstream), m_held(held) {}

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        void* p = m_upstream->allocate(bytes, alignment);
        *m_held += bytes;
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override
    {
        m_upstream->deallocate(p, bytes, alignment);
        *m_held -= bytes;
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::memory_resource* m_upstream;
    std::size_t* m_held;
};
