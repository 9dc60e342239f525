// The About window: title, version and what the program is for.
#pragma once

#include <QDialog>

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner = nullptr);
    static QString titleText();
    static QString descriptionText();
};
