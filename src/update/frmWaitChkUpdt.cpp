/*
 * Builds the wait window: a frameless tool window whose blue background shows as a 4-pixel edge
 * around an auto-filled frame holding one centred label. It appears without taking focus, so the
 * main window keeps the keyboard. It shows a wait cursor, is at least 394×46 and is centred on its
 * owner when there is one.
 */
#include "update/frmWaitChkUpdt.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

frmWaitChkUpdt::frmWaitChkUpdt(QWidget *owner) : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmWaitChkUpdt"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::WaitCursor);
    // A light blue edge round a panel in the window's own colour.
    setStyleSheet(QStringLiteral("frmWaitChkUpdt { background: rgb(128,128,255); }"));
    auto *back = new QFrame(this);
    back->setObjectName(QStringLiteral("fraWaitChkUpdtBack"));
    back->setAutoFillBackground(true);
    lblConnect = new QLabel(QStringLiteral("Checking for Morvane Updates ... Please Wait"), back);
    lblConnect->setObjectName(QStringLiteral("lblConnect"));
    lblConnect->setAlignment(Qt::AlignCenter);
    lblConnect->setFont(QFont(QStringLiteral("Verdana"), 10));
    auto *inner = new QVBoxLayout(back);
    inner->addWidget(lblConnect);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(back);
    adjustSize();
    // This is resize, not a fixed size, so the label's text may still grow the window.
    resize(sizeHint().expandedTo(QSize(394, 46)));
    if (owner)
        move(owner->geometry().center() - rect().center());
}
