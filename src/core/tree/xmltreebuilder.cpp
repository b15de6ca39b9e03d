#include "core/tree/xmltreebuilder.h"

#include "core/tree/nodedata.h"

#include <QHash>
#include <QSet>
#include <cstring>
#include <expat.h>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Key = Node::Data::Key;

// Names are short; a plain loop beats a library call here.
bool sameName(const std::string& known, const char* raw)
{
    const char* k = known.c_str();
    while (*k && *k == *raw) {
        ++k;
        ++raw;
    }
    return *k == *raw;
}

struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// How many children of each name a map has had so far. Most maps have a
// handful of names, so they are kept inline; more spill into a hash.
class NameCounts
{
public:
    // The count before this child, then counts it.
    int take(int nameId)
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
            m_more = std::make_unique<std::unordered_map<int, int>>();
        return (*m_more)[nameId]++;
    }
    void clear()
    {
        m_used = 0;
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
    std::unique_ptr<std::unordered_map<int, int>> m_more;
};

// The key rule spelled out: the first of N, N1, N2 … that is not yet a key
// of the map. Used for a map once a child name ends in a digit, where
// names and numbered keys could meet ("a", "a1", "a" gives a, a1, a2).
struct ExactKeys
{
    QSet<QString> keys;
    QHash<QString, int> nextSuffix;   // the key set only grows, so this never moves back
};

struct Frame
{
    Key key;
    // Children so far; moved into an exactly sized map when the element
    // ends, so the frame's capacity is reused and maps waste no room.
    std::pmr::vector<Node::Data::Entry> children{BlockCache::instance()};
    bool hasChild = false;
    qsizetype textStart = 0;
    NameCounts counts;
    std::unique_ptr<ExactKeys> exact;
};

using Arena = Node::Data::Arena;

struct BuildState
{
    // The whole tree, its maps, entries and texts, lives in one arena that
    // grows from about the answer's size and goes as a whole.
    explicit BuildState(qsizetype inputSize)
        : arena(new Arena(size_t(std::max<qsizetype>(inputSize, 4096)))), root(arena->makeMap()),
          texts(arena->texts.bytes())
    {
    }
    ~BuildState()
    {
        // Links inside the arena are not counted; an unfinished tree goes with it.
        for (Frame& f : frames) {
            for (Node::Data::Entry& e : f.children)
                NodeAccess::forget(e.value);
        }
        if (arena)
            arena->release();
    }
    BuildState(const BuildState&) = delete;
    BuildState& operator=(const BuildState&) = delete;

    XML_Parser parser = nullptr;
    Arena* arena;
    Node::Data* root;
    QByteArray& texts;
    std::vector<Frame> frames;   // reused; the first `depth` are open
    int depth = 0;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> nameIds;
    std::vector<QString> names;   // raw views of the arena's names
    std::vector<bool> endsInDigit;   // by name
    QString error;

    // Names seen last at each depth: a list or a run of records repeats
    // the same few names, so most lookups end here.
    struct RecentNames
    {
        static constexpr int kSize = 8;
        std::string text[kSize];
        int id[kSize] = {-1, -1, -1, -1, -1, -1, -1, -1};
        int next = 0;
        int last = 0;
    };
    std::vector<RecentNames> recent;

    int internAtDepth(const char* raw)
    {
        if (size_t(depth) >= recent.size())
            recent.resize(size_t(depth) + 1);
        RecentNames& r = recent[size_t(depth)];
        // The name that matched last here is the likeliest; try it first.
        for (int k = 0; k < RecentNames::kSize; ++k) {
            const int i = (r.last + k) % RecentNames::kSize;
            if (r.id[i] >= 0 && sameName(r.text[i], raw)) {
                r.last = i;
                return r.id[i];
            }
        }
        const std::string_view view(raw);
        const int id = intern(view);
        r.text[r.next].assign(view);
        r.id[r.next] = id;
        r.last = r.next;
        r.next = (r.next + 1) % RecentNames::kSize;
        return id;
    }

    int intern(std::string_view view)
    {
        auto it = nameIds.find(view);
        if (it == nameIds.end()) {
            it = nameIds.emplace(std::string(view), int(names.size())).first;
            const QString& owned = arena->names.emplace_back(QString::fromUtf8(view.data(), qsizetype(view.size())));
            names.push_back(QString::fromRawData(owned.constData(), owned.size()));
            endsInDigit.push_back(view.back() >= '0' && view.back() <= '9');
        }
        return it->second;
    }

    void fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        XML_StopParser(parser, XML_FALSE);
    }

    static void enterExact(Frame& parent)
    {
        parent.exact = std::make_unique<ExactKeys>();
        for (const Node::Data::Entry& e : parent.children)
            parent.exact->keys.insert(e.key.toString());
    }

    static bool exactKey(Frame& parent, const QString& name, Key* key)
    {
        ExactKeys& ex = *parent.exact;
        if (!ex.keys.contains(name)) {
            ex.keys.insert(name);
            *key = {name, -1};
            return true;
        }
        int& next = ex.nextSuffix[name];
        if (next == 0)
            next = 1;
        while (next <= XmlTreeBuilder::maxSuffix) {
            const int suffix = next++;
            QString candidate = name + QString::number(suffix);
            if (!ex.keys.contains(candidate)) {
                ex.keys.insert(std::move(candidate));
                *key = {name, suffix};
                return true;
            }
        }
        return false;
    }

    void start(const char* rawName)
    {
        if (depth >= XmlTreeBuilder::maxDepth) {
            fail(QStringLiteral("elements nested deeper than %1 levels").arg(XmlTreeBuilder::maxDepth));
            return;
        }
        const int id = internAtDepth(rawName);
        const QString& name = names[size_t(id)];
        Key key{name, -1};
        if (depth > 0) {
            Frame& parent = frames[size_t(depth - 1)];
            if (!parent.hasChild) {
                parent.hasChild = true;
                // Text before the first child is not the element's text.
                texts.truncate(parent.textStart);
            }
            if (!parent.exact && endsInDigit[size_t(id)])
                enterExact(parent);
            if (parent.exact) {
                if (!exactKey(parent, name, &key)) {
                    fail(QStringLiteral("more than %1 sibling elements named %2").arg(XmlTreeBuilder::maxSuffix + 1).arg(name));
                    return;
                }
            } else {
                // No name here ends in a digit, so a numbered key can only
                // come from its own name: the n-th "N" is N, N1, N2 …
                const int n = parent.counts.take(id);
                if (n > XmlTreeBuilder::maxSuffix) {
                    fail(QStringLiteral("more than %1 sibling elements named %2").arg(XmlTreeBuilder::maxSuffix + 1).arg(name));
                    return;
                }
                key.suffix = n == 0 ? -1 : n;
            }
        }
        if (size_t(depth) == frames.size())
            frames.emplace_back();
        Frame& f = frames[size_t(depth++)];
        f.key = std::move(key);
        f.children.clear();
        f.hasChild = false;
        f.textStart = texts.size();
        f.counts.clear();
        f.exact.reset();
    }

    // Long lists grow in large steps: every step moves all children so far.
    static Node::Data::Entry& nextChild(Frame& parent)
    {
        auto& c = parent.children;
        if (c.size() == c.capacity())
            c.reserve(std::max<size_t>(16, c.capacity() * 4));
        return c.emplace_back();
    }

    void end()
    {
        if (depth == 0)
            return;
        Frame& f = frames[size_t(--depth)];
        Node::Data::Entry& e = depth == 0 ? root->entries().emplace_back() : nextChild(frames[size_t(depth - 1)]);
        e.key = std::move(f.key);
        if (f.hasChild) {
            Node::Data* map = arena->makeMap();
            map->entries().assign(std::make_move_iterator(f.children.begin()), std::make_move_iterator(f.children.end()));
            f.children.clear();
            NodeAccess::linkMap(e.value, map);
        } else {
            NodeAccess::linkTextSlice(e.value, arena, f.textStart, texts.size() - f.textStart);
        }
    }

    void characters(const char* s, int len)
    {
        // Text between children is dropped, so only a leaf collects it.
        if (depth > 0 && !frames[size_t(depth - 1)].hasChild)
            texts.append(s, len);
    }
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char**)
{
    static_cast<BuildState*>(user)->start(name);
}

void XMLCALL onEnd(void* user, const XML_Char*)
{
    static_cast<BuildState*>(user)->end();
}

void XMLCALL onCharacters(void* user, const XML_Char* s, int len)
{
    static_cast<BuildState*>(user)->characters(s, len);
}

} // namespace

ParsedTree XmlTreeBuilder::parse(const QByteArray& xml)
{
    return parse(xml.constData(), xml.size());
}

ParsedTree XmlTreeBuilder::parse(const char* data, qsizetype size)
{
    BuildState state(size);
    // No forced encoding: the document's own declaration holds, UTF-8 otherwise.
    state.parser = XML_ParserCreate(nullptr);
    if (!state.parser)
        return ParsedTree::failure(QStringLiteral("out of memory for the XML parser"));
    XML_SetUserData(state.parser, &state);
    XML_SetElementHandler(state.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(state.parser, onCharacters);
    state.texts.reserve(size / 2);

    // expat takes int lengths; feed large answers in pieces.
    constexpr qsizetype chunk = 1 << 30;
    XML_Status status = XML_STATUS_OK;
    qsizetype offset = 0;
    do {
        const qsizetype n = std::min(chunk, size - offset);
        const bool last = offset + n >= size;
        status = XML_Parse(state.parser, data + offset, int(n), last ? XML_TRUE : XML_FALSE);
        offset += n;
    } while (status == XML_STATUS_OK && offset < size);

    if (status != XML_STATUS_OK && state.error.isEmpty()) {
        state.error = QStringLiteral("XML error at line %1, column %2: %3")
                          .arg(XML_GetCurrentLineNumber(state.parser))
                          .arg(XML_GetCurrentColumnNumber(state.parser))
                          .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(state.parser))));
    }
    XML_ParserFree(state.parser);
    if (!state.error.isEmpty())
        return ParsedTree::failure(state.error);
    // Give back what the text buffer reserved but did not use.
    if (state.texts.capacity() > 2 * state.texts.size() + 4096)
        state.texts.squeeze();
    // The root takes over the state's count of the arena.
    Node tree;
    NodeAccess::linkMap(tree, state.root);
    state.arena = nullptr;
    return ParsedTree::success(tree);
}
