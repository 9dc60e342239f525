#include "mimic/RoutePanel.h"

#include "platform/EntryGuard.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAccessibleName(tip.isEmpty() ? text : tip);
    b->setAutoDefault(false);
    return b;
}

// A box that only shows, read out as `what`.
QLineEdit *makeBox(QWidget *parent, const char *name, const QString &text, const QString &what)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(what);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

RoutePanel::RoutePanel(QWidget *parent) : MimicCornerPanel(parent)
{
    setObjectName(QStringLiteral("pbxFindRoute"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Route Finder"));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);

    auto *g = new QGridLayout(this);
    g->setContentsMargins(6, 6, 6, 6);
    g->setSpacing(2);
    lblSelected = new QLabel(QStringLiteral("Selected"), this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    txtSelected = makeBox(this, "txtSelected", QStringLiteral("Cell Description"), QStringLiteral("Selected Cell"));
    cmdRouteStart = makeButton(this, "cmdRouteStart", QStringLiteral("Route Start"),
                               QStringLiteral("Confirm Selected Cell as Start of Route"));
    txtRouteStart = makeBox(this, "txtRouteStart", QStringLiteral("Undefined"), QStringLiteral("Route Start Cell"));
    cmdRouteVia = makeButton(this, "cmdRouteVia", QStringLiteral("Route Via"),
                             QStringLiteral("Confirm Selected Cell as being on Route"));
    txtRouteVia = makeBox(this, "txtRouteVia", QStringLiteral("Undefined"), QStringLiteral("Route Via Cell"));
    cmdRouteEnd = makeButton(this, "cmdRouteEnd", QStringLiteral("Route End"),
                             QStringLiteral("Confirm Selected Cell as End of Route"));
    txtRouteEnd = makeBox(this, "txtRouteEnd", QStringLiteral("Undefined"), QStringLiteral("Route End Cell"));
    auto *lblDirection = new QLabel(QStringLiteral("Direction"), this);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    cmdRteDirn[0] = makeButton(this, "cmdRteDirn0", QStringLiteral("W \u25C0"), QStringLiteral("Search West (Left)"));
    cmdRteDirn[1] = makeButton(this, "cmdRteDirn1", QStringLiteral("\u25B6 E"), QStringLiteral("Search East (Right)"));
    // The two are one choice: the one chosen stays pressed, and says so.
    for (QPushButton *b : cmdRteDirn) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    cmdFindRoute = makeButton(this, "cmdFindRoute", QStringLiteral("Find Route"),
                              QStringLiteral("Search for Route through Selected Cells"));
    cmdCloseRoute = makeButton(this, "cmdCloseRoute", QStringLiteral("Cancel"),
                               QStringLiteral("Abandon any Entered Route Selection"));
    lblSaveRoute = new QLabel(QStringLiteral("Route Number"), this);
    lblSaveRoute->setObjectName(QStringLiteral("lblSaveRoute"));
    txtRouteNum = new QLineEdit(QStringLiteral("001-256"), this);
    txtRouteNum->setObjectName(QStringLiteral("txtRouteNum"));
    lblSaveRoute->setBuddy(txtRouteNum);
    txtRouteNum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtRouteNum));
    txtRouteNum->installEventFilter(this);
    cmdSaveRoute = makeButton(this, "cmdSaveRoute", QStringLiteral("Save Route"),
                              QStringLiteral("Save Found Route to Set Route Number in Route List"));
    imgFound = new QLabel(this);
    imgFound->setObjectName(QStringLiteral("imgFound"));
    imgFound->setToolTip(QStringLiteral("Commands Active"));
    imgFound->setFixedSize(18, 18);

    g->addWidget(lblSelected, 0, 0);
    g->addWidget(imgFound, 0, 1, Qt::AlignRight);
    g->addWidget(txtSelected, 1, 0, 1, 2);
    g->addWidget(cmdRouteStart, 2, 0);
    g->addWidget(txtRouteStart, 2, 1);
    g->addWidget(cmdRouteVia, 3, 0);
    g->addWidget(txtRouteVia, 3, 1);
    g->addWidget(cmdRouteEnd, 4, 0);
    g->addWidget(txtRouteEnd, 4, 1);
    auto *dir = new QHBoxLayout;
    dir->addWidget(lblDirection);
    dir->addWidget(cmdRteDirn[0]);
    dir->addWidget(cmdRteDirn[1]);
    g->addLayout(dir, 5, 0, 1, 2);
    g->addWidget(cmdFindRoute, 6, 0);
    g->addWidget(cmdCloseRoute, 6, 1);
    g->addWidget(lblSaveRoute, 7, 0);
    g->addWidget(txtRouteNum, 7, 1);
    g->addWidget(cmdSaveRoute, 8, 0, 1, 2);

    // Its designed size, or larger where its texts need more room at the user's font.
    const QMargins m = g->contentsMargins();
    g->addItem(new QSpacerItem(PanelWidth - m.left() - m.right(), PanelHeight - m.top() - m.bottom(),
                               QSizePolicy::Fixed, QSizePolicy::Fixed),
               0, 0, g->rowCount(), g->columnCount());
    g->setSizeConstraint(QLayout::SetFixedSize);

    cmdRouteVia->setEnabled(false);
    cmdRouteEnd->setEnabled(false);
    cmdRteDirn[0]->setEnabled(false);
    cmdRteDirn[1]->setEnabled(false);
    cmdFindRoute->setEnabled(false);
    lblSaveRoute->setEnabled(false);
    txtRouteNum->setEnabled(false);
    cmdSaveRoute->setEnabled(false);

    connect(cmdRouteStart, &QPushButton::clicked, this, &RoutePanel::startClicked);
    connect(cmdRouteVia, &QPushButton::clicked, this, &RoutePanel::viaClicked);
    connect(cmdRouteEnd, &QPushButton::clicked, this, &RoutePanel::endClicked);
    // The choice, however it was made (a click, the Space key, an assistive tool's toggle), goes to the finder.
    for (int d = 0; d < 2; ++d)
        connect(cmdRteDirn[d], &QPushButton::toggled, this, [this, d](bool on) {
            if (on)
                emit directionClicked(d);
        });
    connect(cmdFindRoute, &QPushButton::clicked, this, &RoutePanel::findClicked);
    connect(cmdCloseRoute, &QPushButton::clicked, this, &RoutePanel::closeClicked);
    connect(cmdSaveRoute, &QPushButton::clicked, this, &RoutePanel::saveClicked);
    showDirection(true);
    showResult(Result::None);
    hide();
}

void RoutePanel::showDirection(bool east)
{
    const QString green = QStringLiteral("color: #008000; font-weight: bold;"), black = QStringLiteral("color: black;");
    cmdRteDirn[0]->setStyleSheet(east ? black : green);
    cmdRteDirn[1]->setStyleSheet(east ? green : black);
    const QSignalBlocker quietWest(cmdRteDirn[0]), quietEast(cmdRteDirn[1]);
    cmdRteDirn[east ? 1 : 0]->setChecked(true);
}

void RoutePanel::showResult(Result r)
{
    m_result = r;
    imgFound->update();
    update();
    const char *names[] = {"No Result", "No Route Found", "Route Found"};
    imgFound->setAccessibleName(QLatin1String(names[int(r)]));
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(r == Result::Found    ? QColor(0, 180, 0)
               : r == Result::Failed ? QColor(220, 0, 0)
                                     : QColor(200, 200, 200));
    p.drawEllipse(2, 2, 14, 14);
    p.end();
    imgFound->setPixmap(pm);
}

bool RoutePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtRouteNum) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (txtRouteNum->text() == QLatin1String("001-256"))
                txtRouteNum->setText(QStringLiteral("000"));
            QMetaObject::invokeMethod(txtRouteNum, &QLineEdit::selectAll, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
            emit routeNumberDone();
            break;
        case QEvent::KeyPress: {
            const auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                emit routeNumberDone();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            // Only what the user typed is checked, and only its last three digits count.
            EntryGuard *guard = EntryGuard::of(txtRouteNum);
            if (guard && !guard->typed())
                break;
            const QString t = txtRouteNum->text();
            if (t.size() > 3) {
                txtRouteNum->setText(t.right(3));
                txtRouteNum->setCursorPosition(3);
                if (guard)
                    guard->keepTyped(txtRouteNum->text());
            }
            const auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter && k->key() != Qt::Key_Tab)
                emit routeNumberKeyUp();
            break;
        }
        default:
            break;
        }
    }
    return MimicCornerPanel::eventFilter(watched, event);
}

void RoutePanel::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_T:
        case Qt::Key_C:
        case Qt::Key_D:
        case Qt::Key_U:
        case Qt::Key_H:
            emit arrangeKey(QChar(event->key()));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (cmdFindRoute->isEnabled())
                emit findClicked();
            return;
        case Qt::Key_Escape:
            emit closeClicked();
            return;
        default:
            break;
        }
    }
    MimicCornerPanel::keyPressEvent(event);
}
