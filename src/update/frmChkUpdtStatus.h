// A small window of two labels that the update window shows beside itself on Shift+Alt and a right click.
#pragma once

#include <QDialog>

class QLabel;

class frmChkUpdtStatus : public QDialog
{
    Q_OBJECT
public:
    explicit frmChkUpdtStatus(QWidget *owner);

    QLabel *lblProgress, *lblUpdateResult;
};
