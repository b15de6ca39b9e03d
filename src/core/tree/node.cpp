#include "core/tree/node.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

// Small maps are searched linearly; the hash index is built only once a map
// grows past this size, which keeps the many tiny maps of an answer cheap.
static constexpr qsizetype kIndexThreshold = 8;

struct Node::Data
{
    Kind kind = Kind::None;
    QString text;
    QByteArray bytes;
    double number = 0;
    bool flag = false;
    // Map: keys and children side by side in insertion order; list: children only.
    QList<QString> keys;
    QList<Node> children;
    QHash<QString, qsizetype> index;   // filled only past kIndexThreshold

    qsizetype find(const QString& key) const
    {
        if (!index.isEmpty())
            return index.value(key, -1);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys.at(i) == key)
                return i;
        }
        return -1;
    }

    void rebuildIndex()
    {
        index.clear();
        if (keys.size() <= kIndexThreshold)
            return;
        index.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            index.insert(keys.at(i), i);
    }
};

namespace {
const QString& emptyString()
{
    static const QString s;
    return s;
}
const QString& elementName() { static const QString s = QStringLiteral("Element"); return s; }
const QString& lowerElementName() { static const QString s = QStringLiteral("element"); return s; }

std::shared_ptr<Node::Data> makeData(Node::Kind k)
{
    auto d = std::make_shared<Node::Data>();
    d->kind = k;
    return d;
}
} // namespace

Node::Node() = default;
Node::Node(std::shared_ptr<Data> data) : d(std::move(data)) {}

Node Node::text(const QString& t)
{
    auto data = makeData(Kind::Text);
    data->text = t;
    return Node(std::move(data));
}

Node Node::map() { return Node(makeData(Kind::Map)); }
Node Node::list() { return Node(makeData(Kind::List)); }

Node Node::number(double v)
{
    auto data = makeData(Kind::Number);
    data->number = v;
    return Node(std::move(data));
}

Node Node::boolean(bool v)
{
    auto data = makeData(Kind::Bool);
    data->flag = v;
    return Node(std::move(data));
}

Node Node::jsonNull() { return Node(makeData(Kind::Null)); }

Node Node::bytes(const QByteArray& b)
{
    auto data = makeData(Kind::Bytes);
    data->bytes = b;
    return Node(std::move(data));
}

Node::Kind Node::kind() const { return d ? d->kind : Kind::None; }

QString Node::toText() const { return kind() == Kind::Text ? d->text : emptyString(); }

QByteArray Node::toBytes() const
{
    switch (kind()) {
    case Kind::Bytes: return d->bytes;
    case Kind::Text: return d->text.toUtf8();
    default: return {};
    }
}

double Node::toNumber() const { return kind() == Kind::Number ? d->number : 0.0; }
bool Node::toBool() const { return kind() == Kind::Bool && d->flag; }

Node::Data& Node::detach()
{
    if (!d)
        d = makeData(Kind::None);
    else if (d.use_count() > 1)
        d = std::make_shared<Data>(*d);
    return *d;
}

int Node::size() const
{
    const Kind k = kind();
    return k == Kind::Map || k == Kind::List ? int(d->children.size()) : 0;
}

bool Node::contains(const QString& key) const { return isMap() && d->find(key) >= 0; }

Node Node::value(const QString& key) const
{
    if (!isMap())
        return {};
    const qsizetype i = d->find(key);
    return i >= 0 ? d->children.at(i) : Node();
}

void Node::insert(const QString& key, const Node& child)
{
    if (!isMap())
        d = makeData(Kind::Map);
    Data& data = detach();
    const qsizetype i = data.find(key);
    if (i >= 0) {
        data.children[i] = child;
        return;
    }
    data.keys.append(key);
    data.children.append(child);
    if (!data.index.isEmpty())
        data.index.insert(key, data.keys.size() - 1);
    else if (data.keys.size() > kIndexThreshold)
        data.rebuildIndex();
}

void Node::remove(const QString& key)
{
    if (!isMap()) {
        d = makeData(Kind::Map);
        return;
    }
    const qsizetype i = d->find(key);
    if (i < 0)
        return;
    Data& data = detach();
    data.keys.removeAt(i);
    data.children.removeAt(i);
    data.rebuildIndex();
}

QStringList Node::keys() const { return isMap() ? d->keys : QStringList(); }

QList<Node> Node::items() const { return isList() ? d->children : QList<Node>(); }

void Node::append(const Node& child)
{
    if (!isList())
        d = makeData(Kind::List);
    detach().children.append(child);
}

Node Node::getObjectByKey(const QString& path) const
{
    // Every component, the last one included, must be looked up in a map.
    const Node* current = this;
    Node hold;
    qsizetype start = 0;
    for (;;) {
        if (!current->isMap())
            return {};
        const qsizetype slash = path.indexOf(u'/', start);
        const QString component = path.mid(start, slash < 0 ? -1 : slash - start);
        const qsizetype i = current->d->find(component);
        if (i < 0)
            return {};
        if (slash < 0)
            return current->d->children.at(i);
        hold = current->d->children.at(i);
        current = &hold;
        start = slash + 1;
    }
}

Node Node::getObjectByKey(const QString& path, Kind targetClass) const
{
    Node n = getObjectByKey(path);
    return n.kind() == targetClass ? n : Node();
}

Node Node::getStringByKey(const QString& path) const
{
    Node n = getObjectByKey(path);
    return n.isNone() ? Node::text(QString()) : n;
}

QList<Node> Node::getArrayByString(const QString& path) const
{
    const Node n = getObjectByKey(path);
    QList<Node> result;
    if (!n.isMap())
        return result;
    const QStringList order = n.allSortedKeys();
    result.reserve(order.size());
    for (const QString& key : order) {
        // A list that mixes "Element" with other names names children that
        // do not exist; those are left out rather than given as empty.
        const qsizetype i = n.d->find(key);
        if (i >= 0)
            result.append(n.d->children.at(i));
    }
    return result;
}

QStringList Node::allSortedKeys() const
{
    if (!isMap())
        return {};
    const QString* base = nullptr;
    if (d->find(elementName()) >= 0)
        base = &elementName();
    else if (d->find(lowerElementName()) >= 0)
        base = &lowerElementName();
    if (!base)
        return d->keys;
    const qsizetype n = d->keys.size();
    QStringList result;
    result.reserve(n);
    result.append(*base);
    for (qsizetype i = 1; i < n; ++i)
        result.append(*base + QString::number(i));
    return result;
}

QJsonValue Node::toJson() const
{
    switch (kind()) {
    case Kind::None:
    case Kind::Null: return QJsonValue(QJsonValue::Null);
    case Kind::Text: return d->text;
    case Kind::Number: return d->number;
    case Kind::Bool: return d->flag;
    case Kind::Bytes: {
        QJsonObject o;
        o.insert(QStringLiteral("base64"), QString::fromLatin1(d->bytes.toBase64()));
        return o;
    }
    case Kind::Map: {
        QJsonObject o;
        for (qsizetype i = 0; i < d->keys.size(); ++i)
            o.insert(d->keys.at(i), d->children.at(i).toJson());
        return o;
    }
    case Kind::List: {
        QJsonArray a;
        for (const Node& c : d->children)
            a.append(c.toJson());
        return a;
    }
    }
    return {};
}

namespace {
void writeJsonString(QByteArray& out, const QString& s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double v)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0) {
        out += QByteArray::number(qint64(v));
        return;
    }
    out += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

void writeJson(QByteArray& out, const Node& n, bool indented, int depth)
{
    const auto newline = [&](int level) {
        if (indented) {
            out += '\n';
            out += QByteArray(level * 4, ' ');
        }
    };
    switch (n.kind()) {
    case Node::Kind::None:
    case Node::Kind::Null: out += "null"; return;
    case Node::Kind::Text: writeJsonString(out, n.toText()); return;
    case Node::Kind::Number: writeNumber(out, n.toNumber()); return;
    case Node::Kind::Bool: out += n.toBool() ? "true" : "false"; return;
    case Node::Kind::Bytes:
        out += indented ? "{\"base64\": \"" : "{\"base64\":\"";
        out += n.toBytes().toBase64();
        out += "\"}";
        return;
    case Node::Kind::Map: {
        const QStringList keys = n.keys();
        if (keys.isEmpty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const QString& k : keys) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            writeJsonString(out, k);
            out += indented ? ": " : ":";
            writeJson(out, n.value(k), indented, depth + 1);
        }
        newline(depth);
        out += '}';
        return;
    }
    case Node::Kind::List: {
        const QList<Node> items = n.items();
        if (items.isEmpty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Node& c : items) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            writeJson(out, c, indented, depth + 1);
        }
        newline(depth);
        out += ']';
        return;
    }
    }
}
} // namespace

QByteArray Node::toJsonText(bool indented) const
{
    QByteArray out;
    writeJson(out, *this, indented, 0);
    return out;
}

Node Node::fromJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return jsonNull();
    case QJsonValue::Bool: return boolean(v.toBool());
    case QJsonValue::Double: return number(v.toDouble());
    case QJsonValue::String: return text(v.toString());
    case QJsonValue::Array: {
        Node l = list();
        const QJsonArray a = v.toArray();
        Data& data = l.detach();
        data.children.reserve(a.size());
        for (const QJsonValue& e : a)
            data.children.append(fromJson(e));
        return l;
    }
    case QJsonValue::Object: {
        Node m = map();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), fromJson(it.value()));
        return m;
    }
    case QJsonValue::Undefined: break;
    }
    return {};
}

bool Node::operator==(const Node& other) const
{
    if (d == other.d)
        return true;
    const Kind k = kind();
    if (k != other.kind())
        return false;
    switch (k) {
    case Kind::None:
    case Kind::Null: return true;
    case Kind::Text: return d->text == other.d->text;
    case Kind::Number: return d->number == other.d->number;
    case Kind::Bool: return d->flag == other.d->flag;
    case Kind::Bytes: return d->bytes == other.d->bytes;
    case Kind::List: return d->children == other.d->children;
    case Kind::Map: {
        // Maps compare as maps: same keys with equal children, in any order.
        if (d->keys.size() != other.d->keys.size())
            return false;
        for (qsizetype i = 0; i < d->keys.size(); ++i) {
            const qsizetype j = other.d->find(d->keys.at(i));
            if (j < 0 || d->children.at(i) != other.d->children.at(j))
                return false;
        }
        return true;
    }
    }
    return false;
}
