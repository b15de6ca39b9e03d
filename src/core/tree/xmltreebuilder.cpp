#include "core/tree/xmltreebuilder.h"

#include <QHash>
#include <expat.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One open element. Its map is made only when a first child starts, so the
// many leaf elements of an answer never allocate one.
struct Frame
{
    QString key;
    Node map;
    bool hasChild = false;
    // Next suffix to try per child name; only names that collided are here.
    QHash<QString, int> nextSuffix;
};

struct BuildState
{
    XML_Parser parser = nullptr;
    Node root = Node::map();
    std::vector<Frame> stack;
    std::string text;   // UTF-8 of the current leaf's text
    // Element names repeat endlessly; each distinct name is decoded once.
    std::unordered_map<std::string, QString, NameHash, std::equal_to<>> names;
    QString error;

    const QString& intern(const char* name)
    {
        const std::string_view view(name);
        auto it = names.find(view);
        if (it == names.end())
            it = names.emplace(std::string(view), QString::fromUtf8(view.data(), qsizetype(view.size()))).first;
        return it->second;
    }

    void fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        XML_StopParser(parser, XML_FALSE);
    }

    // The first of N, N1, N2 … not yet a key of the parent. The parent's key
    // set only grows while it is built, so the first free suffix never moves
    // back and a counter per name keeps long lists linear.
    bool childKey(Frame& parent, const QString& name, QString* key)
    {
        if (!parent.map.contains(name)) {
            *key = name;
            return true;
        }
        int& next = parent.nextSuffix[name];
        if (next == 0)
            next = 1;
        while (next <= XmlTreeBuilder::maxSuffix) {
            QString candidate = name + QString::number(next);
            ++next;
            if (!parent.map.contains(candidate)) {
                *key = std::move(candidate);
                return true;
            }
        }
        return false;
    }

    void start(const char* rawName)
    {
        const QString& name = intern(rawName);
        if (stack.size() >= size_t(XmlTreeBuilder::maxDepth)) {
            fail(QStringLiteral("elements nested deeper than %1 levels").arg(XmlTreeBuilder::maxDepth));
            return;
        }
        Frame child;
        if (stack.empty()) {
            child.key = name;
        } else {
            Frame& parent = stack.back();
            if (!parent.hasChild) {
                parent.hasChild = true;
                parent.map = Node::map();
            }
            if (!childKey(parent, name, &child.key)) {
                fail(QStringLiteral("more than %1 sibling elements named %2").arg(XmlTreeBuilder::maxSuffix + 1).arg(name));
                return;
            }
        }
        text.clear();
        stack.push_back(std::move(child));
    }

    // A finished element joins its parent; siblings end in the order they
    // start, so keys stay in document order.
    void end()
    {
        if (stack.empty())
            return;
        Frame done = std::move(stack.back());
        stack.pop_back();
        Node value = done.hasChild ? std::move(done.map) : Node::text(QString::fromUtf8(text.data(), qsizetype(text.size())));
        text.clear();
        if (stack.empty())
            root.insert(done.key, value);
        else
            stack.back().map.insert(done.key, value);
    }

    void characters(const char* s, int len)
    {
        // Text between children is dropped, so only a leaf collects it.
        if (!stack.empty() && !stack.back().hasChild)
            text.append(s, size_t(len));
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
    BuildState state;
    state.parser = XML_ParserCreate(nullptr);
    if (!state.parser)
        return ParsedTree::failure(QStringLiteral("out of memory for the XML parser"));
    // No forced encoding: the document's own declaration holds, UTF-8 otherwise.
    XML_SetUserData(state.parser, &state);
    XML_SetElementHandler(state.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(state.parser, onCharacters);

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
    return ParsedTree::success(state.root);
}
