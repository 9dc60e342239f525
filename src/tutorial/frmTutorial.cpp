/*
 * Builds the tutorial window and keeps it in step with a TutorialTour. Every button and Index
 * option forwards to a tour slot, and render() redraws the page, step number, captions, enabled
 * states, overlays and focus from the tour's controls on each controlsChanged. The page area is a
 * grid in which the Index frame and the wait frame lie over the text browser. The Pause key and
 * the close box go to a service and to the tour, not to the default handling.
 */
#include "tutorial/frmTutorial.h"

#include "platform/HelpKeyFilter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Text colour of the tutorial window and of the tip frames.
const QColor kTutorialPageBlue(0, 0, 0xC0);

// Auto-default is off, so the button never becomes the default button when it has focus; its
// caption is also its accessible name.
QPushButton *makeTutorialButton(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

// A framed panel filled with the tooltip background colour, with its text in the page blue.
QFrame *tutorialTipFrame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, kTutorialPageBlue);
    f->setPalette(p);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

frmTutorial::frmTutorial(TutorialTour &tour, const QString &pagesDir, Services services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_tour(tour), m_pagesDir(pagesDir), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmTutorial"));
    setWindowTitle(QStringLiteral("Start-Up Tutorial"));
    // This window's closing is not counted toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    // F1 opens the page of the step shown, as More Info does.
    HelpKeyFilter::setHelpSource(this, [this] { return m_tour.lngTutorHelpID(); });
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, kTutorialPageBlue);
    setPalette(pal);

    auto *title = new QLabel(QStringLiteral("Getting Started  -  A Tutorial  -  to Follow a Bit at a Time"), this);
    title->setObjectName(QStringLiteral("lblHelpStart"));
    QFont tf(QStringLiteral("Verdana"));
    tf.setPointSizeF(11.25);
    tf.setBold(true);
    tf.setItalic(true);
    title->setFont(tf);

    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("rtxStartHelp"));
    m_page->setAccessibleName(QStringLiteral("Tutorial Page"));
    // Links are not followed inside the browser, so a click can't replace the tour's page.
    m_page->setOpenLinks(false);
    m_page->setMinimumSize(560, 320);

    // The Index's sections, laid over the lower part of the page.
    m_index = tutorialTipFrame(this, "fraIndex");
    m_index->setAccessibleName(QStringLiteral("Tutorial Index"));
    auto *indexLayout = new QGridLayout(m_index);
    QFont of(QStringLiteral("Verdana"));
    of.setPointSizeF(9.75);
    of.setBold(true);
    for (int i = 0; i < tutorial::kSections; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(tutorial::sections()[size_t(i)].caption), m_index);
        // Object names run optIndexSel0, optIndexSel1 and so on, one per section, in sections()
        // order.
        o->setObjectName(QStringLiteral("optIndexSel%1").arg(i));
        o->setFont(of);
        // The state, however it was set (a click, the arrow keys, an assistive tool's toggle), is the choice.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_tour.optIndexSel_Click(i);
        });
        m_options[size_t(i)] = o;
        indexLayout->addWidget(o, i, 0);
    }
    m_continue = makeTutorialButton(m_index, "cmdTutContinue", QStringLiteral("Continue"),
                                    QStringLiteral("Go to Selected Tutorial Section"));
    // Continue sits in the last section's row, in the second column, at the bottom.
    indexLayout->addWidget(m_continue, tutorial::kSections - 1, 1, Qt::AlignBottom);
    // Never squeezed by the frame that asks the user to wait: every section and Continue stay whole.
    m_continue->setMinimumSize(m_continue->sizeHint());
    m_index->setMinimumSize(m_index->sizeHint());
    m_index->hide();
    // The Index lies over the lower part of the page; the page keeps room above it for its own heading and
    // instruction (two lines of the pages' 10 to 13 point text).
    QFont pageFont(QStringLiteral("Verdana"));
    pageFont.setPointSizeF(13);

    m_wait = tutorialTipFrame(this, "fraWaitIndex");
    auto *waitLayout = new QVBoxLayout(m_wait);
    auto *waitLabel = new QLabel(
        QStringLiteral(" Please Wait while the Tutorial is restarted at the selected Section and Page Number"), m_wait);
    waitLabel->setObjectName(QStringLiteral("lblWaitIndex"));
    waitLabel->setWordWrap(true);
    waitLabel->setAlignment(Qt::AlignCenter);
    QFont wf(QStringLiteral("Verdana"));
    wf.setPointSizeF(11.25);
    wf.setBold(true);
    waitLabel->setFont(wf);
    waitLayout->addWidget(waitLabel);
    // The wait frame lies above the Index, at the page's right: both keep their whole text.
    constexpr int kWaitWidth = 200;
    m_wait->setFixedWidth(kWaitWidth);
    // The frame's minimum height is the wrapped wait text's height at 200 pixels wide.
    m_wait->setMinimumHeight(m_wait->heightForWidth(kWaitWidth));
    // The page is at least 320 high, or the Index height plus the room above it, whichever is
    // more. For example, an Index 180 high, three 13 point lines of 21 each (63) and a wait frame
    // 90 high give 180 + 90 = 270, so 320 stays.
    m_page->setMinimumHeight(std::max(
        m_page->minimumHeight(), m_index->sizeHint().height() +
                                     std::max(3 * QFontMetrics(pageFont).lineSpacing(), m_wait->minimumHeight())));
    m_wait->hide();

    auto *pageArea = new QGridLayout;
    // The page fills both rows and both columns. The Index covers row 1 at the bottom left, and
    // the wait frame sits at the bottom of row 0's right column, just above the Index. Row 0 takes
    // the spare height.
    pageArea->addWidget(m_page, 0, 0, 2, 2);
    pageArea->addWidget(m_index, 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    pageArea->addWidget(m_wait, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    pageArea->setRowStretch(0, 1);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblTutorNotice"));
    m_notice->setWordWrap(true);
    m_notice->setFrameShape(QFrame::StyledPanel);
    QPalette np = m_notice->palette();
    np.setColor(QPalette::WindowText, QColor(0x80, 0x40, 0));
    m_notice->setPalette(np);
    m_notice->hide();

    m_noDisplay = new QCheckBox(QStringLiteral("Do not display at start-up"), this);
    m_noDisplay->setObjectName(QStringLiteral("chkNoDisplay"));
    m_back = makeTutorialButton(this, "cmdTutorBack", QStringLiteral("Back"),
                                QStringLiteral("Return to Previous Tutorial Topic"));
    m_next =
        makeTutorialButton(this, "cmdTutorNext", QStringLiteral("Next"), QStringLiteral("Go to Next Tutorial Topic"));
    m_indexButton = makeTutorialButton(this, "cmdTutorIndex", QStringLiteral("Index"),
                                       QStringLiteral("Display Index of Tutorial Sections"));
    m_help = makeTutorialButton(this, "cmdTutorHelp", QStringLiteral("More Info"),
                                QStringLiteral("View more information on Current Topic"));
    m_close = makeTutorialButton(this, "cmdClose", QStringLiteral("Close Window"),
                                 QStringLiteral("Remove 'Getting Started' Window from Screen"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblTutorPage"));
    m_label->setToolTip(QStringLiteral("Current Page"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(28);
    QFont lf = m_label->font();
    lf.setPointSize(12);
    lf.setBold(true);
    m_label->setFont(lf);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_noDisplay);
    buttons->addStretch(1);
    // From left to right after the stretch come Back, Next, Index, More Info, Close Window and the
    // page number.
    for (QWidget *w :
         {static_cast<QWidget *>(m_back), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_indexButton),
          static_cast<QWidget *>(m_help), static_cast<QWidget *>(m_close), static_cast<QWidget *>(m_label)})
        buttons->addWidget(w);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(pageArea, 1);
    layout->addWidget(m_notice);
    layout->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, &m_tour, &TutorialTour::cmdTutorNext_Click);
    connect(m_back, &QPushButton::clicked, &m_tour, &TutorialTour::cmdTutorBack_Click);
    connect(m_indexButton, &QPushButton::clicked, &m_tour, &TutorialTour::cmdTutorIndex_Click);
    connect(m_continue, &QPushButton::clicked, &m_tour, &TutorialTour::cmdTutContinue_Click);
    connect(m_help, &QPushButton::clicked, &m_tour, &TutorialTour::cmdTutorHelp_Click);
    connect(m_close, &QPushButton::clicked, &m_tour, &TutorialTour::cmdClose_Click);
    // The tick is reported only when a noShowTicked service is given.
    connect(m_noDisplay, &QCheckBox::toggled, this, [this](bool on) {
        if (m_services.noShowTicked)
            m_services.noShowTicked(on);
    });
    // Every change the tour reports redraws the window; the direct call makes the first drawing
    // match the tour before any signal arrives.
    connect(&m_tour, &TutorialTour::controlsChanged, this, &frmTutorial::render);
    render();
}

// Looks up a button by object name among the six, Continue included although it lives in the Index
// frame; any other name gives null.
QPushButton *frmTutorial::button(const QString &name) const
{
    for (QPushButton *b : {m_back, m_next, m_indexButton, m_help, m_close, m_continue})
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void frmTutorial::showPageFile(const QString &name)
{
    // The same name is not loaded again, so a re-render leaves the browser as it is.
    if (name == m_pageName)
        return;
    // The name is recorded before the file check, so a missing page's message is set once and not
    // rebuilt until the name changes.
    m_pageName = name;
    const QString path = QDir(m_pagesDir).filePath(name);
    if (QFile::exists(path)) {
        m_page->setSource(QUrl::fromLocalFile(path));
    } else {
        // Both names are HTML-escaped before they go into the message.
        m_page->setHtml(QStringLiteral("<h3>This page of the tutorial is missing</h3><p>The file %1 could not be "
                                       "found in %2. Press Next to go on, or Close Window to end the tutorial.</p>")
                            .arg(name.toHtmlEscaped(), m_pagesDir.toHtmlEscaped()));
    }
}

void frmTutorial::render()
{
    const TutorialTour::Controls &c = m_tour.controls();
    showPageFile(c.page);
    m_label->setText(QString::number(c.step));
    m_next->setText(c.nextCaption);
    m_next->setAccessibleName(c.nextCaption);
    // While a step waits for the link, flashes its highlight or shows a dialog, the buttons that would not act
    // are drawn disabled.
    const bool idle = !m_tour.busy();
    m_next->setEnabled(c.nextEnabled && idle);
    m_back->setEnabled(c.backEnabled && idle);
    m_indexButton->setEnabled(c.indexEnabled && idle);
    // The Index is shown and enabled separately, so its options can stay visible while inactive.
    m_index->setVisible(c.indexShown);
    m_index->setEnabled(c.indexListEnabled);
    m_continue->setVisible(c.continueShown);
    // Continue depends on idle alone, not on any control flag.
    m_continue->setEnabled(idle);
    m_wait->setVisible(c.waitShown);
    m_notice->setText(c.notice);
    // The notice line takes space only while it has text.
    m_notice->setVisible(!c.notice.isEmpty());
    // An indexSel out of range, such as -1, leaves the options as they are. The blocker keeps
    // setChecked from firing toggled, which would call optIndexSel_Click back into the tour.
    if (c.indexSel >= 0 && c.indexSel < tutorial::kSections) {
        const QSignalBlocker quiet(m_options[size_t(c.indexSel)]);
        m_options[size_t(c.indexSel)]->setChecked(true);
    }
    // Focus::None leaves the focus where it is.
    switch (c.focus) {
    case TutorialTour::Focus::Next:
        m_next->setFocus();
        break;
    case TutorialTour::Focus::Back:
        m_back->setFocus();
        break;
    case TutorialTour::Focus::Continue:
        m_continue->setFocus();
        break;
    case TutorialTour::Focus::None:
        break;
    }
}

void frmTutorial::keyPressEvent(QKeyEvent *event)
{
    // Pause goes to the emergency-stop service when one is given and is consumed either way; other
    // keys get the default handling.
    if (event->key() == Qt::Key_Pause) {
        if (m_services.emergencyStop)
            m_services.emergencyStop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmTutorial::closeEvent(QCloseEvent *event)
{
    // The title bar's close box ends the tutorial as Close Window does: the setting is saved, the polls return.
    event->ignore();
    // The event is ignored, so Qt doesn't close the window itself; what happens next is up to
    // cmdClose_Click.
    m_tour.cmdClose_Click();
}
