#pragma once

#include "core/tree/node.h"

#include <QByteArray>
#include <QString>
#include <atomic>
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

    QString text;                // Text written by the caller
    QByteArray bytes;            // Bytes payload, or the UTF-8 buffer text slices point into
    std::vector<Entry> entries;  // Map
    std::vector<Node> items;     // List

    Data() = default;
    Data(const Data& o) : text(o.text), bytes(o.bytes), entries(o.entries), items(o.items) {}
    Data& operator=(const Data&) = delete;
    ~Data() { delete index.load(std::memory_order_relaxed); }

    qsizetype find(QStringView key) const;
    void appendEntry(Key key, const Node& value);
    void dropIndex() { delete index.exchange(nullptr); }

private:
    static constexpr qsizetype kLinearLimit = 8;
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
