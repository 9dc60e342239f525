// The operate panels from the keyboard and through the accessibility interfaces, as a keyboard user and a screen
// reader use them, against a simulated station: the program put together as main() does, the demonstration list
// open, a panel opened from Item > Operate, keys sent to the shown window (its focus widget and every filter in
// the way), and the station's log of received commands as the witness: one key, one command.
#include "../common/ProgramStation.h"
#include "../../harness/AccessibleEvents.h"

#include "core/frmUserAlert.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "ncedata/MacroEntry.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroSetup.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTableWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

// One key as the platform gives it: its code, modifiers, the key's own number (X numbers the digit row 1-9, 0 as
// 10-19, the keypad's 1 as 87) and its text.
struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    QString text;
};

// "L", "2", "PgUp", "Ctrl+Up", "Shift+1" (the ! that Shift makes of the 1 key), "KP1" (the keypad's 1).
Key parseKey(const QString &name)
{
    static const QHash<QString, Key> named{
        {QStringLiteral("PgUp"), {Qt::Key_PageUp, Qt::NoModifier, 112, {}}},
        {QStringLiteral("PgDn"), {Qt::Key_PageDown, Qt::NoModifier, 117, {}}},
        {QStringLiteral("Home"), {Qt::Key_Home, Qt::NoModifier, 110, {}}},
        {QStringLiteral("End"), {Qt::Key_End, Qt::NoModifier, 115, {}}},
        {QStringLiteral("Up"), {Qt::Key_Up, Qt::NoModifier, 111, {}}},
        {QStringLiteral("Ctrl+Up"), {Qt::Key_Up, Qt::ControlModifier, 111, {}}},
        {QStringLiteral("Ctrl+Down"), {Qt::Key_Down, Qt::ControlModifier, 116, {}}},
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier, 23, QStringLiteral("\t")}},
        {QStringLiteral("Space"), {Qt::Key_Space, Qt::NoModifier, 65, QStringLiteral(" ")}},
        {QStringLiteral("Pause"), {Qt::Key_Pause, Qt::NoModifier, 127, {}}},
        {QStringLiteral("Shift+1"), {Qt::Key_Exclam, Qt::ShiftModifier, 10, QStringLiteral("!")}},
        {QStringLiteral("Shift+3"), {Qt::Key_NumberSign, Qt::ShiftModifier, 12, QStringLiteral("#")}},
        {QStringLiteral("KP1"), {Qt::Key_1, Qt::KeypadModifier, 87, QStringLiteral("1")}},
    };
    if (named.contains(name))
        return named.value(name);
    const QChar c = name.at(0);
    if (c.isDigit())
        return {Qt::Key_0 + c.digitValue(), Qt::NoModifier, quint32(c == u'0' ? 19 : 9 + c.digitValue()), name};
    return {c.toUpper().unicode(), Qt::NoModifier, 0, name.toLower()};
}

// Presses and releases the key in the shown window, as the platform delivers it.
void press(QWidget *window, const QString &name)
{
    const Key k = parseKey(name);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, k.key, k.mods, k.scan, 0, 0, k.text);
        QCoreApplication::sendEvent(window->windowHandle(), &e);
    }
}

// The control of the window a screen reader finds by this name.
// The control a screen reader finds by this name: a shown one, or (`hiddenToo`) an entry of a closed menu.
QAccessibleInterface *named(QAccessibleInterface *in, const QString &name, bool hiddenToo = false)
{
    if (!in)
        return nullptr;
    if (in->text(QAccessible::Name) == name && (hiddenToo || !in->state().invisible))
        return in;
    for (int i = 0; i < in->childCount(); ++i)
        if (QAccessibleInterface *found = named(in->child(i), name, hiddenToo))
            return found;
    return nullptr;
}

bool pressNamed(QWidget *window, const QString &name)
{
    QAccessibleInterface *in = named(QAccessible::queryAccessibleInterface(window), name);
    if (!in || !in->actionInterface())
        return false;
    in->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Every control a user acts on, shown, with its accessible name.
void controls(QAccessibleInterface *in, QList<QPair<QString, QString>> &out)
{
    static const QSet<QAccessible::Role> acted{QAccessible::Button,      QAccessible::CheckBox,
                                               QAccessible::RadioButton, QAccessible::EditableText,
                                               QAccessible::ComboBox,    QAccessible::Slider,
                                               QAccessible::Dial,        QAccessible::Graphic};
    for (int i = 0; i < in->childCount(); ++i) {
        QAccessibleInterface *c = in->child(i);
        if (!c || c->state().invisible)
            continue;
        const bool focusable = c->state().focusable;
        static const QSet<QAccessible::Role> frames{QAccessible::Client, QAccessible::Pane, QAccessible::Grouping,
                                                    QAccessible::StaticText};
        if (acted.contains(c->role()) || (focusable && !frames.contains(c->role())))
            out.append({c->text(QAccessible::Name),
                        QStringLiteral("%1 (role %2)")
                            .arg(c->object() ? QString::fromLatin1(c->object()->metaObject()->className()) : QString())
                            .arg(int(c->role()))});
        controls(c, out);
    }
}

} // namespace

class OperateKeysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramStation> m_p;
    QString m_prefix;      // the commands that count: those of the item under test
    qsizetype m_mark = 0; // the log's length before the row

    void startProgram(const QString &system)
    {
        m_p.reset();
        m_p = std::make_unique<ProgramStation>(system);
        QVERIFY(m_p->stationStarted());
        const QString list = m_p->dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_p->load({list});
        m_p->start();
        QVERIFY2(m_p->waitIdle(), qPrintable(m_p->why()));
    }

    // The first shown row whose item's description begins so, and its item.
    int rowOf(const QString &description, clsItem **item = nullptr)
    {
        ItemListController &list = m_p->parts->itemList().controller();
        for (int r = 1; r <= list.shownRows(); ++r) {
            clsItem &it = m_p->parts->itemList().listState().ItemList[size_t(list.indexAtRow(r))];
            if (it.Description().startsWith(description)) {
                if (item)
                    *item = &it;
                return r;
            }
        }
        return 0;
    }

    // Item > Operate on the row whose description begins so; the panel, shown and active.
    QWidget *operate(const QString &description, const char *className)
    {
        ItemListController &list = m_p->parts->itemList().controller();
        const int row = rowOf(description);
        if (!row)
            return nullptr;
        list.selectOnlyRow(row);
        list.itemClick(row);
        list.listMouseUp(false, false);
        // As a user waits for the Item menu to open for the row.
        if (!QTest::qWaitFor(
                [&] {
                    return m_p->window->itemEnabled(QStringLiteral("mnuItem")) &&
                           m_p->window->itemEnabled(QStringLiteral("mnuItemOperate"));
                },
                60000))
            return nullptr;
        m_p->entry(QStringLiteral("mnuItemOperate"))->trigger();
        QWidget *panel = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    for (QWidget *t : QApplication::topLevelWidgets())
                        if (t->inherits(className) && t->isVisible())
                            panel = t;
                    return panel != nullptr;
                },
                60000))
            return nullptr;
        panel->activateWindow();
        if (!QTest::qWaitForWindowActive(panel, 60000))
            return nullptr;
        return panel;
    }

    // The commands of the item under test received since the mark.
    QStringList sent() const
    {
        QStringList out;
        const QStringList all = m_p->sim.received();
        for (qsizetype i = m_mark; i < all.size(); ++i)
            if (all.at(i).startsWith(m_prefix))
                out << all.at(i);
        return out;
    }
    bool waitSent(qsizetype count) { return QTest::qWaitFor([&] { return sent().size() >= count; }, 60000); }
    void mark() { m_mark = m_p->sim.received().size(); }

    // Runs the steps ("key=command,command|key=...") in the panel: after each key, waits for its commands;
    // at the end the sentinel press (ordered behind everything the keys sent) and its command, by the beginning
    // given. Before the sentinel the log then holds exactly what the keys sent.
    void runSteps(QWidget *panel, const QString &steps, const QString &sentinel, const QString &sentinelCommand)
    {
        QStringList expected;
        mark();
        for (const QString &step : steps.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString key = step.section(QLatin1Char('='), 0, 0);
            const QString commands = step.section(QLatin1Char('='), 1);
            press(panel, key);
            if (!commands.isEmpty())
                expected << commands.split(QLatin1Char(','));
            QVERIFY2(waitSent(expected.size()),
                     qPrintable(QStringLiteral("after %1: %2").arg(key, sent().join(QLatin1String("; ")))));
        }
        QVERIFY(pressNamed(panel, sentinel));
        QVERIFY2(QTest::qWaitFor(
                     [&] { return sent().size() > expected.size() && sent().last().startsWith(sentinelCommand); },
                     60000),
                 qPrintable(sent().join(QLatin1String("; "))));
        QStringList got = sent();
        got.removeLast();
        QCOMPARE(got, expected);
    }

private slots:
    void initTestCase() { startProgram(QStringLiteral("powercab")); }
    void cleanupTestCase() { m_p.reset(); }

    // Every key of the throttle's key table sends what the matching button sends, once.
    void throttleKeys_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("endsForward");
        const bool fwd = true;
        QTest::newRow("L: headlight on") << "L=A2 00 03 07 10" << fwd;
        QTest::newRow("L twice: on, off") << "L=A2 00 03 07 10|L=A2 00 03 07 00" << fwd;
        QTest::newRow("2: latching F2 on") << "2=A2 00 03 07 02" << fwd;
        QTest::newRow("4: latching F4 on") << "4=A2 00 03 07 08" << fwd;
        QTest::newRow("1: F1 pressed and released") << "1=A2 00 03 07 01,A2 00 03 07 00" << fwd;
        QTest::newRow("Shift+1 is the 1 key") << "Shift+1=A2 00 03 07 01,A2 00 03 07 00" << fwd;
        QTest::newRow("5: F5") << "5=A2 00 03 08 01,A2 00 03 08 00" << fwd;
        QTest::newRow("I: one major step") << "I=A2 00 03 02 10" << fwd;
        QTest::newRow("PageUp: one major step") << "PgUp=A2 00 03 02 10" << fwd;
        QTest::newRow("I I S") << "I=A2 00 03 02 10|I=A2 00 03 02 14|S=A2 00 03 02 10" << fwd;
        QTest::newRow("I PageDown") << "I=A2 00 03 02 10|PgDn=A2 00 03 02 00" << fwd;
        QTest::newRow("U U: minor steps") << "U=A2 00 03 02 00|U=A2 00 03 02 00" << fwd;
        QTest::newRow("Ctrl+Up, Ctrl+Down") << "Ctrl+Up=A2 00 03 02 00|Ctrl+Down=A2 00 03 02 00" << fwd;
        QTest::newRow("I D") << "I=A2 00 03 02 10|D=A2 00 03 02 10" << fwd;
        QTest::newRow("R: reverse") << "R=A2 00 03 01 00" << false;
        QTest::newRow("R F") << "R=A2 00 03 01 00|F=A2 00 03 02 00" << fwd;
        QTest::newRow("9, 0 and the keypad's 1 send nothing") << "9=|0=|KP1=" << fwd;
    }

    void throttleKeys()
    {
        QFETCH(QString, steps);
        QFETCH(bool, endsForward);
        m_prefix = QStringLiteral("A2 00 03");
        QPointer<QWidget> panel = operate(QStringLiteral("GP9"), "frmOperItem");
        QVERIFY(panel);
        // The panel opens with the focus on Options, which leaves these keys to the panel.
        QVERIFY(panel->focusWidget());
        QCOMPARE(panel->focusWidget()->property("text").toString(), QStringLiteral("Options"));
        runSteps(panel, steps, endsForward ? QStringLiteral("Reverse") : QStringLiteral("Forward"),
                 endsForward ? QStringLiteral("A2 00 03 01 ") : QStringLiteral("A2 00 03 02 "));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // The accessory panel's hot keys toggle an output once, Shift or not.
    void accessoryKeys_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("3") << "3=AD 00 03 04 00";
        QTest::newRow("Shift+3") << "Shift+3=AD 00 03 04 00";
        QTest::newRow("keypad 1 and 9 send nothing") << "KP1=|9=";
    }

    void accessoryKeys()
    {
        QFETCH(QString, steps);
        m_prefix = QStringLiteral("AD ");
        QPointer<QWidget> panel = operate(QStringLiteral("Yard Throat Turnouts"), "frmOperAcsy");
        QVERIFY(panel);
        runSteps(panel, steps, QStringLiteral("Output 3 Normal"), QStringLiteral("AD 00 03 03 00"));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // "Program / SetUp" chosen by a screen reader's toggle puts the panel into its program mode, as a click does.
    void accessoryModeChosenByAnAssistiveTool()
    {
        QPointer<QWidget> panel = operate(QStringLiteral("Yard Throat Turnouts"), "frmOperAcsy");
        QVERIFY(panel);
        auto *check = panel->findChild<QWidget *>(QStringLiteral("cmdCheck"));
        QVERIFY(check && !check->isEnabled());
        QAccessibleInterface *mode = named(QAccessible::queryAccessibleInterface(panel), QStringLiteral("Program / SetUp"));
        QVERIFY(mode && mode->actionInterface());
        QVERIFY(mode->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        mode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(mode->state().checked);
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 60000);
        QAccessibleInterface *operateMode = named(QAccessible::queryAccessibleInterface(panel), QStringLiteral("Operate"));
        QVERIFY(operateMode);
        operateMode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY_WITH_TIMEOUT(!check->isEnabled(), 60000);
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Tab reaches the speed pointer; Home there returns the dial to rest.
    void tabReachesTheSpeedPointer()
    {
        m_prefix = QStringLiteral("A2 00 03");
        QPointer<QWidget> panel = operate(QStringLiteral("GP9"), "frmOperItem");
        QVERIFY(panel);
        mark();
        press(panel, QStringLiteral("Tab"));
        QVERIFY(panel->focusWidget());
        QCOMPARE(panel->focusWidget()->accessibleName(), QStringLiteral("Speed Control - Click and Drag"));
        press(panel, QStringLiteral("I"));
        QVERIFY(waitSent(1));
        QCOMPARE(sent().last(), QStringLiteral("A2 00 03 02 10"));
        press(panel, QStringLiteral("Home"));
        QVERIFY(waitSent(2));
        QCOMPARE(sent(), QStringList({QStringLiteral("A2 00 03 02 10"), QStringLiteral("A2 00 03 02 00")}));
        // The pointer's own keys act after the panel's: with the pointer focused, Page Up is two major steps.
        press(panel, QStringLiteral("PgUp"));
        QTRY_COMPARE_WITH_TIMEOUT(sent().last(), QStringLiteral("A2 00 03 02 14"), 60000);
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Tab reaches every button of the throttle that stands for a state, and a screen reader hears its state as it
    // gets the focus: F0 switched on by its key reads checked. With a button focused the key table still sends one
    // command a key; Space is a press of the focused button, and Ctrl+Up a speed step that leaves the focus there.
    void tabReachesTheStateButtons()
    {
        m_prefix = QStringLiteral("A2 00 03");
        QPointer<QWidget> panel = operate(QStringLiteral("GP9"), "frmOperItem");
        QVERIFY(panel);
        // Closed however the test ends, so that the next one finds the item free.
        const auto closeAtEnd = qScopeGuard([&] {
            if (panel)
                panel->close();
        });
        a11y::EventLog heard;
        QVERIFY(heard.start());
        mark();
        press(panel, QStringLiteral("L"));
        QVERIFY(waitSent(1));
        const auto focusName = [&] {
            return panel->focusWidget() ? panel->focusWidget()->accessibleName() : QString();
        };
        // One round of Tab, from Options back to it.
        const QString start = focusName();
        QStringList reached;
        for (int i = 0; i < 30 && (reached.isEmpty() || focusName() != start); ++i) {
            press(panel, QStringLiteral("Tab"));
            reached << focusName();
        }
        for (const QString &name : {QStringLiteral("Stop Item"), QStringLiteral("Reverse"), QStringLiteral("Forward"),
                                    QStringLiteral("F0 - Headlight"), QStringLiteral("Emergency Stop")})
            QVERIFY2(reached.contains(name), qPrintable(reached.join(QLatin1String(", "))));
        // Every function in use; those not in use are off, and Tab passes them by.
        const QRegularExpression function(QStringLiteral("^F\\d - "));
        for (QAbstractButton *b : panel->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && b->accessibleName().contains(function))
                QVERIFY2(reached.contains(b->accessibleName()), qPrintable(reached.join(QLatin1String(", "))));

        heard.clear();
        for (int i = 0; i < 30 && focusName() != QLatin1String("F0 - Headlight"); ++i)
            press(panel, QStringLiteral("Tab"));
        QCOMPARE(focusName(), QStringLiteral("F0 - Headlight"));
        const QList<a11y::Heard> focus = heard.focusEvents();
        QVERIFY(!focus.isEmpty());
        QCOMPARE(focus.last().name, QStringLiteral("F0 - Headlight"));
        QVERIFY(focus.last().checked);

        // F0 focused: L switches it off, Space on it back on, Ctrl+Up one minor step; one command each. Its
        // state is told as it changes, its name (read out again when told) only once.
        heard.clear();
        press(panel, QStringLiteral("L"));
        QVERIFY(waitSent(2));
        press(panel, QStringLiteral("Space"));
        QVERIFY(waitSent(3));
        press(panel, QStringLiteral("Ctrl+Up"));
        QVERIFY(waitSent(4));
        QCOMPARE(focusName(), QStringLiteral("F0 - Headlight"));
        QVERIFY(pressNamed(panel, QStringLiteral("Reverse")));
        QTRY_VERIFY_WITH_TIMEOUT(sent().size() > 4 && sent().last().startsWith(QLatin1String("A2 00 03 01 ")), 60000);
        QCOMPARE(sent().mid(0, 4), QStringList({QStringLiteral("A2 00 03 07 10"), QStringLiteral("A2 00 03 07 00"),
                                                QStringLiteral("A2 00 03 07 10"), QStringLiteral("A2 00 03 02 00")}));
        QCOMPARE(sent().size(), 5);
        for (const a11y::Heard &h : heard.heard())
            QVERIFY2(h.type != QAccessible::NameChanged || h.name != QLatin1String("F0 - Headlight"),
                     "the focused F0 was named again");
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Each control of each operate panel has a name of its own for a screen reader.
    void everyPanelControlHasItsOwnName_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("className");
        QTest::newRow("throttle") << "GP9" << "frmOperItem";
        QTest::newRow("accessory panel") << "Yard Throat Turnouts" << "frmOperAcsy";
        QTest::newRow("Light-It panel") << "Yard Throat Turnouts" << "frmOperLite";
    }

    void everyPanelControlHasItsOwnName()
    {
        QFETCH(QString, description);
        QFETCH(QString, className);
        // The demonstration list has no Light-It decoder: the accessory becomes one for this row.
        clsItem *lightIt = nullptr;
        if (className == QLatin1String("frmOperLite")) {
            QVERIFY(rowOf(description, &lightIt));
            lightIt->setFlagAt(6, QLatin1Char('L'));
        }
        QPointer<QWidget> panel = operate(description, className.toLatin1().constData());
        QVERIFY(panel);
        QList<QPair<QString, QString>> found;
        controls(QAccessible::queryAccessibleInterface(panel), found);
        QVERIFY(found.size() >= 9);
        QSet<QString> names;
        for (const auto &[name, cls] : found) {
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(QStringLiteral("a %1 without a name").arg(cls)));
            QVERIFY2(!names.contains(name), qPrintable(QStringLiteral("two controls named %1").arg(name)));
            names.insert(name);
        }
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
        if (lightIt)
            lightIt->setFlagAt(6, QLatin1Char(' '));
    }

    // What a screen reader hears of a button that stands for a state, after the keys that change it: the state
    // ("checked") of the function, direction and stop buttons and of an output's pair.
    void statesReadAfterKeys_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("unchecked");
        const QString throttle = QStringLiteral("frmOperItem"), acsy = QStringLiteral("frmOperAcsy");
        QTest::newRow("L: F0 on") << "GP9" << throttle << "L" << QStringList{"F0 - Headlight", "Forward"}
                                  << QStringList{"Reverse", "F1 - ", "Stop Item"};
        QTest::newRow("L L: F0 off") << "GP9" << throttle << "L L" << QStringList{}
                                     << QStringList{"F0 - Headlight"};
        QTest::newRow("0 leaves F0 off") << "GP9" << throttle << "0" << QStringList{}
                                         << QStringList{"F0 - Headlight"};
        QTest::newRow("2: latching F2 on") << "GP9" << throttle << "2" << QStringList{"F2 - "}
                                           << QStringList{"F0 - Headlight"};
        QTest::newRow("R: reverse") << "GP9" << throttle << "R" << QStringList{"Reverse"}
                                    << QStringList{"Forward"};
        QTest::newRow("X: stopped") << "GP9" << throttle << "X" << QStringList{"Stop Item"}
                                    << QStringList{"Emergency Stop"};
        // An output keeps its position from panel to panel: its key sets the other one of its pair.
        QTest::newRow("3: output 3 the other way") << "Yard Throat Turnouts" << acsy << "3"
                                                   << QStringList{"Output 3 ?"} << QStringList{"Output 3 ?"};
    }

    void statesReadAfterKeys()
    {
        QFETCH(QString, description);
        QFETCH(QString, className);
        QFETCH(QString, keys);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, unchecked);
        QPointer<QWidget> panel = operate(description, className.toLatin1().constData());
        QVERIFY(panel);
        // "Output 3 ?": the one of the output's pair that is not lit before the keys is lit after them.
        const bool wasNormal = named(QAccessible::queryAccessibleInterface(panel), QStringLiteral("Output 3 Normal")) &&
                               named(QAccessible::queryAccessibleInterface(panel), QStringLiteral("Output 3 Normal"))
                                   ->state()
                                   .checked;
        const auto resolve = [&](QStringList names, bool lit) {
            for (QString &n : names)
                if (n.endsWith(QLatin1String(" ?")))
                    n.replace(QLatin1String("?"), (wasNormal != lit) ? QStringLiteral("Normal") : QStringLiteral("Reverse"));
            return names;
        };
        checked = resolve(checked, true);
        unchecked = resolve(unchecked, false);
        for (const QString &key : keys.split(QLatin1Char(' ')))
            press(panel, key);
        // A function button by its number alone ("F2 - "): its words are the item's own caption.
        const auto state = [&](const QString &name) -> std::optional<QAccessible::State> {
            QAccessibleInterface *in = named(QAccessible::queryAccessibleInterface(panel), name);
            if (!in && name.endsWith(QLatin1String(" - ")))
                for (QWidget *w : panel->findChildren<QWidget *>())
                    if (w->isVisible() && w->accessibleName().startsWith(name))
                        in = QAccessible::queryAccessibleInterface(w);
            return in ? std::optional(in->state()) : std::nullopt;
        };
        for (const QString &name : checked + unchecked) {
            QVERIFY2(state(name), qPrintable(name));
            QVERIFY2(state(name)->checkable, qPrintable(name + QStringLiteral(" says nothing of its state")));
        }
        for (const QString &name : checked)
            QTRY_VERIFY2_WITH_TIMEOUT(state(name)->checked, qPrintable(name), 60000);
        for (const QString &name : unchecked)
            QVERIFY2(!state(name)->checked, qPrintable(name));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Every LED's brightness by keys alone: Tab to the LED's box, Up raises it by 1 and Page Down lowers it by 16,
    // the other LEDs untouched. Space on an LED's button switches it, and the button says so.
    void lightItByKeys()
    {
        clsItem *lightIt = nullptr;
        QVERIFY(rowOf(QStringLiteral("Yard Throat Turnouts"), &lightIt));
        lightIt->setFlagAt(6, QLatin1Char('L'));
        QPointer<QWidget> panel = operate(QStringLiteral("Yard Throat Turnouts"), "frmOperLite");
        QVERIFY(panel);
        const auto focusOn = [&](const QString &name) {
            for (int i = 0; i < 40; ++i) {
                if (panel->focusWidget() && panel->focusWidget()->accessibleName() == name)
                    return true;
                press(panel, QStringLiteral("Tab"));
            }
            return false;
        };
        const auto text = [&](const QString &name) {
            QAccessibleInterface *in = named(QAccessible::queryAccessibleInterface(panel), name);
            return in ? in->text(QAccessible::Value) : QString();
        };
        for (int led : {2, 3, 1}) {
            const QString box = QStringLiteral("LED %1 Brightness").arg(led);
            const QStringList before = {text(QStringLiteral("LED 1 Brightness")), text(QStringLiteral("LED 2 Brightness")),
                                        text(QStringLiteral("LED 3 Brightness"))};
            QVERIFY2(focusOn(box), qPrintable(box));
            press(panel, QStringLiteral("Up"));
            for (int k = 1; k <= 3; ++k) {
                const int was = before.at(k - 1).toInt();
                QCOMPARE(text(QStringLiteral("LED %1 Brightness").arg(k)).toInt(),
                         k == led ? qMin(was + 1, 255) : was);
            }
            press(panel, QStringLiteral("PgDn"));
            QCOMPARE(text(box).toInt(), qMax(qMin(before.at(led - 1).toInt() + 1, 255) - 16, 0));
        }
        QAccessibleInterface *first = nullptr;
        for (QWidget *w : panel->findChildren<QWidget *>())
            if (w->accessibleName().startsWith(QLatin1String("LED 1 - ")))
                first = QAccessible::queryAccessibleInterface(w);
        QVERIFY(first);
        const QString ledName = first->text(QAccessible::Name);
        QVERIFY(first->state().checkable);
        const bool was = first->state().checked;
        QVERIFY(focusOn(ledName));
        press(panel, QStringLiteral("Space"));
        QTRY_COMPARE_WITH_TIMEOUT(bool(first->state().checked), !was, 60000);
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
        lightIt->setFlagAt(6, QLatin1Char(' '));
    }

    // A screen reader's toggle of a function button is a press of it: the command goes, and the button reads as
    // on only once the panel shows it on.
    void anAssistiveToolsToggleIsAPress()
    {
        m_prefix = QStringLiteral("A2 00 03");
        QPointer<QWidget> panel = operate(QStringLiteral("GP9"), "frmOperItem");
        QVERIFY(panel);
        QAccessibleInterface *f0 = named(QAccessible::queryAccessibleInterface(panel), QStringLiteral("F0 - Headlight"));
        QVERIFY(f0 && f0->actionInterface());
        QVERIFY(!f0->state().checked);
        mark();
        f0->actionInterface()->doAction(f0->actionInterface()->actionNames().contains(
                                            QAccessibleActionInterface::toggleAction())
                                            ? QAccessibleActionInterface::toggleAction()
                                            : QAccessibleActionInterface::pressAction());
        // The panel's own speed command at opening may come first: the toggle's is F0 on, once.
        QTRY_VERIFY_WITH_TIMEOUT(sent().contains(QStringLiteral("A2 00 03 07 10")), 60000);
        QCOMPARE(sent().filter(QStringLiteral("A2 00 03 07 ")), QStringList{QStringLiteral("A2 00 03 07 10")});
        QTRY_VERIFY_WITH_TIMEOUT(f0->state().checked, 60000);
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // The route macro window's keys act with the focus anywhere in the window: on the set option it opens with,
    // Ctrl+R runs the selected macro (the station holds it: its execute command), End and Home pick the entry.
    void macroWindowKeysActFromAnyControl()
    {
        // Station macro 1 (PowerCab: 16 macros of 16 bytes at 0E00): accessory 5 Normal.
        QByteArray image(16 * 16, '\0');
        const MacroEntryBytes entry = *macro::EncodeAccessory(5, true);
        image[16] = char(entry.t);
        image[17] = char(entry.u);
        m_p->sim.poke(0x0E00, image);
        m_p->entry(QStringLiteral("mnuRouteDisplay"))->trigger();
        frmNCEMacroSetup *form = m_p->parts->macros().window();
        QVERIFY(form && form->isVisible());
        form->LoadTimer_Timer();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form, 60000));
        QPointer<QWidget> opening = form->focusWidget();
        QVERIFY(opening);
        QVERIFY(opening.data() != static_cast<QWidget *>(form->fxgMacros()));
        form->cmdRetrieveSet_Click();
        QVERIFY2(QTest::qWaitFor([&] { return !form->transferRunning() && m_p->quiet(); }, 120000),
                 qPrintable(m_p->why()));
        form->pressCell(1, 2, Qt::LeftButton, Qt::NoModifier);
        opening->setFocus();
        QCOMPARE(form->focusWidget(), opening.data());

        m_prefix = QStringLiteral("9C");
        mark();
        const Key ctrlR{Qt::Key_R, Qt::ControlModifier, 27, QStringLiteral("\x12")};
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, ctrlR.key, ctrlR.mods, ctrlR.scan, 0, 0, ctrlR.text);
            QCoreApplication::sendEvent(form->windowHandle(), &e);
        }
        QVERIFY2(waitSent(1), qPrintable(m_p->why()));
        QCOMPARE(sent(), QStringList{QStringLiteral("9C 01")});
        press(form, QStringLiteral("End"));
        QCOMPARE(form->lblMacrAcsy()->text(), QStringLiteral("10"));
        press(form, QStringLiteral("Home"));
        QCOMPARE(form->lblMacrAcsy()->text(), QStringLiteral("1"));
        QCOMPARE(form->focusWidget(), opening.data());
        form->cmdMacroQuit_Click();
        QVERIFY2(m_p->waitIdle(), qPrintable(m_p->why()));
    }

    // While a throttle holds an item, the Edit menu is locked: its entries, reached by a screen reader through the
    // menu bar, run nothing.
    void aLockedMenuRunsNoEntry()
    {
        QPointer<QWidget> panel = operate(QStringLiteral("GP9"), "frmOperItem");
        QVERIFY(panel);
        clsItem *gp9 = nullptr;
        const int row = rowOf(QStringLiteral("GP9"), &gp9);
        QVERIFY(row);
        ItemListController &list = m_p->parts->itemList().controller();
        list.selectOnlyRow(row);
        list.itemClick(row);
        list.listMouseUp(false, false);
        QVERIFY(!m_p->window->itemEnabled(QStringLiteral("mnuEdit")));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(m_p->window->menuBar());
        QAccessibleInterface *edit = named(bar, QStringLiteral("Edit"), true);
        QVERIFY(edit);
        QAccessibleInterface *del = named(edit, QStringLiteral("Delete Item"), true);
        QVERIFY(del && del->actionInterface());
        del->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QVERIFY(!gp9->Deleted());
        QCOMPARE(rowOf(QStringLiteral("GP9")), row);
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Pause in a throttle is that throttle's emergency stop; pressed again it stops everything; in the stop alert
    // it cuts the track power. On a PowerPro, whose stop alert has Cut Power.
    void pauseInAPanelAndInTheAlert()
    {
        startProgram(QStringLiteral("powerpro"));
        m_prefix = QString();
        QPointer<QWidget> panel = operate(QStringLiteral("SD40"), "frmOperItem");
        QVERIFY(panel);
        const auto alert = [] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->inherits("frmUserAlert") && t->isVisible())
                    return t;
            return static_cast<QWidget *>(nullptr);
        };
        mark();
        press(panel, QStringLiteral("Pause"));
        QVERIFY2(QTest::qWaitFor([&] { return sent().contains(QStringLiteral("A2 DB 75 06 00")); }, 60000),
                 qPrintable(sent().join(QLatin1String("; "))));
        QVERIFY(!alert());
        QVERIFY(!sent().contains(QStringLiteral("93 60 00 41 41")));

        press(panel, QStringLiteral("Pause"));
        QVERIFY(QTest::qWaitFor([&] { return alert() != nullptr; }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return sent().contains(QStringLiteral("93 60 00 41 41")); }, 60000));
        QWidget *stop = alert();
        stop->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stop, 60000));
        QAccessibleInterface *cut = named(QAccessible::queryAccessibleInterface(stop), QStringLiteral("Cut Power"));
        QVERIFY(cut);
        mark();
        press(stop, QStringLiteral("Pause"));
        QVERIFY(QTest::qWaitFor([&] { return sent().contains(QStringLiteral("8B")); }, 60000));
        QVERIFY(!named(QAccessible::queryAccessibleInterface(stop), QStringLiteral("Cut Power")));
        QVERIFY(!sent().contains(QStringLiteral("93 60 00 41 41")));
    }
};

QTEST_MAIN(OperateKeysTest)
#include "OperateKeysTest.moc"
