#include "platform/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

namespace {

// A caption as it is drawn: "&&" shows one "&", a single "&" marks the mnemonic.
QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&")).simplified();
}

// The combo box as a tool sees it: role, name and value, the list it opens (and its typing box when it has one)
// as its children, and the actions that open and close the list.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (const QString name = nameOf(); !name.isEmpty())
                return name;
            return box()->currentText();
        case QAccessible::Value:
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (box()->isEditable() && box()->lineEdit()->rect().contains(box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    // Its own name, else the text of the label that is its buddy.
    QString nameOf() const
    {
        if (!box()->accessibleName().isEmpty())
            return box()->accessibleName();
        if (QWidget *parent = box()->parentWidget())
            for (QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                if (label->buddy() == box())
                    return withoutMnemonic(label->text());
        return {};
    }
};

// A frame: a group of controls named by its own caption; it labels the controls inside it.
class NamedFrameAccessible : public QAccessibleWidget
{
public:
    explicit NamedFrameAccessible(QGroupBox *box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return withoutMnemonic(static_cast<QGroupBox *>(widget())->title());
        }
        return QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && !static_cast<QGroupBox *>(widget())->title().isEmpty())
            for (QWidget *child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (!child->isWindow())
                    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child))
                        found.append({iface, QAccessible::Labelled});
        return found;
    }
};

QAccessibleInterface *namedFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QComboBox"))
        return new NamedComboAccessible(static_cast<QComboBox *>(object));
    if (className == QLatin1String("QGroupBox"))
        return new NamedFrameAccessible(static_cast<QGroupBox *>(object));
    // A window built on a plain widget (a panel, an editor) is a window to the user, not a filler.
    if (className == QLatin1String("QWidget") && static_cast<QWidget *>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void accessiblenames::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(namedFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
