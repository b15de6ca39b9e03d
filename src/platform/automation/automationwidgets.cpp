/*
 * Lets automation commands read and drive the phone screen's widget tree. A lookup walks the
 * visible widgets under the screen, compares their text or object name, and prefers a match that a
 * tap would really hit. Touches are checked first and then sent to the native window, while keys
 * go straight to the widget that holds the focus. All geometry is relative to the screen widget,
 * which callers pass in. The one piece of shared state is the optional screen override.
 */
#include "platform/automation/automationwidgets.h"

#include "platform/ui/phonewindow.h"
#include "platform/ui/uiviewcontroller.h"
#include "platform/ui/uiimageview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace AutomationWidgets {

namespace {
// The QPointer turns null by itself when the widget is destroyed, so a forgotten override falls
// back to the key window instead of dangling.
QPointer<QWidget>& screenOverride()
{
    static QPointer<QWidget> screen;
    return screen;
}

// Appends a parent before its children and siblings in stacking order. A hidden widget or a
// separate window is skipped with its whole subtree.
void collect(QWidget* parent, QList<QWidget*>& out)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        out.append(w);
        collect(w, out);
    }
}

// The hit widget may be a descendant: a tap on a label inside a button still counts as reaching
// the button, so the search climbs from the deepest child. It ends at null when something else
// covers the point.
bool reaches(QWidget* screen, const QWidget* widget, const QPoint& point)
{
    QWidget* hit = screen->childAt(point);
    while (hit && hit != widget)
        hit = hit->parentWidget();
    return hit == widget;
}

QWidget* find(QWidget* screen, const std::function<bool(const QWidget*)>& matches)
{
    QWidget* first = nullptr;
    const QList<QWidget*> widgets = visibleWidgets(screen);
    for (QWidget* w : widgets) {
        if (!matches(w))
            continue;
        // Kept as the fallback, so that a match that is covered or scrolled away is still found,
        // though only when no later match can be reached.
        if (!first)
            first = w;
        if (const auto point = tapPoint(w, screen); point && reaches(screen, w, *point))
            return w;
    }
    return first;
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}
} // namespace

QWidget* phoneScreen()
{
    if (screenOverride())
        return screenOverride();
    PhoneWindow* window = PhoneWindow::keyWindow();
    return window ? window->screen() : nullptr;
}

void setPhoneScreen(QWidget* screen)
{
    screenOverride() = screen;
}

// The screen itself is not in the list. A null or hidden screen gives an empty list, so the
// lookups then return null.
QList<QWidget*> visibleWidgets(QWidget* screen)
{
    QList<QWidget*> out;
    if (screen && screen->isVisible())
        collect(screen, out);
    return out;
}

QString textOf(const QWidget* widget)
{
    // A secret field gives what the screen shows, never what was typed.
    if (const auto* field = qobject_cast<const QLineEdit*>(widget); field && field->echoMode() != QLineEdit::Normal) {
        if (field->echoMode() == QLineEdit::NoEcho)
            return {};
        const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
        return QString(field->text().size(), mask);
    }
    // Covers widgets marked by property whose echo mode hides nothing: "1234" comes out as "****",
    // so the length still shows.
    const bool secret = widget->property(kSecretProperty).toBool();
    // Labels, buttons and one-line fields have "text"; text areas "plainText";
    // choosers "currentText".
    for (const char* property : {"text", "plainText", "currentText"}) {
        // A widget without the property yields an invalid value and the next name is tried. A
        // property that exists but is empty ends the search with "".
        const QVariant value = widget->property(property);
        if (value.isValid() && value.canConvert<QString>())
            return secret ? QString(value.toString().size(), u'*') : value.toString();
    }
    return {};
}

// The screen must be an ancestor of the widget, or the widget itself, for mapTo to work. The
// result is not clipped, so it can have negative coordinates.
QRect frameOnScreen(const QWidget* widget, QWidget* screen)
{
    return QRect(widget->mapTo(screen, QPoint(0, 0)), widget->size());
}

QJsonObject describe(const QWidget* widget, QWidget* screen)
{
    const QRect frame = frameOnScreen(widget, screen);
    QJsonObject o{
        {QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
        {QStringLiteral("name"), widget->objectName()},
        {QStringLiteral("text"), textOf(widget)},
        {QStringLiteral("x"), frame.x()},
        {QStringLiteral("y"), frame.y()},
        {QStringLiteral("w"), frame.width()},
        {QStringLiteral("h"), frame.height()},
        {QStringLiteral("enabled"), widget->isEnabled()},
    };
    if (const auto* picture = qobject_cast<const UIImageView*>(widget))
        o.insert(QStringLiteral("image"), picture->image().name());
    return o;
}

QWidget* findByText(QWidget* screen, const QString& text)
{
    return find(screen, [&text](const QWidget* w) { return textOf(w) == text; });
}

QWidget* findByName(QWidget* screen, const QString& name)
{
    return find(screen, [&name](const QWidget* w) { return w->objectName() == name; });
}

std::optional<QPoint> tapPoint(const QWidget* widget, QWidget* screen)
{
    // Only the part of the widget that its ancestors and the screen show
    // can be touched: clip by each of them.
    QRect visible = frameOnScreen(widget, screen);
    // A widget at x 300, 100 wide and 40 high at y 0, on a screen 375 wide, keeps columns 300 to
    // 374, and its tap point is (337, 19).
    for (const QWidget* p = widget->parentWidget(); p && p != screen; p = p->parentWidget())
        visible &= frameOnScreen(p, screen);
    visible &= screen->rect();
    if (visible.isEmpty())
        return std::nullopt;
    return visible.center();
}

namespace {
// Why a point cannot take a touch, or "".
QString touchable(QWidget* screen, const QPoint& point)
{
    // The null check has to come first, since the later ones use the screen. The native window is
    // checked because sendMouse hands it the event.
    if (!screen || !screen->isVisible())
        return QStringLiteral("the phone screen is not shown");
    if (!screen->rect().contains(point))
        return QStringLiteral("point %1, %2 is outside the phone screen").arg(point.x()).arg(point.y());
    QWidget* top = screen->window();
    if (!top->windowHandle())
        return QStringLiteral("the phone window has no native window");
    const QPoint local = screen->mapTo(top, point);
    if (!top->rect().contains(local))
        return QStringLiteral("point %1, %2 lies outside the phone's desktop window (%3 x %4)")
            .arg(point.x())
            .arg(point.y())
            .arg(top->width())
            .arg(top->height());
    return {};
}

// Through the window, as the platform delivers a touch: the window picks the
// receiver, grabs the mouse on press and runs every filter.
void sendMouse(QWidget* screen, QEvent::Type type, const QPoint& point, Qt::MouseButtons buttons)
{
    QWidget* top = screen->window();
    const QPointF local(screen->mapTo(top, point));
    const QPointF global = screen->mapToGlobal(QPointF(point));
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(top->windowHandle(), &event);
}
} // namespace

QString tapAt(QWidget* screen, const QPoint& point)
{
    if (QString error = touchable(screen, point); !error.isEmpty())
        return error;
    // The last argument is the set of buttons held after the event: left after the press, none
    // after the release.
    sendMouse(screen, QEvent::MouseButtonPress, point, Qt::LeftButton);
    sendMouse(screen, QEvent::MouseButtonRelease, point, Qt::NoButton);
    return {};
}

QString dragAt(QWidget* screen, const QPoint& from, const QPoint& to, int steps)
{
    // Both ends are checked before the press, so an error never leaves the button down. The moves
    // lie on the straight line between them and so stay inside the same rectangles.
    for (const QPoint& p : {from, to})
        if (QString error = touchable(screen, p); !error.isEmpty())
            return error;
    // At least one move is sent, even for zero or negative steps.
    steps = qBound(1, steps, 100);
    sendMouse(screen, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // From (10, 10) to (90, 50) in 8 steps, the first move goes to (20, 15) and the last exactly
    // to the end point, where the release follows.
    for (int i = 1; i <= steps; ++i)
        sendMouse(screen, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    sendMouse(screen, QEvent::MouseButtonRelease, to, Qt::NoButton);
    return {};
}

QString typeInto(QWidget* widget, const QString& text, const QString& key)
{
    // The key is parsed before anything is sent, so an unknown one leaves both focus and text
    // untouched.
    QKeySequence sequence;
    if (!key.isEmpty()) {
        sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
        if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
            return QStringLiteral("unknown key '%1'").arg(key);
    }
    QWidget* target = widget;
    // Keys are sent directly to the target, so the proxies must be followed by hand to the widget
    // that handles the input.
    while (target->focusProxy())
        target = target->focusProxy();
    target->setFocus(Qt::OtherFocusReason);

    // Whole code points keep a surrogate pair together in one key event.
    const QList<uint> codePoints = text.toUcs4();
    for (uint c : codePoints) {
        if (c == '\n' || c == '\r') {
            sendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else if (c == '\b') {
            sendKey(target, Qt::Key_Backspace, Qt::NoModifier, {});
        } else if (c == '\t') {
            sendKey(target, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        } else {
            const char32_t ch = c;
            const QString one = QString::fromUcs4(&ch, 1);
            // Printable ASCII has key codes of its own (upper case); the rest
            // travels as text only, as an input method sends it.
            const int code = (c >= 0x20 && c < 0x7f) ? int(one.toUpper().at(0).unicode()) : int(Qt::Key_unknown);
            sendKey(target, code, Qt::NoModifier, one);
        }
    }
    if (!sequence.isEmpty()) {
        // Only the first combination of a sequence is sent, after the text. So "Ctrl+A" acts on
        // what has just been typed.
        const QKeyCombination combo = sequence[0];
        sendKey(target, combo.key(), combo.keyboardModifiers(), {});
    }
    return {};
}

QImage grab(QWidget* screen)
{
    // A 360 x 640 screen gives 720 x 1280 pixels. With the ratio set, the painter still works in
    // points.
    QImage image(screen->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds uninitialised pixels, so it is filled before drawing.
    image.fill(Qt::white);
    QList<QWidget*> hidden;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        // Only widgets visible now are noted, so those already hidden stay hidden afterwards. A
        // secret widget inside another one already hidden here is no longer visible and is not
        // listed; it comes back with its parent.
        if (w->isVisible() && w->property(kSecretProperty).toBool()) {
            w->hide();
            hidden.append(w);
        }
    }
    QPainter painter(&image);
    screen->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    for (QWidget* w : hidden)
        w->show();
    return image;
}

} // namespace AutomationWidgets
