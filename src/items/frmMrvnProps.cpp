#include "items/frmMrvnProps.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *value(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &title)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    return g;
}

} // namespace

frmMrvnProps::frmMrvnProps(const ItemListProperties &p, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMrvnProps"));
    setWindowTitle(QStringLiteral("Item List Properties"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::ListProperties);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(value(this, "lblItmLstName", p.name));
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    auto *details = frame(this, "fraItmLstFile", QStringLiteral("Details"));
    auto *df = new QFormLayout(details);
    df->addRow(QStringLiteral("Location :"), value(details, "lblItmLstLocation", p.location));
    df->addRow(QStringLiteral("Orig Size :"), value(details, "lblItmLstOrgSize", p.size));
    df->addRow(QStringLiteral("Orig Items :"), value(details, "lblItmLstOrgItms", p.origItems));
    df->addRow(QStringLiteral("Curr Items :"), value(details, "lblItmLstCurItms", p.currItems));
    layout->addWidget(details);

    auto *history = frame(this, "fraItmLstHistory", QStringLiteral("History"));
    auto *hf = new QFormLayout(history);
    hf->addRow(QStringLiteral("Created :"), value(history, "lblCreateDate", p.created));
    hf->addRow(QStringLiteral("Modified :"), value(history, "lblModifyDate", p.modified));
    layout->addWidget(history);

    auto *attrib = frame(this, "fraItmLstAttrib", QStringLiteral("Attributes"));
    auto *af = new QGridLayout(attrib);
    const struct {
        const char *name, *text;
        bool on;
    } boxes[] = {{"chkReadOnly", "Read-Only", p.readOnly},
                 {"chkHidden", "Hidden", p.hidden},
                 {"chkExecutable", "Executable", p.executable}};
    for (int i = 0; i < 3; ++i) {
        auto *c = new QCheckBox(QString::fromLatin1(boxes[i].text), attrib);
        c->setObjectName(QString::fromLatin1(boxes[i].name));
        c->setChecked(boxes[i].on);
        c->setEnabled(false);
        af->addWidget(c, 0, i);
    }
    af->addWidget(new QLabel(QStringLiteral("Permissions :"), attrib), 1, 0);
    af->addWidget(value(attrib, "lblPermissions", p.permissions), 1, 1);
    af->addWidget(new QLabel(QStringLiteral("Owner :"), attrib), 2, 0);
    af->addWidget(value(attrib, "lblOwner", p.owner), 2, 1, 1, 2);
    layout->addWidget(attrib);

    auto *bottom = new QHBoxLayout;
    auto *type = value(this, "lblItmLstType", p.formatText);
    QFont bold = type->font();
    bold.setBold(true);
    type->setFont(bold);
    bottom->addWidget(type);
    bottom->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdPropsOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(ok);
    layout->addLayout(bottom);
}

QString frmMrvnProps::valueText(const QString &labelName) const
{
    const auto *l = findChild<QLabel *>(labelName);
    return l ? l->text() : QString();
}
