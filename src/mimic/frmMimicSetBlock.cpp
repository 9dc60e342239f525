#include "mimic/frmMimicSetBlock.h"

#include "mimic/MimicPanelWidgets.h"
#include "platform/SelectOnFocus.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using mimicui::button;
using mimicui::raised;

frmMimicSetBlock::frmMimicSetBlock(QWidget *parent) : MimicCornerPanel(parent)
{
    raised(this, "pbxSetBlock");
    auto *g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    g->setSpacing(2);
    g->addWidget(new QLabel(QStringLiteral("Block Name & No."), this), 0, 0, 1, 2);
    txtAddBlkNmbr = new QLineEdit(QStringLiteral("0000"), this);
    txtAddBlkNmbr->setObjectName(QStringLiteral("txtAddBlkNmbr"));
    txtAddBlkNmbr->setToolTip(QStringLiteral("Enter Number for this Block (1 - 2047)"));
    txtAddBlkNmbr->setAccessibleName(QStringLiteral("Block Number"));
    SelectOnFocus::install(txtAddBlkNmbr);
    txtAddBlkNmbr->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtAddBlkNmbr));
    txtAddBlkName = new QLineEdit(QStringLiteral("Block Description"), this);
    txtAddBlkName->setObjectName(QStringLiteral("txtAddBlkName"));
    txtAddBlkName->setToolTip(QStringLiteral("Add Name for this Block"));
    txtAddBlkName->setAccessibleName(QStringLiteral("Block Name"));
    SelectOnFocus::install(txtAddBlkName);
    cmdBlkAccept =
        button(this, "cmdBlkAccept", QStringLiteral("Accept"), QStringLiteral("Accept entered Block Identity"));
    cmdBlkQuit = button(this, "cmdBlkQuit", QStringLiteral("Cancel"), QStringLiteral("Abandon any data entered"));
    g->addWidget(txtAddBlkNmbr, 1, 0);
    g->addWidget(txtAddBlkName, 1, 1);
    g->addWidget(cmdBlkAccept, 2, 0);
    g->addWidget(cmdBlkQuit, 2, 1);
}
