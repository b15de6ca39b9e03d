/*
 * Checks the trees that the XML and JSON builders make from bytes, and the Node type they are made
 * of. A parse returns a ParsedTree: the tests look at ok() first, then read the tree through
 * slash-separated paths, as a list of children or as JSON text, and on failure they expect an
 * empty tree. The remaining tests build nodes by hand to check key order, equality and what
 * happens to copies and to parts whose tree is gone. No state is shared between the tests, as each
 * builds or parses its own nodes.
 */
#include "core/tree/jsontreebuilder.h"
#include "core/tree/node.h"
#include "core/tree/xmltreebuilder.h"

#include <QJsonArray>
#include <limits>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void xmlToTree_data();
    void xmlToTree();
    void xmlFailures_data();
    void xmlFailures();
    void longSiblingLists_data();
    void longSiblingLists();
    void memoryBudget_data();
    void memoryBudget();
    void workedExample();
    void paths_data();
    void paths();
    void sortedKeys_data();
    void sortedKeys();
    void arrays();
    void mapKeepsOrderAndIndex();
    void copyOnWrite();
    void partsOutliveTheirTree();
    void mutatorsOnNonMap();
    void json_data();
    void json();
    void jsonFailures_data();
    void jsonFailures();
    void equality();
};

void TestTree::xmlToTree_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("root leaf") << "<a>x</a>"_ba << R"({"a":"x"})"_ba;
    // Both spellings of an empty element give an empty text, not a missing key and not an empty
    // map.
    QTest::newRow("empty element") << "<a><b/><c></c></a>"_ba << R"({"a":{"b":"","c":""}})"_ba;
    QTest::newRow("empty root") << "<a/>"_ba << R"({"a":""})"_ba;
    QTest::newRow("no trimming") << "<a><b> 000 </b></a>"_ba << R"({"a":{"b":" 000 "}})"_ba;
    QTest::newRow("whitespace-only leaf") << "<a><b>\n\t </b></a>"_ba << R"({"a":{"b":"\n\t "}})"_ba;
    // As soon as an element has a child element it becomes a map, and the loose text "t" and "u"
    // around the child is lost.
    QTest::newRow("text between children dropped") << "<x>t<y>1</y>u</x>"_ba << R"({"x":{"y":"1"}})"_ba;
    QTest::newRow("indented document") << "<?xml version=\"1.0\"?>\n<D>\n  <a>1</a>\n  <b>2</b>\n</D>\n"_ba
                                       << R"({"D":{"a":"1","b":"2"}})"_ba;
    // The second "a" would be stored as a1, but a real element already has that name, so it moves
    // on to a2. Without this check one value would overwrite the other.
    QTest::newRow("siblings a a1 a") << "<r><a>1</a><a1>2</a1><a>3</a></r>"_ba << R"({"r":{"a":"1","a1":"2","a2":"3"}})"_ba;
    QTest::newRow("siblings a a a") << "<r><a>1</a><a>2</a><a>3</a></r>"_ba << R"({"r":{"a":"1","a1":"2","a2":"3"}})"_ba;
    // Repeated names are counted apart from each other, so the second "a" and the second "b" both
    // get the suffix 1.
    QTest::newRow("suffix per name") << "<r><a/><b/><a/><b/></r>"_ba << R"({"r":{"a":"","b":"","a1":"","b1":""}})"_ba;
    QTest::newRow("suffix per parent") << "<r><p><a/><a/></p><q><a/></q></r>"_ba
                                       << R"({"r":{"p":{"a":"","a1":""},"q":{"a":""}}})"_ba;
    QTest::newRow("attributes ignored") << "<r id=\"1\"><a k=\"v\">x</a></r>"_ba << R"({"r":{"a":"x"}})"_ba;
    QTest::newRow("comment and pi ignored") << "<r><!-- c --><?pi x?><a>x</a></r>"_ba << R"({"r":{"a":"x"}})"_ba;
    // A comment splits the text into two pieces, which have to be joined and not replaced by the
    // later one.
    QTest::newRow("comment inside leaf") << "<r><a>x<!-- c -->y</a></r>"_ba << R"({"r":{"a":"xy"}})"_ba;
    QTest::newRow("entities decoded") << "<r><a>&lt;&amp;&gt;&#x4E2D;</a></r>"_ba << R"({"r":{"a":"<&>中"}})"_ba;
    QTest::newRow("cdata kept") << "<r><a><![CDATA[<b>x</b>]]></a></r>"_ba << R"({"r":{"a":"<b>x</b>"}})"_ba;
    QTest::newRow("chinese text") << "<r><m>交易成功</m></r>"_ba << R"({"r":{"m":"交易成功"}})"_ba;
    // The single byte E9 is é in ISO-8859-1 but invalid on its own in UTF-8, so the declared
    // encoding must be honoured.
    QTest::newRow("latin-1 declared") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>"_ba << R"({"r":"é"})"_ba;
    QTest::newRow("list of Element") << "<l><Element><n>A</n></Element><Element><n>B</n></Element></l>"_ba
                                     << R"({"l":{"Element":{"n":"A"},"Element1":{"n":"B"}}})"_ba;
}

void TestTree::xmlToTree()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, json);
    const ParsedTree r = XmlTreeBuilder::parse(xml);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // Compares the text byte for byte, so the order of the keys has to be that of the document.
    QCOMPARE(r.tree.toJsonText(), json);
}

void TestTree::xmlFailures_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << "  \n"_ba;
    // The first child is complete, yet the document as a whole must fail; a caller must not
    // mistake a cut answer for a short one.
    QTest::newRow("unclosed") << "<Data><errCode>000</errCode>"_ba;
    QTest::newRow("cut body") << "<Data><errCode>000</err"_ba;
    QTest::newRow("mismatched") << "<a><b></a></b>"_ba;
    // The <hr> is not closed, which HTML allows and XML does not. Such an error page must
    // therefore fail to parse and not pass as an answer.
    QTest::newRow("html error page") << "<html><head><title>500</title></head><body><hr></body></html>"_ba;
    QTest::newRow("plain text") << "Internal Server Error"_ba;
    QTest::newRow("two roots") << "<a/><b/>"_ba;
    QTest::newRow("json") << R"({"a":1})"_ba;
    QByteArray deep;
    // The loop includes its upper bound and so opens maxDepth + 1 elements, one level more than
    // the constant.
    for (int i = 0; i <= XmlTreeBuilder::maxDepth; ++i)
        deep += "<a>";
    for (int i = 0; i <= XmlTreeBuilder::maxDepth; ++i)
        deep += "</a>";
    QTest::newRow("too deep") << deep;
}

void TestTree::xmlFailures()
{
    QFETCH(QByteArray, xml);
    const ParsedTree r = XmlTreeBuilder::parse(xml);
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
    // A failure leaves no half-built tree behind, so callers cannot read part of a broken document
    // by accident.
    QVERIFY(r.tree.isNone());
}

void TestTree::longSiblingLists_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    // These two rows fix the limit for siblings of one name: 100000 are accepted, and one more
    // makes the whole parse fail instead of cutting the list.
    QTest::newRow("100 000 fit") << 100000 << true;
    QTest::newRow("100 001 fail") << 100001 << false;
}

void TestTree::longSiblingLists()
{
    QFETCH(int, count);
    QFETCH(bool, ok);
    QByteArray xml = "<l>";
    for (int i = 0; i < count; ++i)
        xml += "<Element>" + QByteArray::number(i) + "</Element>";
    xml += "</l>";
    const ParsedTree r = XmlTreeBuilder::parse(xml);
    QCOMPARE(r.ok(), ok);
    if (!ok)
        return;
    const QList<Node> items = r.tree.getArrayByString(u"l"_s);
    QCOMPARE(items.size(), count);
    // Each element holds its loop index as text, so the first and last items show that the order
    // is kept over the whole list.
    QCOMPARE(items.first().toText(), u"0"_s);
    QCOMPARE(items.last().toText(), QString::number(count - 1));
    // The first sibling keeps the bare name and the second becomes Element1, so the last of 100000
    // is Element99999.
    QCOMPARE(r.tree.stringByKey(u"l/Element99999"_s), u"99999"_s);
}

void TestTree::memoryBudget_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");

    // Large answers of the shapes the bank sends stay well within the budget.
    QByteArray records = "<Data><responseBody><accList>";
    // Adds whole records until the text reaches 4 MiB (4 << 20 bytes). The running number makes
    // each account number different, so the texts cannot all be shared.
    for (int i = 0; records.size() < (4 << 20); ++i)
        records += "<Element><accountNum>6222" + QByteArray::number(100000000 + i)
            + "</accountNum><alias>工资卡</alias><accountName>张三</accountName><balance>1.00</balance></Element>";
    records += "</accList></responseBody></Data>";
    QTest::newRow("4 MB of records") << records << true;
    QByteArray deep = "<Data>";
    // One block is 200 opening tags of 7 bytes, a number and 200 closing tags of 8 bytes, about
    // 3000 bytes. Roughly 700 such blocks stand side by side in the root to reach 2 MiB.
    for (int b = 0; deep.size() < (2 << 20); ++b) {
        for (int i = 0; i < 200; ++i)
            deep += "<level>";
        deep += QByteArray::number(b);
        for (int i = 0; i < 200; ++i)
            deep += "</level>";
    }
    deep += "</Data>";
    QTest::newRow("2 MB nested 200 deep") << deep << true;

    // Every distinct name costs the name tables far more than its bytes.
    for (const bool numbered : {true, false}) {
        QByteArray names = "<Data>";
        for (int i = 0; i < 200000; ++i) {
            const QByteArray number = QByteArray::number(i);
            // Gives names such as n5, which end in a number like the keys of repeated siblings, or
            // x5y, which do not. Both forms have to run into the budget.
            const QByteArray name = numbered ? QByteArray("n" + number) : QByteArray("x" + number + "y");
            names += "<" + name + "/>";
        }
        names += "</Data>";
        QTest::newRow(numbered ? "200 000 distinct numbered names" : "200 000 distinct lettered names") << names << false;
    }
    // Texts count too: an entity that expands a hundredfold.
    QByteArray expanding = "<!DOCTYPE d [<!ENTITY e \"" + QByteArray(100, 'x') + "\">]><d>";
    // Three bytes of input become 100 characters each time, so about 300 KB of references grow to
    // ten million characters of text.
    for (int i = 0; i < 100000; ++i)
        expanding += "&e;";
    expanding += "</d>";
    QTest::newRow("entity expansion") << expanding << false;
}

void TestTree::memoryBudget()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    const ParsedTree r = XmlTreeBuilder::parse(xml);
    QCOMPARE(r.ok(), ok);
    if (!ok) {
        // Looks at the message as well, to prove that the budget stopped the parse and not another
        // limit such as the one on siblings.
        QVERIFY2(r.error.contains(u"bytes of memory for each of its bytes"_s), qPrintable(r.error));
        QVERIFY(r.tree.isNone());
    }
}

void TestTree::workedExample()
{
    const QByteArray xml = "<Data><errCode>000</errCode><errMsg/><responseBody><accList>"
                           "<Element><accNum>A</accNum></Element><Element><accNum>B</accNum></Element>"
                           "</accList></responseBody></Data>";
    const ParsedTree r = XmlTreeBuilder::parse(xml);
    QVERIFY(r.ok());
    // The root element is itself a key of the tree, which is why the paths below start with
    // "Data".
    QCOMPARE(r.tree.keys(), QStringList{u"Data"_s});
    const QList<Node> list = r.tree.getArrayByString(u"Data/responseBody/accList"_s);
    // The siblings are stored under Element and Element1; the list gives them back without their
    // keys, in that order.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).stringByKey(u"accNum"_s), u"A"_s);
    QCOMPARE(list.at(1).stringByKey(u"accNum"_s), u"B"_s);
    QCOMPARE(r.tree.stringByKey(u"Data/errCode"_s), u"000"_s);
    // An empty element and a missing one both give an empty text here, so this call cannot tell
    // the two apart.
    QCOMPARE(r.tree.getStringByKey(u"Data/errMsg"_s), Node::text(QString()));
    QCOMPARE(r.tree.getStringByKey(u"Data/responseBody/absent"_s), Node::text(QString()));
}

// Parses a small answer afresh on each call, so a test may change its result without affecting
// another test.
static Node envelope()
{
    return XmlTreeBuilder::parse("<Data><errCode>000</errCode><responseBody><a><b>deep</b></a></responseBody></Data>"_ba).tree;
}

void TestTree::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("objectKind");   // Node::Kind of getObjectByKey
    QTest::addColumn<QByteArray>("string");   // JSON of getStringByKey

    const auto K = [](Node::Kind k) { return int(k); };
    // Despite its name, getStringByKey() returns the map itself when the path leads to one. The
    // empty text is its answer for a path that finds nothing.
    QTest::newRow("one component") << u"Data"_s << K(Node::Kind::Map) << R"({"errCode":"000","responseBody":{"a":{"b":"deep"}}})"_ba;
    QTest::newRow("text leaf") << u"Data/errCode"_s << K(Node::Kind::Text) << R"("000")"_ba;
    QTest::newRow("deep leaf") << u"Data/responseBody/a/b"_s << K(Node::Kind::Text) << R"("deep")"_ba;
    // A text has no children, so a path that goes on below it finds nothing and does not fall back
    // to the text.
    QTest::newRow("below a text") << u"Data/errCode/x"_s << K(Node::Kind::None) << R"("")"_ba;
    QTest::newRow("absent middle") << u"Data/nothing/x"_s << K(Node::Kind::None) << R"("")"_ba;
    // Keys are matched with their case: "data" is not "Data".
    QTest::newRow("absent root") << u"data/errCode"_s << K(Node::Kind::None) << R"("")"_ba;
    // An empty path does not stand for the receiver itself.
    QTest::newRow("empty path") << QString() << K(Node::Kind::None) << R"("")"_ba;
    // The slash at the end adds an empty last component, and no child has that name, so the map
    // before it is not returned.
    QTest::newRow("trailing slash") << u"Data/"_s << K(Node::Kind::None) << R"("")"_ba;
}

void TestTree::paths()
{
    QFETCH(QString, path);
    QFETCH(int, objectKind);
    QFETCH(QByteArray, string);
    const Node tree = envelope();
    // The lookup without a kind returns whatever node it finds, and its kind then decides what the
    // typed lookups below must give.
    const Node found = tree.getObjectByKey(path);
    QCOMPARE(int(found.kind()), objectKind);
    QCOMPARE(tree.getStringByKey(path).toJsonText(), string);
    // The typed lookup gives the node only when the kind matches.
    QCOMPARE(tree.getObjectByKey(path, Node::Kind::Text).isNone(), found.kind() != Node::Kind::Text);
    QCOMPARE(tree.getObjectByKey(path, Node::Kind::Map).isNone(), found.kind() != Node::Kind::Map);
    // A walk from a non-map receiver finds nothing.
    QVERIFY(Node::text(u"x"_s).getObjectByKey(path).isNone());
}

void TestTree::sortedKeys_data()
{
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("sorted");
    // Keys that do not follow the Element pattern stay in the order of insertion and are not put
    // into alphabetical order.
    QTest::newRow("plain keys keep order") << QStringList{u"z"_s, u"a"_s, u"m"_s} << QStringList{u"z"_s, u"a"_s, u"m"_s};
    QTest::newRow("Element scrambled") << QStringList{u"Element2"_s, u"Element"_s, u"Element1"_s}
                                       << QStringList{u"Element"_s, u"Element1"_s, u"Element2"_s};
    QTest::newRow("element lower case") << QStringList{u"element1"_s, u"element"_s}
                                        << QStringList{u"element"_s, u"element1"_s};
    QStringList many, manySorted;
    // Inserts Element11 down to Element1 and then the bare Element, the exact reverse of the
    // expected order. By text alone, Element10 and Element11 would come before Element2; by number
    // they come last.
    for (int i = 11; i >= 1; --i)
        many << u"Element"_s + QString::number(i);
    many << u"Element"_s;
    manySorted << u"Element"_s;
    for (int i = 1; i <= 11; ++i)
        manySorted << u"Element"_s + QString::number(i);
    QTest::newRow("numeric not lexical") << many << manySorted;
    QTest::newRow("empty") << QStringList() << QStringList();
}

void TestTree::sortedKeys()
{
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, sorted);
    Node m = Node::map();
    // Each child holds its own key as text, so the texts read further down reveal the order in
    // which the children are returned.
    for (const QString& k : inserted)
        m.insert(k, Node::text(k));
    QCOMPARE(m.allSortedKeys(), sorted);
    QList<Node> children = m.getArrayByString(QString());   // receiver's own path is not walkable
    QVERIFY(children.isEmpty());
    Node holder = Node::map();
    // The map is placed under a key of another map, because a path needs at least one component to
    // reach it.
    holder.insert(u"l"_s, m);
    QStringList texts;
    for (const Node& c : holder.getArrayByString(u"l"_s))
        texts << c.toText();
    QCOMPARE(texts, sorted);
}

void TestTree::arrays()
{
    const Node tree = envelope();
    QVERIFY(tree.getArrayByString(u"Data/errCode"_s).isEmpty());   // text
    QVERIFY(tree.getArrayByString(u"Data/absent"_s).isEmpty());
    Node m = Node::map();
    m.insert(u"l"_s, Node::fromJson(QJsonDocument::fromJson("[1,2]").array()));
    QVERIFY(m.getArrayByString(u"l"_s).isEmpty());   // JSON list
    // A list naming a child that does not exist leaves it out.
    Node odd = Node::map();
    odd.insert(u"Element"_s, Node::text(u"0"_s));
    // The map has two keys, yet one item comes back: with an Element key present the map is read
    // as a numbered list, and "other" is not part of it.
    odd.insert(u"other"_s, Node::text(u"x"_s));
    m.insert(u"odd"_s, odd);
    const QList<Node> got = m.getArrayByString(u"odd"_s);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().toText(), u"0"_s);
}

void TestTree::mapKeepsOrderAndIndex()
{
    // Past the size where lookups switch to an index, every operation must
    // still see every key.
    Node m = Node::map();
    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        // Keys run from k29 down to k0, so the expected order is neither alphabetical nor
        // ascending. k0 is inserted last, with the text "29", which the final check reads.
        const QString k = u"k"_s + QString::number(29 - i);
        m.insert(k, Node::text(QString::number(i)));
        expected << k;
    }
    QCOMPARE(m.keys(), expected);
    m.insert(u"k5"_s, Node::text(u"replaced"_s));   // in place
    QCOMPARE(m.keys(), expected);
    QCOMPARE(m.value(u"k5"_s).toText(), u"replaced"_s);
    // Removing a key from the middle moves those after it forward, so an index that was not
    // brought up to date would now find the wrong entry or none.
    m.remove(u"k20"_s);
    expected.removeOne(u"k20"_s);
    QCOMPARE(m.keys(), expected);
    QVERIFY(!m.contains(u"k20"_s));
    for (const QString& k : expected)
        QVERIFY2(m.contains(k), qPrintable(k));
    // Removing a key that is not there changes nothing: of 30 keys, 29 are left after the one real
    // removal.
    m.remove(u"absent"_s);
    QCOMPARE(m.size(), 29);
    QCOMPARE(m.value(u"k0"_s).toText(), u"29"_s);
}

void TestTree::copyOnWrite()
{
    Node a = envelope();
    // The copy is taken before the change and must keep the old value, although both nodes start
    // with the same content.
    const Node snapshot = a;
    // This is a value of its own: changing it does not reach into "a", so it has to be inserted
    // again before the change can be seen there.
    Node body = a.value(u"Data"_s);
    body.insert(u"errCode"_s, Node::text(u"400"_s));
    a.insert(u"Data"_s, body);
    QCOMPARE(a.stringByKey(u"Data/errCode"_s), u"400"_s);
    QCOMPARE(snapshot.stringByKey(u"Data/errCode"_s), u"000"_s);
    Node l = Node::list();
    l.append(Node::number(1));
    Node l2 = l;
    // Lists follow the same rule as maps: appending to the copy leaves the first list with its
    // single item.
    l2.append(Node::number(2));
    QCOMPARE(l.size(), 1);
    QCOMPARE(l2.size(), 2);
}

void TestTree::partsOutliveTheirTree()
{
    // Screens keep pieces of an answer (a list entry, a changed copy) long
    // after the answer itself is gone; the pieces must stay whole.
    Node entry;
    Node changed;
    {
        // The result lives in this inner block, so the tree is destroyed at its end while "entry"
        // and "changed" live on.
        ParsedTree r = XmlTreeBuilder::parse(
            "<Data><responseBody><list><Element><id>1</id><name>张三</name></Element>"
            "<Element><id>2</id><name>李四</name></Element></list></responseBody></Data>");
        QVERIFY(r.ok());
        // Index 1 is the second Element, the one with id 2, which the check on the name relies on
        // later.
        entry = r.tree.getArrayByString(u"Data/responseBody/list"_s).value(1);
        changed = r.tree.getObjectByKey(u"Data/responseBody"_s);
        changed.insert(u"extra"_s, Node::text(u"x"_s));
        // The tree itself is unchanged by the copy's change.
        QVERIFY(!r.tree.getObjectByKey(u"Data/responseBody/extra"_s).isMap());
        QCOMPARE(r.tree.stringByKey(u"Data/responseBody/extra"_s), QString());
    }
    // A failed parse in between must not disturb memory the pieces use.
    QVERIFY(!XmlTreeBuilder::parse("<Data><a>1</a><b>").ok());
    // Allocates and fills over 4 MB after the tree is gone. If the pieces still pointed into
    // released memory, this would be likely to overwrite it.
    QVERIFY(XmlTreeBuilder::parse(QByteArray("<Data>") + QByteArray(4 << 20, 'x') + "</Data>").ok());
    QCOMPARE(entry.stringByKey(u"name"_s), u"李四"_s);
    // The path starts at the list because "changed" is the former responseBody, without the levels
    // above it.
    QCOMPARE(changed.stringByKey(u"list/Element/id"_s), u"1"_s);
    QCOMPARE(changed.stringByKey(u"extra"_s), u"x"_s);
}

void TestTree::mutatorsOnNonMap()
{
    Node t = Node::text(u"x"_s);
    // Questions that make sense for maps get an empty answer from a text, not an error.
    QCOMPARE(t.size(), 0);
    QVERIFY(!t.contains(u"x"_s));
    QVERIFY(t.keys().isEmpty());
    // Inserting turns the text into a map and drops its former content "x", so the new key is the
    // only one.
    t.insert(u"k"_s, Node::text(u"v"_s));
    QVERIFY(t.isMap());
    QCOMPARE(t.keys(), QStringList{u"k"_s});
    Node n;
    QVERIFY(n.isNone());
    QCOMPARE(n.toText(), QString());
    QCOMPARE(Node::text(u"中"_s).toBytes(), "中"_ba);
    // Raw bytes are not read as text; toText() gives an empty string for them.
    QCOMPARE(Node::bytes("\x01\x02"_ba).toText(), QString());
}

void TestTree::json_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("kinds") << R"({"a":[1,2.5,true,null,"x"],"b":{"c":"d"}})"_ba
                           << R"({"a":[1,2.5,true,null,"x"],"b":{"c":"d"}})"_ba;
    QTest::newRow("top-level array") << R"([{"q":"1"}])"_ba << R"([{"q":"1"}])"_ba;
    QTest::newRow("escapes") << R"({"s":"a\"b\\c\n\u0001中"})"_ba << R"({"s":"a\"b\\c\n\u0001中"})"_ba;
    QTest::newRow("large integer") << R"({"t":1700000000123})"_ba << R"({"t":1700000000123})"_ba;
    // The number lies above 2^53, where a double can no longer hold each integer, so it has to be
    // kept as a 64-bit integer for its last digits to survive.
    QTest::newRow("integer of 19 digits stays exact") << R"({"n":6222020200112233445})"_ba << R"({"n":6222020200112233445})"_ba;
    QTest::newRow("64-bit extremes") << R"([-9223372036854775808,9223372036854775807])"_ba
                                     << R"([-9223372036854775808,9223372036854775807])"_ba;
    // Larger than 2^63 - 1, so it is held as a double, which keeps about 17 digits:
    // 12345678901234567, and the rest is filled with zeros.
    QTest::newRow("past 64 bits is a double") << R"([12345678901234567890])"_ba << R"([12345678901234567000])"_ba;
    // The input has "o" before "l" and the output has them the other way round: unlike the XML
    // builder, this one does not keep the order of the source.
    QTest::newRow("empty containers") << R"({"o":{},"l":[]})"_ba << R"({"l":[],"o":{}})"_ba;
    QTest::newRow("lone surrogates stay escapes") << R"({"s":"\uda82x\ud83d\ude00","\udc00":"k"})"_ba
                                                  << "{\"s\":\"\\uda82x\xf0\x9f\x98\x80\",\"\\udc00\":\"k\"}"_ba;
}

void TestTree::json()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const ParsedTree r = JsonTreeBuilder::parse(input);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.tree.toJsonText(), output);
    // The compact text is valid JSON equal to Qt's own rendering.
    QCOMPARE(QJsonDocument::fromJson(r.tree.toJsonText(true)).toJson(), QJsonDocument::fromJson(input).toJson());
}

void TestTree::jsonFailures_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut") << R"({"a":)"_ba;
    QTest::newRow("xml") << "<Data/>"_ba;
    // A complete value followed by more text fails as a whole; the part that could be read is not
    // returned.
    QTest::newRow("trailing garbage") << R"({"a":1} x)"_ba;
}

void TestTree::jsonFailures()
{
    QFETCH(QByteArray, input);
    const ParsedTree r = JsonTreeBuilder::parse(input);
    QVERIFY(!r.ok());
    // As with XML, a failed parse yields no tree.
    QVERIFY(r.tree.isNone());
}

void TestTree::equality()
{
    Node a = Node::map();
    a.insert(u"x"_s, Node::text(u"1"_s));
    a.insert(u"y"_s, Node::text(u"2"_s));
    Node b = Node::map();
    b.insert(u"y"_s, Node::text(u"2"_s));
    b.insert(u"x"_s, Node::text(u"1"_s));
    QCOMPARE(a, b);   // maps are unordered
    // Inserting under an existing key replaces the value, so the maps still have the same keys and
    // differ in one text.
    b.insert(u"x"_s, Node::text(u"other"_s));
    QVERIFY(a != b);
    // An empty text is a value and a default node is none at all, so code that needs the
    // difference must look at the kind.
    QVERIFY(Node::text(QString()) != Node());
    // The kind counts in a comparison: the number 1 and the text "1" differ, while an integer and
    // a number of equal value match in the next check.
    QVERIFY(Node::number(1) != Node::text(u"1"_s));
    QCOMPARE(Node::integer(1), Node::number(1));
    // As doubles these two neighbours would be the same, because values of this size are 1024
    // apart there. The comparison must therefore use the exact integers.
    QVERIFY(Node::integer(6222020200112233445) != Node::integer(6222020200112233444));
    QCOMPARE(Node::integer(6222020200112233445).toInteger(), qint64(6222020200112233445));
    // A number too large for 64 bits gives the largest qint64; a plain cast from double would be
    // undefined here.
    QCOMPARE(Node::number(1e300).toInteger(), std::numeric_limits<qint64>::max());
    // The fraction is cut off towards zero; rounding down would give -3.
    QCOMPARE(Node::number(-2.9).toInteger(), qint64(-2));
    // JSON has no type for bytes, so they are written as an object with the single key "base64":
    // the two bytes of "ab" become YWI=.
    QCOMPARE(Node::bytes("ab"_ba).toJsonText(), R"({"base64":"YWI="})"_ba);
}

QTEST_GUILESS_MAIN(TestTree)
#include "tst_tree.moc"
