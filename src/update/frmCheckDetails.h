// The details of a newer release: its title and the text of the version record after the set-up file's name.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmCheckDetails : public QDialog
{
    Q_OBJECT
public:
    frmCheckDetails(const QString &title, const QString &details, QWidget *owner);

    // Every line of the record's details followed by an empty line, the last by none.
    static QString detailsText(const QString &details);

    QLabel *lblUpdtTitle;
    QPlainTextEdit *txtUpdtDetails;
    QPushButton *cmdQuitDetails;
};
