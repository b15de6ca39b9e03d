#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

// One node of a response tree: text or a map of text keys (from XML), and
// from JSON answers also a list, a number, a boolean or null. An exchange's
// raw answer travels as a Bytes node; "no data" is a None node.
//
// Nodes are cheap to copy (shared, copy-on-write). A map keeps its keys in
// insertion order, which is its "own enumeration order"; lookups by key are
// constant time.
class Node final
{
public:
    enum class Kind { None, Text, Map, List, Number, Bool, Null, Bytes };

    Node() = default;   // None
    Node(const Node& o) : m_kind(o.m_kind), m_length(o.m_length), m_value(o.m_value), d(o.d)
    {
        if (d)
            retain(d);
    }
    Node(Node&& o) noexcept : m_kind(o.m_kind), m_length(o.m_length), m_value(o.m_value), d(o.d)
    {
        o.m_kind = Kind::None;
        o.d = nullptr;
    }
    Node& operator=(const Node& o)
    {
        Node copy(o);
        swap(copy);
        return *this;
    }
    Node& operator=(Node&& o) noexcept
    {
        Node moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Node()
    {
        if (d)
            release(d);
    }
    static Node text(const QString& t);
    static Node map();
    static Node list();
    static Node number(double v);
    // A JSON integer, kept exact (a double holds only 53 bits).
    static Node integer(qint64 v);
    static Node boolean(bool v);
    static Node jsonNull();
    static Node bytes(const QByteArray& b);

    Kind kind() const;
    bool isNone() const { return kind() == Kind::None; }
    bool isText() const { return kind() == Kind::Text; }
    bool isMap() const { return kind() == Kind::Map; }
    bool isList() const { return kind() == Kind::List; }
    bool isBytes() const { return kind() == Kind::Bytes; }

    // The text of a Text node; "" for any other kind.
    QString toText() const;
    QByteArray toBytes() const;   // Bytes payload, or the UTF-8 of a Text
    double toNumber() const;
    // The integer of an integer Number node; a fractional one is truncated
    // (saturated), any other kind gives 0.
    qint64 toInteger() const;
    bool isInteger() const { return m_kind == Kind::Number && m_length == kIntegerTag; }
    bool toBool() const;

    // Map access. On a node that is not a map these read as empty and the
    // mutators turn the node into an empty map first.
    int size() const;   // children of a map or list
    bool contains(const QString& key) const;
    Node value(const QString& key) const;   // None when absent
    void insert(const QString& key, const Node& child);   // replaces in place
    void remove(const QString& key);
    QStringList keys() const;   // insertion order

    // List access (JSON lists).
    QList<Node> items() const;
    void append(const Node& child);

    // Path operations on a map: components separated by "/".
    Node getObjectByKey(const QString& path) const;
    Node getObjectByKey(const QString& path, Kind targetClass) const;
    // The node at path, or the text "" where the walk finds nothing.
    Node getStringByKey(const QString& path) const;
    // Convenience for the common case: the text at path, "" otherwise.
    QString stringByKey(const QString& path) const { return getStringByKey(path).toText(); }
    // The children of the map at path in allSortedKeys order; empty otherwise.
    QList<Node> getArrayByString(const QString& path) const;
    // "Element", "Element1" … "Element(n-1)" for lists, else keys().
    QStringList allSortedKeys() const;

    // A JSON rendering: maps as objects in map order, text as strings, JSON
    // kinds as themselves, bytes as {"base64": …}, None as null.
    QJsonValue toJson() const;
    QByteArray toJsonText(bool indented = false) const;   // keys in map order
    static Node fromJson(const QJsonValue& v);

    bool operator==(const Node& other) const;
    bool operator!=(const Node& other) const { return !(*this == other); }

    struct Data;

private:
    friend struct NodeAccess;   // the tree builders' direct path
    Data& detach();
    void become(Kind k);
    void writeJson(QByteArray& out, bool indented, int depth) const;
    void swap(Node& o) noexcept
    {
        std::swap(m_kind, o.m_kind);
        std::swap(m_length, o.m_length);
        std::swap(m_value, o.m_value);
        std::swap(d, o.d);
    }
    static void retain(Data* data);
    static void release(Data* data);

    union Scalar {
        qint64 offset = 0;
        double number;
        qint64 integer;
        bool flag;
    };
    static constexpr qint32 kIntegerTag = 1;   // in m_length of a Number node
    Kind m_kind = Kind::None;
    qint32 m_length = 0;   // Text: the length of a UTF-8 slice of a shared buffer; -1: own text.
                           // Number: kIntegerTag when m_value holds an integer
    Scalar m_value;
    // Maps, lists, bytes and texts; counted by hand (see nodedata.h) so a
    // parsed tree's inner links cost nothing to make or to drop.
    Data* d = nullptr;
};
