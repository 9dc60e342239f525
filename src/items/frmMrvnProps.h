// The Item List Properties dialog: what is known of the open list's file; nothing can be changed.
#pragma once

#include "items/ItemListProperties.h"

#include <QDialog>

class QLabel;

class frmMrvnProps : public QDialog
{
    Q_OBJECT
public:
    frmMrvnProps(const ItemListProperties &properties, QWidget *parent);

    QString valueText(const QString &labelName) const;
};
