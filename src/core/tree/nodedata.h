#pragma once

#include "core/tree/blockcache.h"
#include "core/tree/node.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory_resource>
#include <variant>
#include <vector>

// The storage behind Node, shared by Node and the tree builders: a map is a
// vector of entries in insertion order with a hash index made on first use;
// keys of numbered siblings are kept as base name and number, so a list of
// many "Element" children needs no text per key.
//
// Data made by hand lives on the heap with its own count. A parsed tree's
// data lives in the tree's arena instead: one count for the whole tree,
// links inside it are not counted, nothing in it is freed alone and it is
// never changed (a change works on a heap copy).
struct Node::Data
{
    struct Arena;

    struct Key
    {
        QString base;
        int suffix = -1;   // -1: the key is base itself

        bool equals(QStringView key) const;
        QString toString() const;
        quint64 hash() const;
        static quint64 hash(QStringView key);
        bool operator==(const Key& o) const;
    };
    struct Entry
    {
        Key key;
        Node value;
    };
    struct Index
    {
        std::vector<qint32> slots;
        quint64 mask = 0;
        Index* next = nullptr;   // the arena's list of indexes made for its maps
    };

    using Entries = std::pmr::vector<Entry>;   // a parsed tree keeps these in its own pool
    using Items = std::vector<Node>;
    enum Alternative { TextData, BytesData, MapData, ListData };

    explicit Data(Alternative a, std::pmr::memory_resource* pool = std::pmr::get_default_resource())
    {
        switch (a) {
        case TextData: payload.emplace<QString>(); break;
        case BytesData: payload.emplace<QByteArray>(); break;
        case MapData: payload.emplace<Entries>(pool); break;
        case ListData: payload.emplace<Items>(); break;
        }
    }
    // An empty map whose entries come from pool.
    explicit Data(std::pmr::memory_resource* pool) : payload(std::in_place_type<Entries>, pool) {}
    // A copy lives on the ordinary heap, whatever the original used. Keys
    // copied from a parsed tree still point into its arena's names.
    Data(const Data& o);
    Data& operator=(const Data&) = delete;
    ~Data();

    mutable std::atomic<int> refs{1};   // heap data only
    bool pooled = false;                // lives in arena's pool and is counted by it
    // Pooled: the arena. Heap: the arena that some of this map's keys,
    // copied from a parsed tree, point into, held for them.
    Arena* arena = nullptr;

    // Text written by the caller; the bytes of a Bytes node or the UTF-8
    // buffer that text slices point into; a map's entries; a list's items.
    QString& text() { return std::get<QString>(payload); }
    const QString& text() const { return std::get<QString>(payload); }
    QByteArray& bytes() { return std::get<QByteArray>(payload); }
    const QByteArray& bytes() const { return std::get<QByteArray>(payload); }
    Entries& entries() { return std::get<Entries>(payload); }
    const Entries& entries() const { return std::get<Entries>(payload); }
    Items& items() { return std::get<Items>(payload); }
    const Items& items() const { return std::get<Items>(payload); }

    qsizetype find(QStringView key) const;
    void appendEntry(Key key, const Node& value);
    void dropIndex() { delete index.exchange(nullptr); }

private:
    static constexpr qsizetype kLinearLimit = 8;
    std::variant<QString, QByteArray, Entries, Items> payload;
    const Index* ensureIndex() const;
    mutable std::atomic<Index*> index{nullptr};
};

struct Node::Data::Arena
{
    explicit Arena(size_t initialSize) : pool(initialSize, BlockCache::instance())
    {
        texts.pooled = true;
        texts.arena = this;
    }
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Placement in the pool; the caller links it into the tree.
    Data* makeMap()
    {
        Data* m = new (pool.allocate(sizeof(Data), alignof(Data))) Data(&pool);
        m->pooled = true;
        m->arena = this;
        return m;
    }
    void retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    std::atomic<int> refs{1};
    std::pmr::monotonic_buffer_resource pool;
    // All leaf texts of the document, as UTF-8; leaves are slices of it.
    Data texts{BytesData};
    // Element names; keys in the tree are raw views of these.
    std::vector<QString> names;
    std::atomic<Index*> indexes{nullptr};
};

// Direct construction for the tree builders.
struct NodeAccess
{
    // Makes the empty node n an uncounted link to a slice of the arena's texts.
    static void linkTextSlice(Node& n, Node::Data::Arena* arena, qsizetype offset, qsizetype length)
    {
        n.m_kind = Node::Kind::Text;
        n.m_value.offset = offset;
        n.m_length = qint32(length);
        n.d = &arena->texts;
    }
    // Makes the empty node n an uncounted link to a map in an arena.
    static void linkMap(Node& n, Node::Data* data)
    {
        n.m_kind = Node::Kind::Map;
        n.d = data;
    }
    // Drops a link without counting it down.
    static void forget(Node& n) { n.d = nullptr; }
    static Node::Data* data(const Node& n) { return n.d; }
};
