// What a keyboard user and a screen reader meet in a window, read through Qt's accessibility interfaces as an
// assistive tool reads them: every control that takes the focus has a name that says what it is (never empty,
// never an object name such as `txtClockRatio`, never its frame's caption alone nor, for a list, its current
// entry), no two of them share a name, each says what kind of control it is, a checkable one says whether it is
// checked; every grid and list takes the focus; boxes that only show, pictures and frames are not read out by an
// object name or another frame's caption;
// and Tab and Shift+Tab, pressed as keys in the shown window, visit every control and come back to the first (no
// control keeps the keys to itself). Each finding is one line naming the control.
#pragma once

#include "EveryPage.h"
#include "HeardEvents.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <set>

namespace accesscheck {

inline QString idOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
           (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
}

inline QString nameOf(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A name written as a control's object name: a short lower-case prefix and a capital, no blank (`txtClockRatio`,
// `imgUndetect`, `cmdNCEHandQuit`).
inline bool looksLikeObjectName(const QString &name)
{
    static const QRegularExpression id(QStringLiteral("^[a-z]{2,4}[A-Z][A-Za-z0-9_]*$"));
    return id.match(name).hasMatch();
}

// The parts Qt builds inside its own compound widgets (a spin box's editor, a combo box's list, a scroll area's
// bars, a tab widget's bar): Qt names them and moves through them.
inline bool isQtPart(const QWidget *w, const QWidget *window)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p))
            return true;
        if (p->objectName().startsWith(QLatin1String("qt_scrollarea_")) &&
            p->objectName().endsWith(QLatin1String("container")))
            return true;
    }
    return false;
}

// The controls of the window that Tab should reach as it stands (visible; enabled ones only when `enabledOnly`):
// those in the window's focus chain first, in its order, then any the chain has lost.
inline QList<QWidget *> focusable(QWidget *window, bool enabledOnly)
{
    auto wanted = [&](QWidget *w) {
        return w->window() == window && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
               !isQtPart(w, window) && (!enabledOnly || w->isEnabled());
    };
    QList<QWidget *> out;
    std::set<QWidget *> seen;
    for (QWidget *w = window->nextInFocusChain(); w && w != window && seen.insert(w).second;
         w = w->nextInFocusChain())
        if (wanted(w))
            out << w;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (wanted(w) && !out.contains(w))
            out << w;
    return out;
}

inline QString drawnCaption(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&")).simplified();
}

// The caption of the frame the widget sits in, as it is drawn; empty outside a frame.
inline QString frameCaption(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto *g = qobject_cast<const QGroupBox *>(p); g && !g->title().isEmpty())
            return drawnCaption(g->title());
    return {};
}

// A picture: a label that shows a picture.
inline bool isPicture(const QWidget *w)
{
    const auto *l = qobject_cast<const QLabel *>(w);
    return l && l->text().isEmpty() && !l->pixmap().isNull();
}

// A drawn frame (a box, a panel) around controls the user reaches: a screen reader names it as the focus enters.
inline bool holdsControls(QWidget *w)
{
    const auto *frame = qobject_cast<QFrame *>(w);
    if (!frame || qstrcmp(w->metaObject()->className(), "QFrame") != 0 || frame->frameShape() == QFrame::NoFrame)
        return false;
    const QList<QWidget *> inside = w->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(),
                       [](QWidget *c) { return c->isVisible() && (c->focusPolicy() & Qt::TabFocus); });
}

// The names of every control shown, and whether a toggle says it is one.
inline QStringList checkNames(QWidget *window)
{
    QStringList found;
    // The window itself is read out as a window or a dialog, not as a filler.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window)) {
        const QAccessible::Role role = iface->role();
        if (role != QAccessible::Window && role != QAccessible::Dialog && role != QAccessible::AlertMessage)
            found << idOf(window) + QStringLiteral(": read out as a %1, not as a window").arg(int(role));
    }
    QHash<QString, QWidget *> seen;
    for (QWidget *w : focusable(window, false)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        const QString name = nameOf(w).trimmed();
        if (name.isEmpty())
            found << idOf(w) + QStringLiteral(": no name");
        else if (name == w->objectName() || looksLikeObjectName(name))
            found << idOf(w) + QStringLiteral(": named by its object name \"%1\"").arg(name);
        else if (auto *c = qobject_cast<QComboBox *>(w); c && name == c->currentText())
            found << idOf(w) + QStringLiteral(": named by its value \"%1\"").arg(name);
        else if (name == frameCaption(w, window))
            found << idOf(w) + QStringLiteral(": named only by its frame's caption \"%1\"").arg(name);
        else if (QWidget *other = seen.value(name.toCaseFolded()))
            found << idOf(w) + QStringLiteral(": \"%1\" is also the name of %2").arg(name, idOf(other));
        else
            seen.insert(name.toCaseFolded(), w);
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable()) {
            const QAccessible::State s = iface->state();
            if (!s.checkable || bool(s.checked) != b->isChecked())
                found << idOf(w) + QStringLiteral(": does not say whether it is checked");
        }
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::Client || role == QAccessible::NoRole)
            found << idOf(w) + QStringLiteral(": says nothing of what kind of control it is");
    }
    // Boxes that only show, pictures and captions are read out too: none of them by an object name, no box or
    // picture by its frame's caption alone.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // (A control that hands the focus to another, as a set of pages to its tabs, is looked at here too.)
        if (w->window() != window || !w->isVisible() || isQtPart(w, window) ||
            ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()))
            continue;
        const QString name = nameOf(w).simplified();
        const bool box = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w) || isPicture(w);
        const auto *frame = qobject_cast<QGroupBox *>(w);
        if (frame && !frame->title().isEmpty() && name != drawnCaption(frame->title()) && w->accessibleName().isEmpty())
            found << idOf(w) + QStringLiteral(": a frame \"%1\" read out as \"%2\"").arg(frame->title(), name);
        else if (looksLikeObjectName(name))
            found << idOf(w) + QStringLiteral(": read out as \"%1\"").arg(name);
        else if (box && qobject_cast<QLineEdit *>(w) && name.isEmpty())
            found << idOf(w) + QStringLiteral(": a box with no name");
        else if (qobject_cast<QProgressBar *>(w) && name.isEmpty())
            found << idOf(w) + QStringLiteral(": a progress bar with no name");
        else if (name.isEmpty() && holdsControls(w))
            found << idOf(w) + QStringLiteral(": a frame around controls with no name");
        else if (box && !name.isEmpty() && name == frameCaption(w, window))
            found << idOf(w) + QStringLiteral(": read out as its frame's caption \"%1\"").arg(name);
        else if (w->focusPolicy() != Qt::NoFocus && name.isEmpty() && !qobject_cast<QLabel *>(w))
            found << idOf(w) + QStringLiteral(": is read out as focusable and has no name");
        // A grid or list the user chooses from, or reads, is reached by Tab like any control.
        if (qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QHeaderView *>(w) && w->isEnabled())
            found << idOf(w) + QStringLiteral(": a grid no key reaches (it never takes the focus)");
    }
    return found;
}

// The control that holds the keys once `focus` has them: the control itself or the one it is the focus proxy of.
inline QWidget *ownerOf(QWidget *focus, const QList<QWidget *> &controls)
{
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (controls.contains(w))
            return w;
    return focus;
}

// The buttons of the group of exclusive choices `w` belongs to; empty when it belongs to none.
inline QList<QAbstractButton *> groupOf(QWidget *w)
{
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (!b || !b->isCheckable())
        return {};
    QList<QAbstractButton *> members;
    if (b->group() && b->group()->exclusive())
        members = b->group()->buttons();
    else if (b->autoExclusive() && b->parentWidget())
        for (QAbstractButton *o : b->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (o->autoExclusive() && o->isCheckable() && !o->group())
                members << o;
    return members;
}

// Tab stops once at a group of exclusive choices (at its chosen one) and the arrows move within it: the group is
// reached when one of it is.
inline bool groupVisited(QWidget *w, const std::set<QWidget *> &visited)
{
    for (QAbstractButton *m : groupOf(w))
        if (visited.count(m))
            return true;
    return false;
}

// What a screen reader heard while one key was handled: every focus event comes from an object on screen and
// names what took the focus, and the last one heard from a group of exclusive choices is its chosen button.
inline QStringList checkHeard(const std::vector<HeardEvents::Heard> &heard, const QString &key)
{
    QStringList found;
    const HeardEvents::Heard *last = nullptr;
    for (const HeardEvents::Heard &h : heard) {
        if (h.type == QAccessible::Focus)
            last = &h;
        if (HeardEvents::misleads(h))
            found << QStringLiteral("%1: %2 raises a %3 event while not showing (heard as \"%4\")")
                         .arg(key, h.who, h.type == QAccessible::Focus ? "focus" : "selection", h.name);
        else if (h.showing && h.type == QAccessible::Focus && h.name.trimmed().isEmpty())
            found << QStringLiteral("%1: %2 takes the focus with no name").arg(key, h.who);
    }
    if (last && last->object) {
        auto *b = qobject_cast<QAbstractButton *>(last->object.data());
        const QList<QAbstractButton *> group = b ? groupOf(b) : QList<QAbstractButton *>{};
        const bool chosen = std::any_of(group.begin(), group.end(), [](QAbstractButton *m) { return m->isChecked(); });
        if (group.size() > 1 && chosen && !b->isChecked())
            found << QStringLiteral("%1: the group of %2 is last heard at \"%3\", which is not its chosen button")
                         .arg(key, last->who, last->name);
    }
    return found;
}

// Tab (or Shift+Tab) from the first control, as key presses in the window, until the focus comes back; what a
// screen reader hears at each press is checked as it goes.
inline QStringList checkTabCycle(QWidget *window, bool backwards)
{
    HeardEvents heard;
    QStringList found;
    const QList<QWidget *> controls = focusable(window, true);
    if (controls.isEmpty())
        return found;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 60000))
        return {idOf(window) + QStringLiteral(": never became the active window")};
    QWidget *first = controls.first();
    // A group of choices takes the focus at its chosen button.
    for (QAbstractButton *m : groupOf(first))
        if (m->isChecked() && m->isEnabled() && m->isVisible())
            first = m;
    first->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (!first->hasFocus() && !(QApplication::focusWidget() && first->isAncestorOf(QApplication::focusWidget())))
        return {idOf(first) + QStringLiteral(": does not take the focus")};
    std::set<QWidget *> visited{first};
    QWidget *at = first;
    // Every control once, and as many presses again: a control that keeps Tab to itself never lets it come back.
    const int presses = 2 * int(controls.size()) + 4;
    bool back = false;
    for (int i = 0; i < presses && !back; ++i) {
        heard.clear();
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        found << checkHeard(heard.all(), QStringLiteral("%1 from %2").arg(backwards ? "Shift+Tab" : "Tab", idOf(at)));
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) {
            found << QStringLiteral("%1 from %2 leaves the window").arg(backwards ? "Shift+Tab" : "Tab", idOf(at));
            return found;
        }
        at = ownerOf(focus, controls);
        visited.insert(at);
        back = at == first;
    }
    const char *key = backwards ? "Shift+Tab" : "Tab";
    if (!back) {
        found << QStringLiteral("%1 never comes back to %2: it stays in %3").arg(key, idOf(first), idOf(at));
        return found;
    }
    for (QWidget *w : controls)
        if (!visited.count(w) && !groupVisited(w, visited))
            found << QStringLiteral("%1 never reaches %2").arg(key, idOf(w));
    return found;
}

inline QStringList check(QWidget *window)
{
    QStringList found = checkNames(window);
    found << checkTabCycle(window, false) << checkTabCycle(window, true);
    return found;
}

// Every page of every tab widget, as a user turns to it.
inline QStringList checkAllPages(QWidget *window) { return onEveryPage<QTabBar>(window, check); }

// A surface the program paints itself (the window or a widget of the program's own class) that takes the keys
// but offers a screen reader nothing: no shown accessible part, no control inside it, and no role beyond a bare
// window or pane. A diagram of cells must expose its cells.
inline QStringList checkSurfaces(QWidget *window)
{
    static const std::set<QAccessible::Role> bare{QAccessible::NoRole, QAccessible::Client, QAccessible::Window,
                                                  QAccessible::Pane, QAccessible::Canvas, QAccessible::Dialog};
    QStringList found;
    QList<QWidget *> all{window};
    all << window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (w->window() != window || !w->isVisible() || w->focusPolicy() == Qt::NoFocus ||
            QByteArray(w->metaObject()->className()).startsWith('Q'))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || !bare.count(iface->role()))
            continue;
        bool offers = false;
        for (int i = 0; i < iface->childCount() && !offers; ++i)
            if (QAccessibleInterface *c = iface->child(i))
                offers = !c->state().invisible;
        for (QWidget *c : w->findChildren<QWidget *>())
            offers = offers || (c->isVisible() && c->focusPolicy() != Qt::NoFocus);
        if (!offers)
            found << idOf(w) + QStringLiteral(": a painted surface with no accessible children");
    }
    return found;
}

// Buttons that stand for a state (their accessible names match `toggles`) say it: each is checkable and reads
// as checked exactly when it shows its state set. At least one must be shown, or the names have drifted.
inline QStringList checkToggles(QWidget *window, const QRegularExpression &toggles)
{
    QStringList found;
    int seen = 0;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !toggles.match(nameOf(b)).hasMatch())
            continue;
        ++seen;
        const QAccessible::State s = QAccessible::queryAccessibleInterface(b)->state();
        if (!s.checkable || bool(s.checked) != b->isChecked())
            found << idOf(b) + QStringLiteral(" \"%1\": a state the toggle does not expose").arg(nameOf(b));
    }
    if (seen == 0)
        found << idOf(window) + QStringLiteral(": no button named like %1").arg(toggles.pattern());
    return found;
}

} // namespace accesscheck
