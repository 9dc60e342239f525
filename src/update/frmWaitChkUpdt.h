// The small wait window of the scheduled update check: a framed line of text over the main window while the
// check runs. It blocks nothing: the main window stays in use meanwhile.
#pragma once

#include <QDialog>

class QLabel;

class frmWaitChkUpdt : public QDialog
{
    Q_OBJECT
public:
    explicit frmWaitChkUpdt(QWidget *owner);

    QLabel *lblConnect;
};
