// The details of a newer release: its title and its notes, one empty line between the notes' lines.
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

    // The notes as shown: each line followed by an empty one, but the last.
    static QString detailsText(const QString &details);

    QLabel *lblUpdtTitle;
    QPlainTextEdit *txtUpdtDetails;
    QPushButton *cmdQuitDetails;
};
