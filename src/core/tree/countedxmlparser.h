#pragma once

#include <cstddef>
#include <expat.h>

// An expat parser whose own allocations are counted into a counter of the
// caller's, so that what a document makes the parser hold can be weighed
// with what is built from it. Use it on one thread at a time.
class CountedXmlParser final
{
public:
    explicit CountedXmlParser(std::size_t* held);   // no forced encoding: the document's declaration holds
    ~CountedXmlParser();
    CountedXmlParser(const CountedXmlParser&) = delete;
    CountedXmlParser& operator=(const CountedXmlParser&) = delete;

    XML_Parser handle() const { return m_parser; }   // null when out of memory
    XML_Status parse(const char* data, int size, bool last);

private:
    XML_Parser m_parser = nullptr;
    std::size_t* m_held;
};
