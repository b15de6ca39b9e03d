/*
 * Gives expat malloc wrappers that store each block's size in front of it, so that a later free or
 * realloc knows how much to take off the caller's counter. The constructor, parse() and the
 * destructor each put a Counting guard on the stack before they enter expat; it points this
 * thread's t_held at the parser's counter, and the wrappers add to it there. The count covers the
 * sizes expat asks for, not the headers. With no counter set the wrappers still allocate, but
 * count nothing.
 */
#include "core/tree/countedxmlparser.h"

#include <cstddef>
#include <cstdlib>

namespace {
// expat's memory functions take no context: the counter of the parser at
// work on this thread.
thread_local std::size_t* t_held = nullptr;

// Each block starts with its size, padded to keep malloc's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

class Counting final
{
public:
    explicit Counting(std::size_t* held) : m_previous(t_held) { t_held = held; }
    ~Counting() { t_held = m_previous; }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;

private:
    // Restored at the end of the scope, so guards may nest on one thread.
    std::size_t* m_previous;
};

std::size_t& sizeOf(void* block)
{
    return *static_cast<std::size_t*>(block);
}

void* countedMalloc(std::size_t size)
{
    void* block = std::malloc(kHeader + size);
    if (!block)
        return nullptr;
    sizeOf(block) = size;
    if (t_held)
        *t_held += size;
    return static_cast<char*>(block) + kHeader;
}

void countedFree(void* p)
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    if (t_held)
        *t_held -= sizeOf(block);
    std::free(block);
}

void* countedRealloc(void* p, std::size_t size)
{
    if (!p)
        return countedMalloc(size);
    void* block = static_cast<char*>(p) - kHeader;
    const std::size_t old = sizeOf(block);
    void* moved = std::realloc(block, kHeader + size);
    // The old block is still valid and still counted.
    if (!moved)
        return nullptr;
    sizeOf(moved) = size;
    // Unsigned wrap-around makes shrinking work: from 100 to 40 bytes adds -60 modulo the word
    // size.
    if (t_held)
        *t_held += size - old;
    return static_cast<char*>(moved) + kHeader;
}

const XML_Memory_Handling_Suite kSuite = {countedMalloc, countedRealloc, countedFree};
} // namespace

CountedXmlParser::CountedXmlParser(std::size_t* held) : m_held(held)
{
    const Counting counting(m_held);
    m_parser = XML_ParserCreate_MM(nullptr, &kSuite, nullptr);
}

CountedXmlParser::~CountedXmlParser()
{
    // Freeing the parser writes to the counter, which must therefore outlive this object.
    const Counting counting(m_held);
    if (m_parser)
        XML_ParserFree(m_parser);
}

XML_Status CountedXmlParser::parse(const char* data, int size, bool last)
{
    const Counting counting(m_held);
    return XML_Parse(m_parser, data, size, last ? XML_TRUE : XML_FALSE);
}
