#pragma once

#include "core/tree/arenapool.h"
#include "core/tree/textbuffer.h"
#include "core/tree/node.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstring>
#include <span>
#include <variant>
#include <vector>

// The storage behind Node, shared by Node and the tree builders: a map is an
// array of entries in insertion order with a hash index made on first use;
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

    using Entries = std::vector<Entry>;
    using Items = std::vector<Node>;
    enum Alternative { TextData, BytesData, MapData, ListData };
    // The entries of a parsed map: in its arena, right after the map.
    struct PooledEntries
    {
        const Entry* first;
        size_t count;
    };

    explicit Data(Alternative a)
    {
        switch (a) {
        case TextData: payload.emplace<QString>(); break;
        case BytesData: payload.emplace<QByteArray>(); break;
        case MapData: payload.emplace<Entries>(); break;
        case ListData: payload.emplace<Items>(); break;
        }
    }
    explicit Data(PooledEntries e) : payload(e) {}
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
    // buffer that text slices point into; a map's entries (to change: maps
    // on the heap only); a list's items.
    QString& text() { return std::get<QString>(payload); }
    const QString& text() const { return std::get<QString>(payload); }
    QByteArray& bytes() { return std::get<QByteArray>(payload); }
    const QByteArray& bytes() const { return std::get<QByteArray>(payload); }
    Entries& entries() { return std::get<Entries>(payload); }
    std::span<const Entry> entryList() const
    {
        if (const auto* p = std::get_if<PooledEntries>(&payload))
            return {p->first, p->count};
        const Entries& e = std::get<Entries>(payload);
        return {e.data(), e.size()};
    }
    Items& items() { return std::get<Items>(payload); }
    const Items& items() const { return std::get<Items>(payload); }

    qsizetype find(QStringView key) const;
    void appendEntry(Key key, const Node& value);
    void dropIndex() { delete index.exchange(nullptr); }

private:
    static constexpr qsizetype kLinearLimit = 8;
    std::variant<QString, QByteArray, Entries, Items, PooledEntries> payload;
    const Index* ensureIndex() const;
    mutable std::atomic<Index*> index{nullptr};
};

struct Node::Data::Arena
{
    Arena(size_t firstBlockBytes, size_t textBytes) : pool(firstBlockBytes), textStore(textBytes)
    {
        texts.pooled = true;
        texts.arena = this;
    }
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // A map of count entries in the pool, moved there bit by bit: the
    // builder's entries hold nothing that a copy would have to count. The
    // caller links it into the tree.
    Data* makeMap(const Entry* entries, size_t count)
    {
        void* at = pool.take(sizeof(Data) + count * sizeof(Entry), alignof(Data));
        auto* first = reinterpret_cast<Entry*>(static_cast<char*>(at) + sizeof(Data));
        if (count)
            std::memcpy(static_cast<void*>(first), entries, count * sizeof(Entry));
        Data* m = new (at) Data(PooledEntries{first, count});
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
    // Maps, their entries and the element names that keys are raw views of.
    ArenaPool pool;
    // All leaf texts of the document, as UTF-8; leaves are slices of it.
    TextBuffer textStore;
    Data texts{BytesData};   // a raw view of textStore once the tree is built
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
