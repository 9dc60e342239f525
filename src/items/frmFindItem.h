// The Find Item dialog: a search text, the fields to search, the direction, Find/Next and Close.
#pragma once

#include "items/ItemFinder.h"

#include <QDialog>

class ItemListController;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmFindItem : public QDialog
{
    Q_OBJECT
public:
    frmFindItem(ItemListController &controller, QWidget *parent);

    ItemFinder &finder() { return m_finder; }
    QLineEdit *txtFindText() const { return m_text; }
    QPushButton *cmdGoFind() const { return m_go; }
    QPushButton *cmdFindQuit() const { return m_quit; }
    QCheckBox *chkSearchField(int i) const { return m_fields[i]; }
    QRadioButton *optDirn(int i) const { return m_dirn[i]; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void find();
    void quit();
    void readOptions();
    void optionsChanged();
    void showState();

    ItemListController &m_controller;
    ItemFinder m_finder;
    QLineEdit *m_text;
    QCheckBox *m_fields[2];
    QRadioButton *m_dirn[2];
    QPushButton *m_go;
    QPushButton *m_quit;
};
