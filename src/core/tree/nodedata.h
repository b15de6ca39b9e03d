#pragma once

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
struct Node::Data
{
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
    // A copy lives on the ordinary heap, whatever the original used.
    Data(const Data& o) : payload(o.payload) {}
    Data& operator=(const Data&) = delete;
    ~Data() { delete index.load(std::memory_order_relaxed); }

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

// Direct construction for the tree builders.
struct NodeAccess
{
    static Node textSlice(const std::shared_ptr<Node::Data>& buffer, qsizetype offset, qsizetype length)
    {
        Node n;
        n.m_kind = Node::Kind::Text;
        n.m_utf8 = true;
        n.m_offset = offset;
        n.m_length = qint32(length);
        n.d = buffer;
        return n;
    }
    static Node map(std::shared_ptr<Node::Data> data)
    {
        Node n;
        n.m_kind = Node::Kind::Map;
        n.d = std::move(data);
        return n;
    }
    static Node::Data* data(const Node& n) { return n.d.get(); }
};
