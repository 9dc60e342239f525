// The output names page of an accessory: each output's name, and its turnout's link to another turnout.

#include "cveditor/FeaturePages.h"

#include "cveditor/CvEditorHost.h"
#include "cveditor/OutputLinks.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmConfigVarsUi.h"
#include "core/state/TurnoutTables.h"
#include "platform/EntryGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

using namespace cvui;

namespace {

// Gives outputlinks::Page an empty table when the host has none. Being static, it lives for the
// whole program, so the reference handed out stays valid.
const TurnoutTables &noTables()
{
    static const TurnoutTables empty;
    return empty;
}

void colour(QLineEdit *box, quint32 c)
{
    // Normal clears the stylesheet and returns the box to its default look. Any other value
    // becomes a background through bgr().
    box->setStyleSheet(c == CvGrids::Normal ? QString() : QStringLiteral("background:%1").arg(bgr(c).name()));
}

// Validates a box each time the user leaves it, by key, by mouse or for another window, whether or not its
// text changed; a message box taking the focus is no leaving.
class NameBoxLeaveFilter : public QObject
{
public:
    // Parented to the watched box, so it is deleted with that box. m_left is the validation to run
    // when the box is left.
    NameBoxLeaveFilter(QObject *parent, std::function<void()> left) : QObject(parent), m_left(std::move(left)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is never consumed. It always goes on to the base class, so the box still loses
        // focus as usual.
        if (event->type() == QEvent::FocusOut) {
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::MouseFocusReason:
            case Qt::ShortcutFocusReason:
                m_left();
                break;
            case Qt::ActiveWindowFocusReason:
                // Another window taken up; not a message box over this one, nor this window closing.
                if (!QApplication::activeModalWidget() && !static_cast<QWidget *>(watched)->window()->isHidden())
                    m_left();
                break;
            // Other reasons, such as a popup opening or focus moved by code, run no validation.
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_left;
};

} // namespace

// Builds eight rows. Each row has its address, link, link-name and direction boxes in one frame
// and its name in another. The texts set here are placeholders until paintNames fills the rows.
// Each editable box is validated on Return and whenever the user leaves it.
QWidget *FeaturePages::buildNamesPage()
{
    auto *page = new QWidget(&m_ed);
    page->setObjectName(QStringLiteral("fraNamesPage"));
    auto *row = new QHBoxLayout(page);
    auto *links = new QGroupBox(QStringLiteral("Addr-Link+Dir+Name"), page);
    links->setObjectName(QStringLiteral("fraAddrAcOut"));
    auto *ll = new QGridLayout(links);
    auto *names = new QGroupBox(QStringLiteral("Output (Turnout) Name"), page);
    names->setObjectName(QStringLiteral("frNameAcOut"));
    auto *nl = new QGridLayout(names);
    for (int n = 0; n < 8; ++n) {
        NameRow &r = m_nameRows[size_t(n)];
        ll->addWidget(new QLabel(QString::number(n + 1), links), n, 0);
        r.address = new QLineEdit(QStringLiteral("0000"), links);
        r.address->setObjectName(QStringLiteral("txtAddrAcOut%1").arg(n));
        r.address->setReadOnly(true);
        r.address->setMaximumWidth(50);
        r.linked = new QLineEdit(QStringLiteral("0000"), links);
        r.linked->setObjectName(QStringLiteral("txtLinked%1").arg(n));
        r.linked->setMaximumWidth(50);
        // Only digits are accepted; an empty box is allowed.
        r.linked->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), r.linked));
        r.linkName = new QCheckBox(links);
        r.linkName->setObjectName(QStringLiteral("chkLinkName%1").arg(n));
        r.dir = new QLineEdit(QStringLiteral("U"), links);
        r.dir->setObjectName(QStringLiteral("txtLnkDir%1").arg(n));
        r.dir->setMaximumWidth(28);
        // Only N, R, T or U are accepted, in either case.
        r.dir->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[nNrRtTuU]*")), r.dir));
        ll->addWidget(r.address, n, 1);
        ll->addWidget(r.linked, n, 2);
        ll->addWidget(r.linkName, n, 3);
        ll->addWidget(r.dir, n, 4);
        nl->addWidget(new QLabel(QString::number(n + 1), names), n, 0);
        r.name = new QLineEdit(QStringLiteral("Output %1").arg(n + 1), names);
        r.name->setObjectName(QStringLiteral("txtAcOpName%1").arg(n));
        nl->addWidget(r.name, n, 1);

        // textEdited comes only from the user. Names under 25 characters are checked only when the
        // box is left; a longer entry, such as a paste, is handled at once. The text is put back
        // under a signal blocker, so this handler is not entered again.
        connect(r.name, &QLineEdit::textEdited, this, [this, n](const QString &text) {
            if (text.size() < 25 || !m_links)
                return;
            // The box keeps the 24 characters a name may have; the message follows.
            QString t = text;
            const std::optional<outputlinks::Message> m = m_links->nameEntered(m_ed.m_s, n, t);
            QLineEdit *box = m_nameRows[size_t(n)].name;
            {
                const QSignalBlocker b(box);
                box->setText(t);
            }
            showLinkMessage(m);
            box->selectAll();
        });
        connect(r.name, &QLineEdit::returnPressed, this, [this, n] { nameLeft(n); });
        r.name->installEventFilter(new NameBoxLeaveFilter(r.name, [this, n] { nameLeft(n); }));
        // paintNameRows blocks this box's signals, so only a user's click reaches linkNameClicked.
        connect(r.linkName, &QCheckBox::toggled, this, [this, n](bool on) {
            if (!m_links)
                return;
            m_links->linkNameClicked(m_ed.m_s, n, on);
            paintNameRows();
        });
        // The guard reports its errors through the editor's entryError.
        auto *linkGuard = new EntryGuard(
            r.linked, [this](const QString &text, const QString &title) { m_ed.entryError(text, title); });
        // linkTyped may rewrite t, and the box is set to the result without re-firing this
        // handler.
        connect(r.linked, &QLineEdit::textEdited, this, [this, n, linkGuard](const QString &text) {
            if (!m_links)
                return;
            QString t = text;
            const std::optional<outputlinks::Message> m = m_links->linkTyped(n, t);
            {
                const QSignalBlocker b(m_nameRows[size_t(n)].linked);
                m_nameRows[size_t(n)].linked->setText(t);
            }
            linkGuard->keepTyped(t);
            // The rows are repainted before refuse is called, so the text it keeps is the one the
            // page restored.
            if (m) {
                paintNameRows();
                // One message, once this key's handler has returned; the box keeps what the page reset it to.
                linkGuard->refuse(m->text, m_nameRows[size_t(n)].linked->text(), m->title);
            }
        });
        connect(r.linked, &QLineEdit::returnPressed, this, [this, n] { linkLeft(n); });
        r.linked->installEventFilter(new NameBoxLeaveFilter(r.linked, [this, n] { linkLeft(n); }));
        connect(r.dir, &QLineEdit::textEdited, this, [this, n](const QString &text) {
            // One upper-case letter; an emptied box reads "U".
            QLineEdit *box = m_nameRows[size_t(n)].dir;
            const QSignalBlocker b(box);
            // The last character typed replaces the box's letter. For example, typing "r" into "U"
            // gives "Ur", which becomes "R".
            box->setText(text.isEmpty() ? QStringLiteral("U") : text.right(1).toUpper());
            box->setCursorPosition(1);
        });
        connect(r.dir, &QLineEdit::returnPressed, this, [this, n] { dirLeft(n); });
        r.dir->installEventFilter(new NameBoxLeaveFilter(r.dir, [this, n] { dirLeft(n); }));
    }
    row->addWidget(links);
    row->addWidget(names, 1);
    return page;
}

// A disabled row is skipped, because applyPendingNames can call this for any row. nameEntered may
// shorten t, and its message is shown. The rows are then repainted and the item is marked edited,
// even if nothing changed.
void FeaturePages::nameLeft(int n)
{
    if (!m_links || !m_nameRows[size_t(n)].name->isEnabled())
        return;
    QString t = m_nameRows[size_t(n)].name->text();
    showLinkMessage(m_links->nameEntered(m_ed.m_s, n, t));
    paintNameRows();
    edited();
}

void FeaturePages::linkLeft(int n)
{
    // A disabled row is skipped.
    if (!m_links || !m_nameRows[size_t(n)].linked->isEnabled())
        return;
    // A refused address has nothing to link: its message is on its way.
    if (const EntryGuard *g = EntryGuard::of(m_nameRows[size_t(n)].linked); g && g->refusing())
        return;
    const outputlinks::Page::Left left = m_links->linkLeft(m_ed.m_s, n, m_nameRows[size_t(n)].dir->text());
    // When linkLeft reports nothing linked, the rows are not repainted and the item is not marked.
    if (!left.linked)
        return;
    // The repaint and the edit mark come before the message, so the boxes are already up to date
    // when it appears.
    paintNameRows();
    edited();
    showLinkMessage(left.message);
}

// Applies the row's direction letter to its linked turnout. The rows are then repainted, the item
// is marked edited, and any message is shown last.
void FeaturePages::dirLeft(int n)
{
    if (!m_links || !m_nameRows[size_t(n)].dir->isEnabled())
        return;
    const std::optional<outputlinks::Message> m =
        m_links->linkOutputTurnout(m_ed.m_s, n, m_nameRows[size_t(n)].dir->text(), false);
    paintNameRows();
    edited();
    showLinkMessage(m);
}

void FeaturePages::applyPendingNames()
{
    if (!m_links)
        return;
    // What a box shows and the working copy does not hold yet is applied before the item is committed. Each
    // step repaints the rows, so every box's text is taken first and put back before its row is applied.
    std::array<QString, 8> dirs, names;
    // Every box is saved first, because each dirLeft or nameLeft repaints all eight rows. For
    // example, applying row 0 resets row 5's name box to the stored name; names[5] puts the typed
    // name back before nameLeft(5).
    for (int n = 0; n < 8; ++n) {
        dirs[size_t(n)] = m_nameRows[size_t(n)].dir->text();
        names[size_t(n)] = m_nameRows[size_t(n)].name->text();
    }
    auto show = [](QLineEdit *box, const QString &text) {
        const QSignalBlocker b(box);
        box->setText(text);
    };
    for (int n = 0; n < 8; ++n) {
        const NameRow &w = m_nameRows[size_t(n)];
        const outputlinks::Row &r = m_links->rows[size_t(n)];
        // A direction is applied only when the link or the letter differs from sLinkedNow or
        // sLnkDirNow.
        if (w.dir->isEnabled() &&
            (r.linked != m_links->sLinkedNow[size_t(n)] || dirs[size_t(n)] != m_links->sLnkDirNow[size_t(n)])) {
            show(w.dir, dirs[size_t(n)]);
            dirLeft(n);
        }
        // A name cut to 24 characters is shown but not yet stored: compare with what the record holds.
        const QString rec = outputlinks::record(m_ed.m_s.EditItem, n);
        // A row whose name is linked is compared with the link part of the record, and any other
        // row with the name part.
        const QString stored = r.linkName ? outputlinks::linkPart(rec) : outputlinks::namePart(rec);
        // The comparison is trimmed, so a difference in surrounding spaces alone does not re-apply
        // the name.
        if (w.name->isEnabled() && names[size_t(n)].trimmed() != stored.trimmed()) {
            show(w.name, names[size_t(n)]);
            nameLeft(n);
        }
    }
}

void FeaturePages::showLinkMessage(const std::optional<outputlinks::Message> &m)
{
    if (m)
        m_ed.entryError(m->text, m->title);
}

void FeaturePages::paintNames()
{
    const TurnoutTables *t = m_ed.m_host.turnoutTables();
    // A new Page is built on every call from the host's item list and turnout tables. Every
    // handler returns while m_links is null, so none of them acts before the first call.
    m_links = std::make_unique<outputlinks::Page>(m_ed.m_host.itemList(), t ? *t : noTables());
    m_links->fill(m_ed.m_s);
    paintNameRows();
}

void FeaturePages::paintNameRows()
{
    // All four editable controls are blocked, so setting their text or check state triggers no
    // handler.
    if (!m_links)
        return;
    for (int n = 0; n < 8; ++n) {
        const outputlinks::Row &r = m_links->rows[size_t(n)];
        NameRow &w = m_nameRows[size_t(n)];
        const QSignalBlocker b1(w.name), b2(w.linked), b3(w.dir), b4(w.linkName);
        w.address->setText(r.address);
        w.linked->setText(r.linked);
        w.dir->setText(r.dir);
        w.name->setText(r.nameBox);
        w.linkName->setChecked(r.linkName);
        w.name->setReadOnly(r.nameLocked);
        w.name->setEnabled(r.enabled);
        w.address->setEnabled(r.enabled);
        for (QWidget *c :
             {static_cast<QWidget *>(w.linked), static_cast<QWidget *>(w.dir), static_cast<QWidget *>(w.linkName)})
            c->setEnabled(r.enabled && r.linkEnabled);
        colour(w.address, r.addressFixed ? CvGrids::ChangedSelected : CvGrids::Normal);
        colour(w.linked, r.linkedChanged ? CvGrids::Changed : CvGrids::Normal);
        colour(w.name, r.nameChanged ? CvGrids::Changed : CvGrids::Normal);
    }
}

void FeaturePages::namesTabShown()
{
    // Every name link is cleared when the tab is shown. For example, a row whose box is checked
    // gets linkNameClicked(false), and then all rows are repainted.
    if (!m_links)
        return;
    for (int n = 0; n < 8; ++n)
        if (m_links->rows[size_t(n)].linkName)
            m_links->linkNameClicked(m_ed.m_s, n, false);
    paintNameRows();
}

bool FeaturePages::namesOffered() const
{
    // Names are offered only for an accessory that is not a Light-It and is either manual or has
    // HiddenCV(112) set to a nonzero value.
    const clsItem &e = m_ed.m_s.EditItem;
    return m_ed.m_s.isAccessory() && !e.isLightIt() && (e.isManual() || e.HiddenCV(112) != 0);
}

void FeaturePages::completeLinks(std::vector<clsItem> &list)
{
    const TurnoutTables *t = m_ed.m_host.turnoutTables();
    // Does nothing without a page, without turnout tables, or for a Light-It. Otherwise the page's
    // links are written into list.
    if (!m_links || !t || m_ed.m_s.EditItem.isLightIt())
        return;
    outputlinks::completeLinks(*m_links, m_ed.m_s, list, *t);
}
