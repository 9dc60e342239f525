#include "platform/WidgetMessageService.h"

#include "platform/BoxPlacement.h"
#include "platform/OpenMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <optional>

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    Msg::Answer result;
};

QList<ButtonSpec> buttonsFor(Msg::Buttons buttons)
{
    switch (buttons) {
    case Msg::Buttons::OKCancel:
        return {{QMessageBox::Ok, Msg::OK}, {QMessageBox::Cancel, Msg::Cancel}};
    case Msg::Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, Msg::Abort}, {QMessageBox::Retry, Msg::Retry}, {QMessageBox::Ignore, Msg::Ignore}};
    case Msg::Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Msg::Yes}, {QMessageBox::No, Msg::No}, {QMessageBox::Cancel, Msg::Cancel}};
    case Msg::Buttons::YesNo:
        return {{QMessageBox::Yes, Msg::Yes}, {QMessageBox::No, Msg::No}};
    case Msg::Buttons::RetryCancel:
        return {{QMessageBox::Retry, Msg::Retry}, {QMessageBox::Cancel, Msg::Cancel}};
    case Msg::Buttons::OKOnly:
        break;
    }
    return {{QMessageBox::Ok, Msg::OK}};
}

QMessageBox::Icon iconFor(Msg::Icon icon)
{
    switch (icon) {
    case Msg::Icon::Critical:
        return QMessageBox::Critical;
    case Msg::Icon::Question:
        return QMessageBox::Question;
    case Msg::Icon::Exclamation:
        return QMessageBox::Warning;
    case Msg::Icon::Information:
        return QMessageBox::Information;
    case Msg::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QWidget *WidgetMessageService::boxOwner(QWidget *owner, QWidget *active)
{
    // A window opened over the owner (a setup dialog, an editor) that asks through the owner's service is the
    // window the box belongs to: owned by the main window instead, the box would appear over the main window and
    // raise it above the dialog whose question it is.
    if (!owner || !active || active == owner)
        return owner;
    for (QWidget *w = active->parentWidget(); w; w = w->parentWidget())
        if (w == owner)
            return active;
    return owner;
}

Msg::Answer WidgetMessageService::MsgBoxCentre(const QString &message, Msg::Style style, const QString &title)
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    QWidget *owner = boxOwner(m_owner.data(), active);
    // Made on the heap: should its owner be freed while it is open, the owner takes the box with it.
    QPointer<QMessageBox> held = new QMessageBox(iconFor(style.icon), title, message, QMessageBox::NoButton, owner);
    held->setAttribute(Qt::WA_DeleteOnClose, false);
    QMessageBox &box = *held;
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QList<ButtonSpec> specs = buttonsFor(style.buttons);
    for (const ButtonSpec &s : specs)
        box.addButton(s.button);
    box.setDefaultButton(specs.front().button);
    box.adjustSize();

    QScreen *screen = owner ? owner->screen() : QApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        const QPoint centre = owner ? BoxPlacement::centreOf(owner->frameGeometry()) : area.center();
        box.move(BoxPlacement::place(centre, box.sizeHint(), area));
    }

    {
        std::optional<OpenMessages::Hold> hold;
        if (owner)
            hold.emplace(OpenMessages::of(owner->window()));
        box.exec();
    }
    if (!held)
        return Msg::dismissResult(style);
    const std::unique_ptr<QMessageBox> done(held.data());
    const QAbstractButton *clicked = done->clickedButton();
    for (const ButtonSpec &s : specs)
        if (clicked && done->standardButton(const_cast<QAbstractButton *>(clicked)) == s.button)
            return s.result;
    return Msg::dismissResult(style);
}
