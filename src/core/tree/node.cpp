/*
 * Implements a copy-on-write response tree: building nodes, looking them up by key or path,
 * changing, comparing and writing them as JSON. Payloads live in Node::Data, either counted one by
 * one or pooled in an arena that is counted as a whole. The mutators go through detach(), which
 * copies shared or pooled data before a write, while readers use the data as it is. A map is a
 * list of entries in insertion order, scanned when small and otherwise searched through a hash
 * index built at the first lookup. A key may be stored as a base and a number, which is joined to
 * text only when needed.
 */
#include "core/tree/node.h"

#include "core/tree/nodedata.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <cmath>
#include <limits>

// ---- keys -------------------------------------------------------------------

namespace {
// Expects n >= 0. Both 0 and 9 give 1; 123 is divided to 12 and then 1, which gives 3.
int digitCount(int n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Writes the decimal digits of n (n >= 0) ending at end; returns the start.
char16_t* writeDigits(int n, char16_t* end)
{
    // The body runs once even for 0, which is thus written as one digit.
    do {
        *--end = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    return end;
}

constexpr quint64 kFnvBasis = 1469598103934665603ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

// Continues from h one UTF-16 unit at a time, so hashing a base and then its digits gives the same
// value as hashing the joined text. Key::hash() depends on this.
quint64 fnv(quint64 h, QStringView s)
{
    for (const QChar c : s) {
        h ^= c.unicode();
        h *= kFnvPrime;
    }
    return h;
}

const QString& emptyString()
{
    static const QString s;
    return s;
}
} // namespace

// Compares without building the joined text. Base "Element" with suffix 12 matches "Element12":
// the length is 7 + 2, the start is the base and the remaining "12" equals the written digits. A
// negative suffix means that the base is the whole key.
bool Node::Data::Key::equals(QStringView key) const
{
    if (suffix < 0)
        return QStringView(base) == key;
    const int digits = digitCount(suffix);
    if (key.size() != base.size() + digits || !key.startsWith(base))
        return false;
    // A non-negative 32-bit int has at most 10 digits, so 12 units are enough.
    char16_t buf[12];
    char16_t* start = writeDigits(suffix, buf + 12);
    return key.sliced(base.size()) == QStringView(start, buf + 12);
}

// A QString made over foreign characters reports a capacity of 0, which is how such a base is told
// from one that owns its text and can simply be shared.
QString Node::Data::Key::toString() const
{
    if (suffix >= 0)
        return base + QString::number(suffix);
    // A raw view into an arena's names must not outlive the arena.
    return base.isEmpty() || base.capacity() > 0 ? base : QString(base.constData(), base.size());
}

quint64 Node::Data::Key::hash(QStringView key)
{
    return fnv(kFnvBasis, key);
}

// Must give the same value as hash(toString()): the index is filled with this overload and probed
// with the one that takes plain text.
quint64 Node::Data::Key::hash() const
{
    quint64 h = fnv(kFnvBasis, base);
    if (suffix >= 0) {
        char16_t buf[12];
        char16_t* start = writeDigits(suffix, buf + 12);
        h = fnv(h, QStringView(start, buf + 12));
    }
    return h;
}

// The same text can be split in two ways: base "a1" with suffix 2 and base "a" with suffix 12 both
// spell "a12". When the cheap comparisons don't settle it, the other key is therefore joined and
// compared as text.
bool Node::Data::Key::operator==(const Key& o) const
{
    if (suffix < 0 && o.suffix < 0)
        return base == o.base;
    if (suffix == o.suffix && base == o.base)
        return true;
    return equals(o.toString());
}

// ---- storage --------------------------------------------------------------------

Node::Data::Data(const Data& o) : arena(o.arena), payload(o.payload)
{
    if (const auto* p = std::get_if<PooledEntries>(&payload)) {
        // Taken by value because emplace() destroys the payload's current member, the one p points
        // to, before it builds the vector.
        const PooledEntries from = *p;
        payload.emplace<Entries>(from.first, from.first + from.count);
    }
    // Copied keys may still refer to names in the arena, so the copy keeps it alive. The
    // destructor gives this count back.
    if (arena)
        arena->retain();
}

Node::Data::~Data()
{
    delete index.load(std::memory_order_relaxed);
    if (arena && !pooled)
        arena->release();
}

// Frees the indexes that ensureIndex() linked in for pooled maps; they come from the heap, not
// from the pool.
Node::Data::Arena::~Arena()
{
    // Nothing else in the pool holds anything outside it.
    for (Index* i = indexes.load(std::memory_order_acquire); i;) {
        // Read before the delete, which takes the link with it.
        Index* next = i->next;
        delete i;
        i = next;
    }
}

// A handle to pooled data counts on the arena, so one handle to an inner node keeps the whole
// parsed tree alive. The relaxed increment is enough because the caller already holds the data
// through another handle.
void Node::retain(Data* data)
{
    if (data->pooled)
        data->arena->retain();
    else
        data->refs.fetch_add(1, std::memory_order_relaxed);
}

// The last holder deletes unpooled data. acq_rel makes what the other holders did with the data
// happen before that delete.
void Node::release(Data* data)
{
    if (data->pooled)
        data->arena->release();
    else if (data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete data;
}

// Builds an open-addressing table of entry positions, with -1 for an empty slot. Its size is a
// power of two, so that the mask can stand in for a modulo, and at least twice the number of
// entries, so that a probe always ends at an empty slot. For 20 entries the size grows from 16
// over 32 to 64, and the mask is 63.
const Node::Data::Index* Node::Data::ensureIndex() const
{
    if (Index* existing = index.load(std::memory_order_acquire))
        return existing;
    const std::span<const Entry> list = entryList();
    auto* made = new Index;
    quint64 size = 16;
    while (size < quint64(list.size()) * 2)
        size <<= 1;
    made->slots.assign(size, -1);
    made->mask = size - 1;
    // Filled in list order: of two equal keys the earlier one is met first when probing, just as
    // in a linear scan.
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        quint64 pos = list[size_t(i)].key.hash() & made->mask;
        while (made->slots[pos] != -1)
            pos = (pos + 1) & made->mask;
        made->slots[pos] = qint32(i);
    }
    // Readers on several threads may race to build it; one copy wins.
    Index* expected = nullptr;
    // On failure, expected receives the index the other thread has published, and that one is
    // returned.
    if (!index.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        delete made;
        return expected;
    }
    if (pooled) {
        // Pooled data is never destroyed by itself; its arena frees the index.
        Index* head = arena->indexes.load(std::memory_order_relaxed);
        // A failed exchange loads the new head, so next has to be set again in each round.
        do {
            made->next = head;
        } while (!arena->indexes.compare_exchange_weak(head, made, std::memory_order_acq_rel));
    }
    return made;
}

// Returns the position of the entry, or -1. In the indexed case an empty slot proves the key
// absent: colliding keys sit in the slots that follow without a gap, and entries are never taken
// out of an index one by one.
qsizetype Node::Data::find(QStringView key) const
{
    const std::span<const Entry> list = entryList();
    const qsizetype n = qsizetype(list.size());
    if (n <= kLinearLimit) {
        for (qsizetype i = 0; i < n; ++i) {
            if (list[size_t(i)].key.equals(key))
                return i;
        }
        return -1;
    }
    const Index* idx = ensureIndex();
    quint64 pos = Key::hash(key) & idx->mask;
    for (qint32 slot; (slot = idx->slots[pos]) != -1; pos = (pos + 1) & idx->mask) {
        if (list[size_t(slot)].key.equals(key))
            return slot;
    }
    return -1;
}

// The caller must have made sure that the key is absent and that the data is its own to change;
// insert() does both. An existing index is kept up to date while it is at most half full: with 64
// slots the 32nd entry still goes in, and the 33rd (66 > 64) drops the index.
void Node::Data::appendEntry(Key key, const Node& value)
{
    entries().push_back({std::move(key), value});
    Index* idx = index.load(std::memory_order_relaxed);
    if (!idx)
        return;
    if (quint64(entries().size()) * 2 > idx->slots.size()) {
        dropIndex();   // made again, larger, when next needed
        return;
    }
    quint64 pos = entries().back().key.hash() & idx->mask;
    while (idx->slots[pos] != -1)
        pos = (pos + 1) & idx->mask;
    idx->slots[pos] = qint32(entries().size() - 1);
}

// ---- node ----------------------------------------------------------------------

Node Node::text(const QString& t)
{
    Node n;
    n.m_kind = Kind::Text;
    n.m_length = -1;
    n.d = new Data(Data::TextData);
    n.d->text() = t;
    return n;
}

Node Node::map()
{
    Node n;
    n.become(Kind::Map);
    return n;
}

Node Node::list()
{
    Node n;
    n.become(Kind::List);
    return n;
}

Node Node::number(double v)
{
    Node n;
    n.m_kind = Kind::Number;
    n.m_value.number = v;
    return n;
}

Node Node::integer(qint64 v)
{
    Node n;
    n.m_kind = Kind::Number;
    n.m_length = kIntegerTag;
    n.m_value.integer = v;
    return n;
}

Node Node::boolean(bool v)
{
    Node n;
    n.m_kind = Kind::Bool;
    n.m_value.flag = v;
    return n;
}

Node Node::jsonNull()
{
    Node n;
    n.m_kind = Kind::Null;
    return n;
}

Node Node::bytes(const QByteArray& b)
{
    Node n;
    n.m_kind = Kind::Bytes;
    n.d = new Data(Data::BytesData);
    n.d->bytes() = b;
    return n;
}

// Discards whatever the node held and starts an empty container. Any kind but List gets map data,
// so only Map and List make sense here. m_length is cleared because it carries a tag or a length
// for other kinds.
void Node::become(Kind k)
{
    m_kind = k;
    m_length = 0;
    m_value.offset = 0;
    Data* old = std::exchange(d, new Data(k == Kind::List ? Data::ListData : Data::MapData));
    if (old)
        release(old);
}

Node::Kind Node::kind() const { return m_kind; }

QString Node::toText() const
{
    if (m_kind != Kind::Text)
        return emptyString();
    // Offset and length count UTF-8 bytes, not characters. The slice is decoded again at each
    // call.
    if (m_length >= 0)
        return QString::fromUtf8(d->bytes().constData() + m_value.offset, m_length);
    return d->text();
}

// A slice is copied out, so the result doesn't depend on the shared buffer; for kinds other than
// Bytes and Text the result is empty.
QByteArray Node::toBytes() const
{
    switch (m_kind) {
    case Kind::Bytes: return d->bytes();
    case Kind::Text:
        return m_length >= 0 ? QByteArray(d->bytes().constData() + m_value.offset, m_length) : d->text().toUtf8();
    default: return {};
    }
}

double Node::toNumber() const
{
    if (m_kind != Kind::Number)
        return 0.0;
    // Integers beyond 2^53 may be rounded here; toInteger() returns them exactly.
    return isInteger() ? double(m_value.integer) : m_value.number;
}

qint64 Node::toInteger() const
{
    if (m_kind != Kind::Number)
        return 0;
    if (isInteger())
        return m_value.integer;
    const double v = m_value.number;
    // Casting NaN or a value out of range to an integer is undefined in C++, so these cases are
    // settled before the cast. What remains is cut toward zero: -2.7 gives -2.
    if (std::isnan(v))
        return 0;
    // 2^63 is exact as a double; anything from it up does not fit.
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}
bool Node::toBool() const { return m_kind == Kind::Bool && m_value.flag; }

// Returns data that this handle alone holds and may change. d must not be null, so callers first
// make sure that the node is a map or list. The copy is shallow: its children go on sharing their
// data with the original until they are changed themselves.
Node::Data& Node::detach()
{
    // A parsed tree is never changed in place, even when this is its only handle.
    if (d->pooled || d->refs.load(std::memory_order_acquire) > 1) {
        Data* copy = new Data(*d);
        release(std::exchange(d, copy));
    }
    return *d;
}

int Node::size() const
{
    if (m_kind == Kind::Map)
        return int(d->entryList().size());
    if (m_kind == Kind::List)
        return int(d->items().size());
    return 0;
}

bool Node::contains(const QString& key) const { return m_kind == Kind::Map && d->find(key) >= 0; }

Node Node::value(const QString& key) const
{
    if (m_kind != Kind::Map)
        return {};
    const qsizetype i = d->find(key);
    return i >= 0 ? d->entryList()[size_t(i)].value : Node();
}

void Node::insert(const QString& key, const Node& child)
{
    if (m_kind != Kind::Map)
        become(Kind::Map);
    Data& data = detach();
    const qsizetype i = data.find(key);
    // Replacing only the value leaves key and position as they were, so an existing index stays
    // right.
    if (i >= 0)
        data.entries()[size_t(i)].value = child;
    else
        data.appendEntry({key, -1}, child);
}

void Node::remove(const QString& key)
{
    if (m_kind != Kind::Map) {
        become(Kind::Map);
        return;
    }
    // Searched before detach(), so that removing an absent key copies nothing. The position also
    // holds for the copy, which keeps the order.
    const qsizetype i = d->find(key);
    if (i < 0)
        return;
    Data& data = detach();
    data.entries().erase(data.entries().begin() + i);
    // Every entry after the erased one has moved down by one, so the positions stored in the index
    // no longer fit.
    data.dropIndex();
}

QStringList Node::keys() const
{
    QStringList out;
    if (m_kind != Kind::Map)
        return out;
    out.reserve(qsizetype(d->entryList().size()));
    for (const Data::Entry& e : d->entryList())
        out.append(e.key.toString());
    return out;
}

QList<Node> Node::items() const
{
    if (m_kind != Kind::List)
        return {};
    return QList<Node>(d->items().begin(), d->items().end());
}

void Node::append(const Node& child)
{
    if (m_kind != Kind::List)
        become(Kind::List);
    detach().items().push_back(child);
}

// Walks down one component at a time: "a/b" looks up "a" here and then "b" in that child. Empty
// components are not skipped: "" looks for the empty key, and "a/" looks for the empty key inside
// "a". A missing key, or a step into something that is not a map, gives None.
Node Node::getObjectByKey(const QString& path) const
{
    // Every component, the last one included, is looked up in a map.
    const Node* current = this;
    const QStringView p(path);
    qsizetype start = 0;
    for (;;) {
        if (current->m_kind != Kind::Map)
            return {};
        const qsizetype slash = p.indexOf(u'/', start);
        const QStringView component = slash < 0 ? p.sliced(start) : p.sliced(start, slash - start);
        const qsizetype i = current->d->find(component);
        if (i < 0)
            return {};
        const Node& child = current->d->entryList()[size_t(i)].value;
        if (slash < 0)
            return child;
        current = &child;
        start = slash + 1;
    }
}

// None stands both for a path that leads nowhere and for a node of another kind.
Node Node::getObjectByKey(const QString& path, Kind targetClass) const
{
    Node n = getObjectByKey(path);
    return n.kind() == targetClass ? n : Node();
}

// A map, number or null found at path is returned as it is; only None is replaced.
Node Node::getStringByKey(const QString& path) const
{
    Node n = getObjectByKey(path);
    return n.isNone() ? Node::text(QString()) : n;
}

namespace {
const QString& elementName()
{
    static const QString s = QStringLiteral("Element");
    return s;
}
const QString& lowerElementName()
{
    static const QString s = QStringLiteral("element");
    return s;
}

// The list base name of a map ("Element" or "element"), or null.
const QString* listBase(const Node::Data& d)
{
    // "Element" wins when a map has both names.
    if (d.find(elementName()) >= 0)
        return &elementName();
    if (d.find(lowerElementName()) >= 0)
        return &lowerElementName();
    return nullptr;
}
} // namespace

// A map that contains "Element" or "element" is treated as a list, and its children come back by
// number rather than by insertion order. Any other map gives all its values in map order.
QList<Node> Node::getArrayByString(const QString& path) const
{
    const Node n = getObjectByKey(path);
    QList<Node> result;
    if (n.m_kind != Kind::Map)
        return result;
    const Data& data = *n.d;
    const std::span<const Data::Entry> list = data.entryList();
    const qsizetype count = qsizetype(list.size());
    result.reserve(count);
    const QString* base = listBase(data);
    if (!base) {
        for (const Data::Entry& e : list)
            result.append(e.value);
        return result;
    }
    // The number of entries bounds the numbers asked for. A map with "Element", "Element2" and "x"
    // has 3 entries, so "Element", "Element1" and "Element2" are wanted; the first and last are
    // found, and "x" is left out.
    for (qsizetype i = 0; i < count; ++i) {
        const Data::Key wanted{*base, i == 0 ? -1 : int(i)};
        // Lists from XML hold their children in this very order.
        const Data::Entry& atPosition = list[size_t(i)];
        // Spares the search when the key is stored as base and number at its expected place. Keys
        // added through insert() are stored as whole text, so numbered ones among them go through
        // find() below.
        if (atPosition.key.suffix == wanted.suffix && atPosition.key.base == *base) {
            result.append(atPosition.value);
            continue;
        }
        // A list that names children that do not exist leaves them out.
        const qsizetype j = data.find(wanted.toString());
        if (j >= 0)
            result.append(list[size_t(j)].value);
    }
    return result;
}

// For a list the names are made from the number of entries, not read from them. A map with
// "Element", "Element2" and "x" gives "Element", "Element1" and "Element2", so a name returned
// here need not exist in the map.
QStringList Node::allSortedKeys() const
{
    if (m_kind != Kind::Map)
        return {};
    const QString* base = listBase(*d);
    if (!base)
        return keys();
    const qsizetype n = qsizetype(d->entryList().size());
    QStringList result;
    result.reserve(n);
    result.append(*base);
    for (qsizetype i = 1; i < n; ++i)
        result.append(*base + QString::number(i));
    return result;
}

QJsonValue Node::toJson() const
{
    switch (m_kind) {
    case Kind::None:
    case Kind::Null: return QJsonValue(QJsonValue::Null);
    case Kind::Text: return toText();
    case Kind::Number: return isInteger() ? QJsonValue(m_value.integer) : QJsonValue(m_value.number);
    case Kind::Bool: return m_value.flag;
    case Kind::Bytes: {
        QJsonObject o;
        o.insert(QStringLiteral("base64"), QString::fromLatin1(d->bytes().toBase64()));
        return o;
    }
    case Kind::Map: {
        // QJsonObject sorts its members by key, so the map's own order is kept only by
        // toJsonText().
        QJsonObject o;
        for (const Data::Entry& e : d->entryList())
            o.insert(e.key.toString(), e.value.toJson());
        return o;
    }
    case Kind::List: {
        QJsonArray a;
        for (const Node& c : d->items())
            a.append(c.toJson());
        return a;
    }
    }
    return {};
}

namespace {
void escapeJson(QByteArray& out, const QByteArray& utf8)
{
    for (const char c : utf8) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and be taken
        // for control characters.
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
}

void writeJsonString(QByteArray& out, const QByteArray& utf8)
{
    out += '"';
    escapeJson(out, utf8);
    out += '"';
}

// A text read from JSON may hold a lone surrogate ("\ud800"), which has no
// UTF-8 form: it is written as its escape, so that the text reads back the same.
void writeJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        escapeJson(out, QStringView(text).mid(start, i - start).toUtf8());
        out += "\\u" + QByteArray::number(int(c.unicode()), 16).rightJustified(4, '0');
        start = i + 1;
    }
    escapeJson(out, QStringView(text).mid(start).toUtf8());
    out += '"';
}

void writeNumber(QByteArray& out, double v)
{
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // Whole numbers below 2^53 in size are written as plain digits, so 1e6 becomes 1000000. Others
    // get the shortest form that reads back as the same double.
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0) {
        out += QByteArray::number(qint64(v));
        return;
    }
    out += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

// Appends this node to out. depth is the level of the node itself: children are indented one level
// deeper, and the closing bracket returns to depth. The opening line gets no indentation here,
// because the caller has already written it along with any key.
void Node::writeJson(QByteArray& out, bool indented, int depth) const
{
    const auto newline = [&](int level) {
        if (indented) {
            out += '\n';
            out += QByteArray(level * 4, ' ');
        }
    };
    switch (m_kind) {
    case Kind::None:
    case Kind::Null: out += "null"; return;
    case Kind::Text:
        // A slice is escaped straight from its bytes, without a detour through UTF-16. A text of
        // its own takes the overload that copes with lone surrogates.
        if (m_length >= 0)
            writeJsonString(out, toBytes());   // a slice of the answer: valid UTF-8
        else
            writeJsonString(out, toText());
        return;
    case Kind::Number:
        if (isInteger())
            out += QByteArray::number(m_value.integer);
        else
            writeNumber(out, m_value.number);
        return;
    case Kind::Bool: out += m_value.flag ? "true" : "false"; return;
    case Kind::Bytes:
        // Base64 has no characters that need escaping, so the payload is appended directly. The
        // object stays on one line even when indented.
        out += indented ? "{\"base64\": \"" : "{\"base64\":\"";
        out += d->bytes().toBase64();
        out += "\"}";
        return;
    case Kind::Map: {
        if (d->entryList().empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const Data::Entry& e : d->entryList()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            writeJsonString(out, e.key.toString());
            out += indented ? ": " : ":";
            e.value.writeJson(out, indented, depth + 1);
        }
        newline(depth);
        out += '}';
        return;
    }
    case Kind::List: {
        if (d->items().empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Node& c : d->items()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            c.writeJson(out, indented, depth + 1);
        }
        newline(depth);
        out += ']';
        return;
    }
    }
}

QByteArray Node::toJsonText(bool indented) const
{
    QByteArray out;
    writeJson(out, indented, 0);
    return out;
}

Node Node::fromJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return jsonNull();
    case QJsonValue::Bool: return boolean(v.toBool());
    case QJsonValue::Double:
        // Qt's reader keeps integers that fit 64 bits as such; a double would
        // round an account number of 19 digits.
        if (v.toVariant().typeId() == QMetaType::LongLong)
            return integer(v.toInteger());
        return number(v.toDouble());
    case QJsonValue::String: return text(v.toString());
    case QJsonValue::Array: {
        Node l = list();
        const QJsonArray a = v.toArray();
        // The list was just made and has no other holder, so its data is filled directly, without
        // detach().
        l.d->items().reserve(size_t(a.size()));
        for (const QJsonValue& e : a)
            l.d->items().push_back(fromJson(e));
        return l;
    }
    case QJsonValue::Object: {
        Node m = map();
        // QJsonObject iterates in key order, so that becomes the map's insertion order, whatever
        // order the JSON text had.
        const QJsonObject o = v.toObject();
        m.d->entries().reserve(size_t(o.size()));
        // Object keys are unique already.
        for (auto it = o.begin(); it != o.end(); ++it)
            m.d->entries().push_back({{it.key(), -1}, fromJson(it.value())});
        return m;
    }
    case QJsonValue::Undefined: break;
    }
    return {};
}

// Nodes of different kinds are never equal, not even None and Null. Containers that share the same
// data are equal without a walk; otherwise children are compared recursively.
bool Node::operator==(const Node& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::None:
    case Kind::Null: return true;
    case Kind::Text:
        // Two slices can be compared byte by byte. If either text is its own QString, both are
        // compared as UTF-16.
        if (m_length >= 0 && other.m_length >= 0)
            return QByteArrayView(d->bytes().constData() + m_value.offset, m_length)
                == QByteArrayView(other.d->bytes().constData() + other.m_value.offset, other.m_length);
        return toText() == other.toText();
    case Kind::Number:
        if (isInteger() && other.isInteger())
            return m_value.integer == other.m_value.integer;
        // An integer and a fractional number meet as doubles, so the integer 1 equals 1.0.
        return toNumber() == other.toNumber();
    case Kind::Bool: return m_value.flag == other.m_value.flag;
    case Kind::Bytes: return d == other.d || d->bytes() == other.d->bytes();
    case Kind::List: return d == other.d || d->items() == other.d->items();
    case Kind::Map: {
        if (d == other.d)
            return true;
        // Maps compare as maps: the same keys with equal children, in any order.
        const std::span<const Data::Entry> mine = d->entryList(), theirs = other.d->entryList();
        if (mine.size() != theirs.size())
            return false;
        for (size_t i = 0; i < mine.size(); ++i) {
            const Data::Entry& e = mine[i];
            const Data::Entry* match = nullptr;
            // Maps built in the same order match position by position; the search by key is needed
            // only where the order differs.
            if (theirs[i].key == e.key) {
                match = &theirs[i];
            } else {
                const qsizetype j = other.d->find(e.key.toString());
                if (j >= 0)
                    match = &theirs[size_t(j)];
            }
            if (!match || match->value != e.value)
                return false;
        }
        return true;
    }
    }
    return false;
}
