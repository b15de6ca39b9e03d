#include "core/tree/xmltreebuilder.h"

#include "core/tree/blockcache.h"
#include "core/tree/countedxmlparser.h"
#include "core/tree/countingresource.h"
#include "core/tree/nodedata.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Key = Node::Data::Key;
using Entry = Node::Data::Entry;
using Arena = Node::Data::Arena;

// Names are short; a plain loop beats a library call here.
bool sameName(const char* known, const char* raw)
{
    for (;; ++known, ++raw) {
        const char c = *known;
        if (c != *raw)
            return false;
        if (c == 0)
            return true;
    }
}

struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

std::u16string_view viewOf(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.constData()), size_t(s.size())};
}

// One distinct element name of the document.
struct Name
{
    const char* utf8;   // the name table's own copy
    QString text;       // a raw view of its UTF-16 in the arena
    bool endsInDigit;
    // The names that came next last time: the first child of an element of
    // this name, and the sibling after one of this name. A list or a run of
    // records repeats its names, so most lookups end at the guess.
    int firstChild = -1;
    int nextSibling = -1;
};

// How many children of each name a map has had so far. Most maps have a
// handful of names, so they are kept inline; more spill into a hash.
class NameCounts
{
public:
    // The count before this child, then counts it.
    int take(int nameId, std::pmr::memory_resource* memory)
    {
        for (int i = 0; i < m_used; ++i) {
            if (m_inline[i].id == nameId)
                return m_inline[i].count++;
        }
        if (m_used < kInline) {
            m_inline[m_used++] = {nameId, 1};
            return 0;
        }
        if (!m_more)
            m_more = std::make_unique<std::pmr::unordered_map<int, int>>(memory);
        return (*m_more)[nameId]++;
    }
    void clear()
    {
        m_used = 0;
        if (m_more)
            m_more.reset();
    }

private:
    static constexpr int kInline = 8;
    struct Slot
    {
        int id;
        int count;
    };
    Slot m_inline[kInline];
    int m_used = 0;
    std::unique_ptr<std::pmr::unordered_map<int, int>> m_more;
};

// The key rule spelled out: the first of N, N1, N2 … that is not yet a key
// of the map. Used for a map once a child name ends in a digit, where
// names and numbered keys could meet ("a", "a1", "a" gives a, a1, a2).
struct ExactKeys
{
    explicit ExactKeys(std::pmr::memory_resource* memory) : keys(memory), nextSuffix(memory) {}
    std::pmr::unordered_set<std::pmr::u16string, TextHash, std::equal_to<>> keys;
    // The key set only grows, so this never moves back.
    std::pmr::unordered_map<std::pmr::u16string, int, TextHash, std::equal_to<>> nextSuffix;
};

// The children of an open element. Entries made here hold raw views of the
// arena's names and uncounted links only, so they move and go bit by bit,
// with no constructor or destructor to run.
class ChildBuffer
{
public:
    explicit ChildBuffer(std::pmr::memory_resource* memory) : m_memory(memory) {}
    ~ChildBuffer()
    {
        if (m_first)
            m_memory->deallocate(m_first, m_capacity * sizeof(Entry), alignof(Entry));
    }
    ChildBuffer(ChildBuffer&& o) noexcept
        : m_memory(o.m_memory), m_first(std::exchange(o.m_first, nullptr)), m_size(std::exchange(o.m_size, 0)),
          m_capacity(std::exchange(o.m_capacity, 0))
    {
    }
    ChildBuffer(const ChildBuffer&) = delete;
    ChildBuffer& operator=(const ChildBuffer&) = delete;
    ChildBuffer& operator=(ChildBuffer&&) = delete;

    Entry& append(const QString& name, int suffix)
    {
        if (m_size == m_capacity) [[unlikely]]
            grow();
        return *new (m_first + m_size++) Entry{Key{name, suffix}, Node()};
    }
    const Entry* begin() const { return m_first; }
    const Entry* end() const { return m_first + m_size; }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    // Long lists grow in large steps: every step moves all children so far.
    void grow()
    {
        const size_t capacity = std::max<size_t>(16, m_capacity * 4);
        auto* first = static_cast<Entry*>(m_memory->allocate(capacity * sizeof(Entry), alignof(Entry)));
        if (m_size)
            std::memcpy(static_cast<void*>(first), m_first, m_size * sizeof(Entry));
        if (m_first)
            m_memory->deallocate(m_first, m_capacity * sizeof(Entry), alignof(Entry));
        m_first = first;
        m_capacity = capacity;
    }

    std::pmr::memory_resource* m_memory;
    Entry* m_first = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

struct Frame
{
    int name = -1;
    int suffix = -1;
    int lastChild = -1;   // name of the latest child
    bool hasChild = false;
    size_t textStart = 0;
    // Children so far; moved into an exactly sized map when the element
    // ends, so the frame's room is reused and maps waste none.
    ChildBuffer children;
    NameCounts counts;
    std::unique_ptr<ExactKeys> exact;

    explicit Frame(std::pmr::memory_resource* memory) : children(memory) {}
};

class BuildState
{
public:
    // The whole tree, its maps, entries and texts, lives in one arena that
    // grows from about the answer's size and goes as a whole.
    explicit BuildState(size_t inputSize)
        : m_parser(&m_held), m_frameMemory(BlockCache::instance(), &m_held),
          m_scratch(std::pmr::new_delete_resource(), &m_held), m_arena(new Arena(inputSize, inputSize / 2)),
          m_text(m_arena->textStore), m_document(&m_frameMemory), m_nameIds(&m_scratch), m_names(&m_scratch)
    {
    }
    ~BuildState()
    {
        // An unfinished tree goes with its arena.
        if (m_arena)
            m_arena->release();
    }
    BuildState(const BuildState&) = delete;
    BuildState& operator=(const BuildState&) = delete;

    ParsedTree run(const char* data, qsizetype size);

private:
    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char**)
    {
        static_cast<BuildState*>(user)->start(name);
    }
    static void XMLCALL onEnd(void* user, const XML_Char*) { static_cast<BuildState*>(user)->end(); }
    static void XMLCALL onCharacters(void* user, const XML_Char* s, int len)
    {
        static_cast<BuildState*>(user)->characters(s, len);
    }

    void start(const char* raw);
    void end();
    void characters(const char* s, int len)
    {
        // Text between children is dropped, so only a leaf collects it.
        if (m_depth > 0 && !m_frames[size_t(m_depth - 1)].hasChild) {
            m_text.append(s, size_t(len));
            m_held += size_t(len);
            if (overBudgetMark())
                checkBudget(size_t(len));
        }
    }

    void startRoot(const char* raw);
    int guessMissed(const char* raw, Frame& parent);
    int intern(const char* raw);
    bool exactKey(Frame& parent, int name, int* suffix);
    void enterExact(Frame& parent);
    void openFrame(int name, int suffix)
    {
        if (size_t(m_depth) == m_frames.size()) [[unlikely]]
            m_frames.emplace_back(&m_frameMemory);
        Frame& f = m_frames[size_t(m_depth++)];
        f.name = name;
        f.suffix = suffix;
        f.lastChild = -1;
        f.hasChild = false;
        f.textStart = m_text.size();
        f.counts.clear();
        if (f.exact) [[unlikely]]
            f.exact.reset();
    }

    // Everything the document makes this parse hold: the tree, the text
    // (room beyond it is at most as much again), the open elements'
    // children, the name tables and the parser's own tables.
    bool overBudgetMark() const { return m_held + m_arena->pool.usedBytes() > m_nextBudgetCheck; }
    bool checkBudget(size_t eventBytes = 0);
    void fail(const QString& why);
    void failTooDeep();
    void failTooManySiblings(int name);

    // What the parse holds when the first element starts (the parser's copy
    // of the answer, its fixed tables, the text buffer's first block) is not
    // the document's doing; what it adds is.
    size_t m_held = 0;
    size_t m_baseline = 0;
    size_t m_nextBudgetCheck = 0;
    CountedXmlParser m_parser;
    CountingResource m_frameMemory;
    CountingResource m_scratch;
    Arena* m_arena;
    TextBuffer& m_text;
    ChildBuffer m_document;        // the root element
    std::vector<Frame> m_frames;   // reused; the first m_depth are open
    int m_depth = 0;
    std::pmr::unordered_map<std::pmr::string, int, NameHash, std::equal_to<>> m_nameIds;
    std::pmr::vector<Name> m_names;
    QString m_error;
};

void BuildState::fail(const QString& why)
{
    if (m_error.isEmpty())
        m_error = why;
    XML_StopParser(m_parser.handle(), XML_FALSE);
}

void BuildState::failTooDeep()
{
    fail(QStringLiteral("elements nested deeper than %1 levels").arg(XmlTreeBuilder::maxDepth));
}

void BuildState::failTooManySiblings(int name)
{
    fail(QStringLiteral("more than %1 sibling elements named %2")
             .arg(XmlTreeBuilder::maxSuffix + 1)
             .arg(m_names[size_t(name)].text));
}

bool BuildState::checkBudget(size_t eventBytes)
{
    // At most so many bytes for each byte read so far: the limit moves with
    // the parse, so a hostile document fails early, not at its end.
    const size_t consumed = size_t(std::max<XML_Index>(0, XML_GetCurrentByteIndex(m_parser.handle()))) + eventBytes;
    const size_t allowed =
        m_baseline + size_t(XmlTreeBuilder::budgetFloorBytes) + size_t(XmlTreeBuilder::maxBytesPerInputByte) * consumed;
    if (m_held + m_arena->pool.usedBytes() > allowed) {
        fail(QStringLiteral("the answer needs more than %1 bytes of memory for each of its bytes")
                 .arg(XmlTreeBuilder::maxBytesPerInputByte));
        return false;
    }
    m_nextBudgetCheck = allowed;
    return true;
}

int BuildState::intern(const char* raw)
{
    const std::string_view view(raw);
    auto it = m_nameIds.find(view);
    if (it != m_nameIds.end())
        return it->second;
    it = m_nameIds.emplace(view, int(m_names.size())).first;
    // Keys are raw views of the arena's copy, so the tree needs no text per key.
    const QString utf16 = QString::fromUtf8(view.data(), qsizetype(view.size()));
    auto* chars = static_cast<QChar*>(
        m_arena->pool.take(sizeof(QChar) * size_t(std::max<qsizetype>(1, utf16.size())), alignof(QChar)));
    std::copy(utf16.cbegin(), utf16.cend(), chars);
    const char last = view.back();
    m_names.push_back({it->first.c_str(), QString::fromRawData(chars, utf16.size()), last >= '0' && last <= '9'});
    return it->second;
}

int BuildState::guessMissed(const char* raw, Frame& parent)
{
    const int id = intern(raw);
    // Interning may move the name table, so the guess is found again.
    (parent.lastChild < 0 ? m_names[size_t(parent.name)].firstChild : m_names[size_t(parent.lastChild)].nextSibling) = id;
    return id;
}

void BuildState::enterExact(Frame& parent)
{
    parent.exact = std::make_unique<ExactKeys>(&m_scratch);
    for (const Entry& e : parent.children)
        parent.exact->keys.emplace(viewOf(e.key.toString()));
}

bool BuildState::exactKey(Frame& parent, int name, int* suffix)
{
    if (!parent.exact)
        enterExact(parent);
    ExactKeys& ex = *parent.exact;
    const std::u16string_view base = viewOf(m_names[size_t(name)].text);
    if (!ex.keys.contains(base)) {
        ex.keys.emplace(base);
        *suffix = -1;
        return true;
    }
    auto next = ex.nextSuffix.find(base);
    if (next == ex.nextSuffix.end())
        next = ex.nextSuffix.emplace(base, 1).first;
    std::u16string candidate;
    while (next->second <= XmlTreeBuilder::maxSuffix) {
        const int n = next->second++;
        candidate.assign(base);
        for (const QChar c : QString::number(n))
            candidate.push_back(c.unicode());
        if (!ex.keys.contains(std::u16string_view(candidate))) {
            ex.keys.emplace(std::u16string_view(candidate));
            *suffix = n;
            return true;
        }
    }
    return false;
}

void BuildState::startRoot(const char* raw)
{
    m_baseline = m_held + m_arena->pool.usedBytes();
    m_nextBudgetCheck = m_baseline + size_t(XmlTreeBuilder::budgetFloorBytes);
    openFrame(intern(raw), -1);
}

void BuildState::start(const char* raw)
{
    if (m_depth == 0) [[unlikely]] {
        startRoot(raw);
        return;
    }
    if (m_depth >= XmlTreeBuilder::maxDepth) [[unlikely]] {
        failTooDeep();
        return;
    }
    if (overBudgetMark() && !checkBudget()) [[unlikely]]
        return;
    Frame& parent = m_frames[size_t(m_depth - 1)];
    int id = parent.lastChild < 0 ? m_names[size_t(parent.name)].firstChild : m_names[size_t(parent.lastChild)].nextSibling;
    if (id < 0 || !sameName(m_names[size_t(id)].utf8, raw)) [[unlikely]]
        id = guessMissed(raw, parent);
    parent.lastChild = id;
    if (!parent.hasChild) {
        parent.hasChild = true;
        // Text before the first child is not the element's text.
        m_text.truncate(parent.textStart);
    }
    int suffix = -1;
    if (parent.exact || m_names[size_t(id)].endsInDigit) [[unlikely]] {
        if (!exactKey(parent, id, &suffix)) {
            failTooManySiblings(id);
            return;
        }
    } else {
        // No name here ends in a digit, so a numbered key can only
        // come from its own name: the n-th "N" is N, N1, N2 …
        const int n = parent.counts.take(id, &m_scratch);
        if (n > XmlTreeBuilder::maxSuffix) [[unlikely]] {
            failTooManySiblings(id);
            return;
        }
        if (n > 0)
            suffix = n;
    }
    openFrame(id, suffix);
}

void BuildState::end()
{
    if (m_depth == 0)
        return;
    Frame& f = m_frames[size_t(--m_depth)];
    ChildBuffer& siblings = m_depth == 0 ? m_document : m_frames[size_t(m_depth - 1)].children;
    Entry& e = siblings.append(m_names[size_t(f.name)].text, f.suffix);
    if (f.hasChild) {
        NodeAccess::linkMap(e.value, m_arena->makeMap(f.children.begin(), f.children.size()));
        f.children.clear();
    } else {
        NodeAccess::linkTextSlice(e.value, m_arena, qsizetype(f.textStart), qsizetype(m_text.size() - f.textStart));
    }
}

ParsedTree BuildState::run(const char* data, qsizetype size)
{
    const XML_Parser p = m_parser.handle();
    if (!p)
        return ParsedTree::failure(QStringLiteral("out of memory for the XML parser"));
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onCharacters);

    // expat takes int lengths; feed large answers in pieces.
    constexpr qsizetype chunk = 1 << 30;
    XML_Status status = XML_STATUS_OK;
    qsizetype offset = 0;
    do {
        const qsizetype n = std::min(chunk, size - offset);
        const bool last = offset + n >= size;
        status = m_parser.parse(data + offset, int(n), last);
        offset += n;
    } while (status == XML_STATUS_OK && offset < size);

    if (status != XML_STATUS_OK && m_error.isEmpty()) {
        m_error = QStringLiteral("XML error at line %1, column %2: %3")
                      .arg(XML_GetCurrentLineNumber(p))
                      .arg(XML_GetCurrentColumnNumber(p))
                      .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p))));
    }
    if (!m_error.isEmpty())
        return ParsedTree::failure(m_error);
    // Give back what the text buffer reserved but did not use.
    if (m_text.capacity() > 2 * m_text.size() + 4096)
        m_text.shrinkToFit();
    m_arena->texts.bytes() = QByteArray::fromRawData(m_text.data(), qsizetype(m_text.size()));
    // The root takes over the state's count of the arena.
    Node tree;
    NodeAccess::linkMap(tree, m_arena->makeMap(m_document.begin(), m_document.size()));
    m_arena = nullptr;
    return ParsedTree::success(tree);
}

} // namespace

ParsedTree XmlTreeBuilder::parse(const QByteArray& xml)
{
    return parse(xml.constData(), xml.size());
}

ParsedTree XmlTreeBuilder::parse(const char* data, qsizetype size)
{
    BuildState state(size_t(std::max<qsizetype>(size, 0)));
    return state.run(data, std::max<qsizetype>(size, 0));
}
