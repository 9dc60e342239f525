#include "update/frmWaitChkUpdt.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

frmWaitChkUpdt::frmWaitChkUpdt(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWaitChkUpdt"));
    setFixedSize(394, 46);
    setStyleSheet(QStringLiteral("frmWaitChkUpdt { background: rgb(128,128,255); }"));
    auto *back = new QFrame(this);
    back->setObjectName(QStringLiteral("fraWaitChkUpdtBack"));
    back->setAutoFillBackground(true);
    back->setGeometry(4, 4, 386, 38);
    lblConnect = new QLabel(QStringLiteral("Checking for Morvane Updates ... Please Wait"), back);
    lblConnect->setObjectName(QStringLiteral("lblConnect"));
    lblConnect->setAlignment(Qt::AlignCenter);
    lblConnect->setFont(QFont(QStringLiteral("Verdana"), 10));
    auto *layout = new QVBoxLayout(back);
    layout->addWidget(lblConnect);
    if (owner)
        move(owner->geometry().center() - rect().center());
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

frmWaitChkUpdt::~frmWaitChkUpdt() { QApplication::restoreOverrideCursor(); }
