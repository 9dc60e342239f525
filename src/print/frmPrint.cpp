/*
 * Runs the print dialog, which builds its frames and controls in code and restores the last
 * choices from the Print settings section. Each choice is kept as a string field and written back
 * on closing unless the dialog was cancelled. The chosen content decides which item, CV block and
 * orientation options stay open, and what file name is proposed. Print takes the link hold, then
 * either writes the report to a file whose format follows its extension, or checks the sources and
 * draws the report on a printer surface. ReportSources supply the data; the Services hooks supply
 * the date, printers, help and emergency stop.
 */
#include "print/frmPrint.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/FileDialogs.h"
#include "cveditor/CvCatalogue.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/WholeFile.h"
#include "print/ItemDetailsReport.h"
#include "print/ItemSummaryReport.h"
#include "print/ListReports.h"
#include "print/PrintState.h"
#include "print/PrintSurface.h"
#include "print/ReportFile.h"
#include "print/ReportFormat.h"
#include "print/ReportSources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QBuffer>
#include <QVBoxLayout>

namespace {

// The settings section for every key read in Form_Load and written in saveSettings.
const QString kSection = QStringLiteral("Print");
const QString kNoData = QStringLiteral("No Data Available");

// One entry per content option: report is the value stored under the Report key, prefix begins the
// proposed file name, caption is the button's accessible name and shown its text.
struct ContentInfo {
    const char *report;
    const char *prefix;
    const char *caption;
    const char *shown; // the caption as laid out on two lines
};

// The index of each entry is the button id and the ReportContent value, since choices() converts
// the checked index straight to ReportContent.
constexpr ContentInfo kContents[] = {
    {"Summary", "Item-Summary-", "Item Summary", "Item Summary"},
    {"Details", "Item-Details-", "Item Details", "Item Details"},
    {"Routes", "Route-Macros-", "Route Macro List", "Route Macro\nList"},
    {"Allocations", "AIU-Allocations-", "AIU    Alloc'n List", "AIU\nAlloc'n List"},
    {"Turnouts", "Turnouts-Accsys-", "Turnout (Acc'sy) List", "Turnout\n(Acc'sy) List"},
    {"TrackBlocks", "TrackBlocks-", "Track      Block List", "Track\nBlock List"},
};

// Its children inherit the bold font unless control() resets it.
QGroupBox *frame(QWidget *parent, const char *name, const QString &caption)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    QFont bold = f->font();
    bold.setBold(true);
    f->setFont(bold);
    return f;
}

// A control in regular weight, whatever its frame's caption uses.
template <class T>
T *control(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new T(caption, parent);
    c->setObjectName(name);
    QFont regular = c->font();
    regular.setBold(false);
    c->setFont(regular);
    return c;
}

// A 32-pixel page icon: a white page upright (18 by 28) or lying (28 by 20), ruled every 4 pixels.
QPixmap pagePicture(bool landscape)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    const QRect r = landscape ? QRect(2, 8, 28, 20) : QRect(8, 2, 18, 28);
    g.fillRect(r, Qt::white);
    g.setPen(Qt::black);
    g.drawRect(r);
    for (int y = r.top() + 4; y < r.bottom() - 2; y += 4)
        g.drawLine(r.left() + 3, y, r.right() - 3, y);
    return p;
}

} // namespace

frmPrint::frmPrint(Settings &settings, MessageService &messages, ReportSources &sources, PrintState &printState,
                   Services services, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_messages(messages), m_sources(sources), m_printState(printState),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print Items & Lists"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::Print);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The date hook must be set before Form_Load, which dates the proposed file name with it.
    if (!m_services.today)
        m_services.today = [] { return QDate::currentDate(); };
    // Form_Load sets the state of the controls, so they must exist first.
    buildControls();
    Form_Load();
}

frmPrint::~frmPrint() = default;

// Each set of options has a group of its own: the Items and CV block frames sit inside the Content frame, and
// options that only shared a parent would be taken for one set.
template <size_t N>
static QButtonGroup *printOptionGroup(QObject *owner, const std::array<QRadioButton *, N> &options)
{
    // The ids are the array indices, which idToggled hands on to the handlers.
    auto *g = new QButtonGroup(owner);
    for (size_t i = 0; i < N; ++i)
        g->addButton(options[i], int(i));
    return g;
}

void frmPrint::buildControls()
{
    // The handlers follow the state of the options and boxes, whether a click, a key or an assistive tool
    // changed it.
    QGroupBox *content = frame(this, "fraContent", QStringLiteral("Content"));
    for (int i = 0; i < 6; ++i) {
        m_optListItems[size_t(i)] =
            control<QRadioButton>(content, QStringLiteral("optListItems_%1").arg(i), QLatin1String(kContents[i].shown));
        m_optListItems[size_t(i)]->setAccessibleName(QLatin1String(kContents[i].caption));
    }
    // idToggled fires for the option turned off as well as the one turned on; only the latter runs
    // the handler, so each change runs it once.
    connect(printOptionGroup(this, m_optListItems), &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            optListItems_Click(i);
    });
    m_chkSelCVs = control<QCheckBox>(content, QStringLiteral("chkSelCVs"), QStringLiteral("Print CV Values"));
    connect(m_chkSelCVs, &QCheckBox::toggled, this, [this] { chkSelCVs_Click(); });

    m_fraItemSelect = frame(content, "fraItemSelect", QStringLiteral("Items"));
    auto *itemsLayout = new QVBoxLayout(m_fraItemSelect);
    const char *items[] = {"All Items", "Current Selection", "Checked Items"};
    for (int i = 0; i < 3; ++i) {
        m_optItemSel[size_t(i)] =
            control<QRadioButton>(m_fraItemSelect, QStringLiteral("optItemSel_%1").arg(i), QLatin1String(items[i]));
        itemsLayout->addWidget(m_optItemSel[size_t(i)]);
    }
    connect(printOptionGroup(this, m_optItemSel), &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            optItemSel_Click();
    });

    m_fraSelBlocks = frame(content, "fraSelBlocks", QStringLiteral("Select CV Blocks"));
    auto *blocksLayout = new QGridLayout(m_fraSelBlocks);
    m_chkAllCVs = control<QCheckBox>(m_fraSelBlocks, QStringLiteral("chkAllCVs"), QStringLiteral("All"));
    connect(m_chkAllCVs, &QCheckBox::toggled, this, [this] { chkAllCVs_Click(); });
    auto *allRow = new QHBoxLayout;
    allRow->addWidget(m_chkAllCVs);
    allRow->addStretch();
    // The Lo label joins the All row in column 0; the Hi label heads column 1.
    for (const auto &[name, caption, column] : {std::tuple{"lblBlkLo", "Lo", 0}, std::tuple{"lblBlkHi", "Hi", 1}}) {
        auto *l = new QLabel(QLatin1String(caption), m_fraSelBlocks);
        l->setObjectName(QLatin1String(name));
        if (column == 0)
            allRow->addWidget(l);
        else
            blocksLayout->addWidget(l, 0, 1, Qt::AlignHCenter);
    }
    blocksLayout->addLayout(allRow, 0, 0);
    const char *rows[] = {"Base", "Extended", "Indexed 1", "Indexed 2", "Indexed 3", "Indexed 4"};
    // Twelve boxes in six rows: even k is the Lo box in column 0 with the row's caption, odd k the
    // Hi box in column 1. For example, k = 5 is Indexed 1 Hi in grid row 3. Character k of
    // m_blocks follows the same order.
    for (int k = 0; k < 12; ++k) {
        const int row = k / 2;
        const bool lo = k % 2 == 0;
        auto *box = control<QCheckBox>(m_fraSelBlocks, QStringLiteral("chkCVBlk_%1").arg(k),
                                       lo ? QLatin1String(rows[row]) : QString());
        if (lo)
            box->setLayoutDirection(Qt::RightToLeft); // the caption stands left of the box
        // The Hi boxes have no caption, so the accessible name is the only name they carry.
        box->setAccessibleName(
            QStringLiteral("%1 %2").arg(QLatin1String(rows[row]), lo ? QStringLiteral("Lo") : QStringLiteral("Hi")));
        m_chkCVBlk[size_t(k)] = box;
        blocksLayout->addWidget(box, row + 1, lo ? 0 : 1, lo ? Qt::AlignRight : Qt::AlignHCenter);
        connect(box, &QCheckBox::toggled, this, [this] { chkCVBlk_Click(); });
    }

    auto *contentLayout = new QGridLayout(content);
    contentLayout->addWidget(m_optListItems[0], 0, 0);
    contentLayout->addWidget(m_optListItems[1], 1, 0);
    auto *selCVs = new QHBoxLayout;
    selCVs->addSpacing(18);
    selCVs->addWidget(m_chkSelCVs);
    contentLayout->addLayout(selCVs, 2, 0);
    contentLayout->addWidget(m_fraItemSelect, 3, 0, 2, 1);
    contentLayout->addWidget(m_fraSelBlocks, 0, 1, 5, 1);
    // Options 2 to 5 fill rows 0 to 3 of column 2, right of the CV block frame.
    for (int i = 2; i < 6; ++i)
        contentLayout->addWidget(m_optListItems[size_t(i)], i - 2, 2);
    contentLayout->setRowStretch(4, 1);

    QGroupBox *output = frame(this, "fraOutput", QStringLiteral("Output"));
    m_optOutput[0] = control<QRadioButton>(output, QStringLiteral("optOutput_0"), QStringLiteral("Text File"));
    m_optOutput[1] = control<QRadioButton>(output, QStringLiteral("optOutput_1"), QStringLiteral("Printer"));
    connect(printOptionGroup(this, m_optOutput), &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            optOutput_Click();
    });
    m_lblFileOptions = control<QLabel>(
        output, QStringLiteral("lblFileOptions"),
        QStringLiteral("Save Item Data / List in Rich Text, Plain Text, or Comma-Separated Value file formats"));
    m_lblFileOptions->setWordWrap(true);
    m_lblPrinter = control<QLabel>(output, QStringLiteral("lblPrinter"), QStringLiteral("Default Printer"));
    auto *outputLayout = new QGridLayout(output);
    outputLayout->addWidget(m_optOutput[0], 0, 0);
    outputLayout->addWidget(m_lblFileOptions, 0, 1);
    outputLayout->addWidget(m_optOutput[1], 1, 0);
    outputLayout->addWidget(m_lblPrinter, 1, 1);
    outputLayout->setColumnStretch(1, 1);

    QGroupBox *pageSize = frame(this, "fraPageSize", QStringLiteral("Page Size"));
    m_optPage[0] =
        control<QRadioButton>(pageSize, QStringLiteral("optPage_0"), QStringLiteral("A4       (297 x 210mm)"));
    m_optPage[1] =
        control<QRadioButton>(pageSize, QStringLiteral("optPage_1"), QStringLiteral("Letter   (11\" x 8.5\")"));
    connect(printOptionGroup(this, m_optPage), &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            optPage_Click();
    });
    auto *pageLayout = new QVBoxLayout(pageSize);
    pageLayout->addWidget(m_optPage[0]);
    pageLayout->addWidget(m_optPage[1]);

    m_fraOrient = frame(this, "fraOrient", QStringLiteral("Page Orientation"));
    m_optOrient[0] = control<QRadioButton>(m_fraOrient, QStringLiteral("optOrient_0"), QStringLiteral("Portrait"));
    m_optOrient[1] = control<QRadioButton>(m_fraOrient, QStringLiteral("optOrient_1"), QStringLiteral("Landscape"));
    connect(printOptionGroup(this, m_optOrient), &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            optOrient_Click();
    });
    m_imgPortrait = new QLabel(m_fraOrient);
    m_imgPortrait->setObjectName(QStringLiteral("imgPortrait"));
    m_imgPortrait->setPixmap(pagePicture(false));
    m_imgPortrait->setAccessibleName(QStringLiteral("Portrait Page"));
    m_imgLandscape = new QLabel(m_fraOrient);
    m_imgLandscape->setObjectName(QStringLiteral("imgLandscape"));
    m_imgLandscape->setPixmap(pagePicture(true));
    m_imgLandscape->setAccessibleName(QStringLiteral("Landscape Page"));
    auto *orientLayout = new QGridLayout(m_fraOrient);
    orientLayout->addWidget(m_optOrient[0], 0, 0);
    orientLayout->addWidget(m_optOrient[1], 1, 0);
    // One picture shows at a time, in the same place.
    orientLayout->addWidget(m_imgPortrait, 0, 1, 2, 1, Qt::AlignCenter);
    orientLayout->addWidget(m_imgLandscape, 0, 1, 2, 1, Qt::AlignCenter);

    m_lblSelectPrinter = control<QLabel>(this, QStringLiteral("lblSelectPrinter"), QStringLiteral("Select Printer"));
    QFont bold = m_lblSelectPrinter->font();
    bold.setBold(true);
    m_lblSelectPrinter->setFont(bold);
    m_cboPrinters = new QComboBox(this);
    m_cboPrinters->setObjectName(QStringLiteral("cboPrinters"));
    m_cboPrinters->setEditable(true);
    m_lblSelectPrinter->setBuddy(m_cboPrinters);
    // activated fires only on a choice in the list, not on setCurrentIndex, which is why
    // fillPrinters calls the handler itself.
    connect(m_cboPrinters, qOverload<int>(&QComboBox::activated), this, [this](int i) { cboPrinters_Click(i); });

    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const char *name, const QString &caption, const QString &tip) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("cmdHelp", QStringLiteral("Help"), QStringLiteral("User Guide - Print Operations")),
            &QPushButton::clicked, this, [this] {
                if (m_services.help)
                    m_services.help(520);
            });
    buttons->addStretch();
    connect(button("cmdPrint", QStringLiteral("Print"), QStringLiteral("Send Output to Printer or File")),
            &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    buttons->addStretch();
    connect(button("cmdCancel", QStringLiteral("Cancel"), QStringLiteral("Quit Print Operation")),
            &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog, as large as its contents
    layout->addWidget(content, 0, 0, 1, 2);
    auto *lower = new QGridLayout;
    lower->addWidget(output, 0, 0, 1, 2);
    lower->addWidget(pageSize, 1, 0);
    lower->addWidget(m_fraOrient, 1, 1);
    layout->addLayout(lower, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(m_lblSelectPrinter, 2, 0, 1, 2);
    layout->addWidget(m_cboPrinters, 3, 0, 1, 2);
}

void frmPrint::Form_Load()
{
    // Checking the controls below fires the handlers; this flag makes them return early, so they
    // neither overwrite the stored strings nor run applyContent a second time.
    bPrintLoading = true;
    auto get = [this](const char *key, const char *def) {
        return m_settings.GetSetting(kSection, QLatin1String(key), QLatin1String(def));
    };
    m_output = get("Output", "File");
    m_report = get("Report", "Summary");
    m_allCVs = get("AllCVs", "No");
    m_selCVs = get("SelCVs", "No");
    // The Blocks value is always made 12 characters long: "101" becomes "101000000000", and a
    // longer value is cut.
    m_blocks = get("Blocks", "000000000000").leftJustified(12, u'0').left(12);
    m_select = get("Select", "All");
    m_pageSz = get("PageSz", "A4");
    m_orient = get("Orient", "Portrait");

    // Any stored Output other than "File" means the printer.
    const bool printer = m_output != QLatin1String("File");
    m_optOutput[printer ? 1 : 0]->setChecked(true);
    m_lblFileOptions->setEnabled(!printer);
    m_lblPrinter->setEnabled(printer);
    m_lblSelectPrinter->setEnabled(printer);
    m_cboPrinters->setEnabled(printer);
    if (printer)
        fillPrinters();
    // The label names the printer chosen before, or the default one when none has been chosen and
    // the hook exists.
    m_lblPrinter->setText(m_printState.printerName.isEmpty() && m_services.defaultPrinter ? m_services.defaultPrinter()
                                                                                          : m_printState.printerName);

    // Any stored value other than "No" counts as on.
    m_chkAllCVs->setChecked(m_allCVs != QLatin1String("No"));
    m_chkSelCVs->setChecked(m_selCVs != QLatin1String("No"));
    for (int k = 0; k < 12; ++k)
        m_chkCVBlk[size_t(k)]->setChecked(m_blocks[k] != u'0');
    const bool cvs = m_chkSelCVs->isChecked();
    m_fraSelBlocks->setEnabled(cvs);
    m_chkAllCVs->setEnabled(cvs);
    for (QCheckBox *b : m_chkCVBlk)
        b->setEnabled(cvs && !m_chkAllCVs->isChecked());

    // An unknown Select value falls back to All Items, as anything but "A4" means Letter and
    // anything but "Portrait" means Landscape.
    m_optItemSel[m_select == QLatin1String("Checked")     ? 2
                 : m_select == QLatin1String("Selection") ? 1
                                                          : 0]
        ->setChecked(true);
    m_optPage[m_pageSz == QLatin1String("A4") ? 0 : 1]->setChecked(true);
    m_optOrient[m_orient == QLatin1String("Portrait") ? 0 : 1]->setChecked(true);
    showOrientPicture();

    // When the stored Report matches no entry, option 0 is checked without applyContent, and the
    // proposed name stays empty, so m_printPath holds a folder alone.
    int content = -1;
    for (int i = 0; i < 6; ++i)
        if (m_report == QLatin1String(kContents[i].report))
            content = i;
    QString prefix;
    if (content >= 0) {
        m_optListItems[size_t(content)]->setChecked(true);
        applyContent(content, true);
        prefix = content == 2 ? QStringLiteral("RouteMacros-") : QLatin1String(kContents[content].prefix);
    } else {
        m_optListItems[0]->setChecked(true);
    }
    const QString fileName =
        prefix.isEmpty() ? QString() : prefix + report::fileNameDate(m_services.today()) + QStringLiteral(".rtf");
    const QString itemList = m_sources.itemRows().itemListFile;
    // The stored path is used only up to its last '/', so the folder of the last save is kept and
    // today's proposed name replaces the old file name.
    const QString lastSaved =
        m_settings.GetSetting(kSection, QStringLiteral("LastSaved"), QFileInfo(itemList).path() + u'/' + fileName);
    const qsizetype slash = lastSaved.lastIndexOf(u'/');
    m_printPath = (slash >= 0 ? lastSaved.left(slash + 1) : QString()) + fileName;
    // From here on the handlers act on changes, and a cancel from an earlier opening no longer
    // counts.
    bPrintLoading = false;
    bPrintCancelled = false;
}

void frmPrint::fillPrinters()
{
    m_cboPrinters->clear();
    const QStringList names = m_services.printerNames ? m_services.printerNames() : QStringList();
    const QString current = m_printState.printerName.isEmpty() && m_services.defaultPrinter
                                ? m_services.defaultPrinter()
                                : m_printState.printerName;
    m_cboPrinters->addItems(names);
    // With no item current, the edit text serves as a prompt; it stays when the current printer is
    // not in the list, and printerName is then left as it was.
    m_cboPrinters->setCurrentIndex(-1);
    m_cboPrinters->setEditText(QStringLiteral("Select Printer to Use"));
    // The match is on the exact name.
    const int found = int(names.indexOf(current));
    if (found >= 0) {
        // setCurrentIndex does not emit activated, so the label and PrintState are updated by
        // calling the handler directly.
        m_cboPrinters->setCurrentIndex(found);
        cboPrinters_Click(found);
    }
}

void frmPrint::cboPrinters_Click(int index)
{
    if (index < 0)
        return;
    // The choice goes into the shared PrintState, so a later opening of the dialog finds it again.
    m_printState.printerName = m_cboPrinters->itemText(index);
    m_lblPrinter->setText(m_printState.printerName);
}

void frmPrint::optOutput_Click()
{
    if (bPrintLoading)
        return;
    const bool printer = m_optOutput[1]->isChecked();
    m_lblSelectPrinter->setEnabled(printer);
    m_cboPrinters->setEnabled(printer);
    // The list is refilled on each switch to the printer, so it shows the printers present at that
    // moment.
    if (printer)
        fillPrinters();
    m_lblFileOptions->setEnabled(!printer);
    m_lblPrinter->setEnabled(printer);
    m_output = printer ? QStringLiteral("Printer") : QStringLiteral("File");
}

void frmPrint::optItemSel_Click()
{
    if (bPrintLoading)
        return;
    m_select = m_optItemSel[2]->isChecked()   ? QStringLiteral("Checked")
               : m_optItemSel[1]->isChecked() ? QStringLiteral("Selection")
                                              : QStringLiteral("All");
}

void frmPrint::chkSelCVs_Click()
{
    if (bPrintLoading)
        return;
    const bool on = m_chkSelCVs->isChecked();
    m_selCVs = on ? QStringLiteral("Yes") : QStringLiteral("No");
    m_fraSelBlocks->setEnabled(on);
    m_chkAllCVs->setEnabled(on);
    // A block box is open only while CV values are printed and All is unchecked.
    for (QCheckBox *b : m_chkCVBlk)
        b->setEnabled(on && !m_chkAllCVs->isChecked());
}

void frmPrint::chkAllCVs_Click()
{
    if (bPrintLoading)
        return;
    const bool on = m_chkAllCVs->isChecked();
    m_allCVs = on ? QStringLiteral("Yes") : QStringLiteral("No");
    // While All is on, the single blocks are greyed but keep their ticks, which come back into use
    // when All is cleared.
    for (QCheckBox *b : m_chkCVBlk)
        b->setEnabled(!on);
}

void frmPrint::chkCVBlk_Click()
{
    if (bPrintLoading)
        return;
    // The whole 12-character string is rebuilt from the boxes, in the order of the build loop.
    for (int k = 0; k < 12; ++k)
        m_blocks[k] = m_chkCVBlk[size_t(k)]->isChecked() ? u'1' : u'0';
}

void frmPrint::optPage_Click()
{
    if (bPrintLoading)
        return;
    m_pageSz = m_optPage[0]->isChecked() ? QStringLiteral("A4") : QStringLiteral("Letter");
}

void frmPrint::optOrient_Click()
{
    if (bPrintLoading)
        return;
    m_orient = m_optOrient[0]->isChecked() ? QStringLiteral("Portrait") : QStringLiteral("Landscape");
    showOrientPicture();
}

void frmPrint::showOrientPicture()
{
    m_imgPortrait->setVisible(m_optOrient[0]->isChecked());
    m_imgLandscape->setVisible(!m_optOrient[0]->isChecked());
}

void frmPrint::optListItems_Click(int index)
{
    if (bPrintLoading)
        return;
    applyContent(index, false);
    // The folder stays and the file name is replaced to suit the new content.
    proposePath(QLatin1String(kContents[index].prefix));
}

void frmPrint::proposePath(const QString &prefix)
{
    const qsizetype slash = m_printPath.lastIndexOf(u'/');
    // Everything up to and including the last '/' is kept; a path with no '/' becomes the new name
    // alone.
    m_printPath = (slash >= 0 ? m_printPath.left(slash + 1) : QString()) + prefix +
                  report::fileNameDate(m_services.today()) + QStringLiteral(".rtf");
}

void frmPrint::applyContent(int index, bool loading)
{
    m_report = QLatin1String(kContents[index].report);
    // Only the item details (index 1) print CV blocks.
    const bool blocksOff = index != 1;
    // A content printed one way only: its orientation stays chosen and readable, the other is greyed. The frame
    // itself stays enabled, or it would grey the chosen one too.
    auto orient = [this](int selected) {
        m_fraOrient->setEnabled(true);
        m_optOrient[size_t(selected)]->setEnabled(true);
        m_optOrient[size_t(1 - selected)]->setEnabled(false);
        m_optOrient[size_t(selected)]->setChecked(true);
        m_orient = selected == 0 ? QStringLiteral("Portrait") : QStringLiteral("Landscape");
        showOrientPicture();
    };
    // Summary may be printed either way; Routes is landscape only; the other contents are portrait
    // only.
    switch (index) {
    case 0:
        m_fraOrient->setEnabled(true);
        m_optOrient[0]->setEnabled(true);
        m_optOrient[1]->setEnabled(true);
        break;
    case 1:
    case 3:
    case 4:
    case 5:
        orient(0);
        break;
    case 2:
        orient(1);
        break;
    }
    m_chkSelCVs->setEnabled(index == 1);
    // All Items stays open for every content; Current Selection only for the item and route lists
    // (0 to 2); Checked Items only for the summary and details (0 and 1).
    const bool itemsOpen = index <= 2;
    m_fraItemSelect->setEnabled(itemsOpen);
    m_optItemSel[0]->setEnabled(true);
    m_optItemSel[1]->setEnabled(itemsOpen);
    m_optItemSel[2]->setEnabled(index <= 1);
    // The lists other than the route macros take every entry; the route macros know no checked items.
    if (index >= 3 || (index == 2 && m_optItemSel[2]->isChecked())) {
        m_optItemSel[0]->setChecked(true);
        // During loading m_select keeps the stored choice, so it is saved back as it was unless
        // the user changes it.
        if (!loading)
            m_select = QStringLiteral("All");
    }
    if (blocksOff) {
        m_fraSelBlocks->setEnabled(false);
        m_chkAllCVs->setEnabled(false);
        for (QCheckBox *b : m_chkCVBlk)
            b->setEnabled(false);
    } else {
        // For the details, the block boxes follow the same rule as in chkSelCVs_Click.
        const bool cvs = m_chkSelCVs->isChecked();
        m_fraSelBlocks->setEnabled(cvs);
        m_chkAllCVs->setEnabled(cvs);
        for (QCheckBox *b : m_chkCVBlk)
            b->setEnabled(cvs && !m_chkAllCVs->isChecked());
    }
}

// Reads the controls themselves, not the string fields; with no content option checked, the
// content stays Summary.
ReportChoices frmPrint::choices() const
{
    ReportChoices c;
    for (int i = 0; i < 6; ++i)
        if (m_optListItems[size_t(i)]->isChecked())
            c.content = ReportContent(i);
    c.items = m_optItemSel[2]->isChecked()   ? ItemChoice::Checked
              : m_optItemSel[1]->isChecked() ? ItemChoice::Selection
                                             : ItemChoice::All;
    c.a4 = m_optPage[0]->isChecked();
    c.landscape = m_optOrient[1]->isChecked();
    c.selCVs = m_chkSelCVs->isChecked();
    c.allCVs = m_chkAllCVs->isChecked();
    for (int k = 0; k < 12; ++k)
        c.blocks[size_t(k)] = m_chkCVBlk[size_t(k)]->isChecked();
    return c;
}

bool frmPrint::checkData(ReportContent content, bool printer)
{
    QString missing;
    // Routes and Allocations are checked for both outputs; Turnouts and TrackBlocks only for the
    // printer. The trailing blanks are part of the message text.
    if (content == ReportContent::Routes && !m_sources.routeMacrosLoaded())
        missing = QStringLiteral("No Route Macro Table is Loaded    ");
    else if (content == ReportContent::Allocations && !m_sources.aiuAllocLoaded())
        missing = QStringLiteral("No AIU Allocation File is Loaded    ");
    else if (printer && content == ReportContent::Turnouts && !m_sources.itemListLoaded())
        missing = QStringLiteral("No Item List File is Loaded    ");
    else if (printer && content == ReportContent::TrackBlocks && !m_sources.mimicSetLoaded())
        missing = QStringLiteral("No Mimics File is Loaded    ");
    if (missing.isEmpty())
        return true;
    m_messages.MsgBoxCentre(missing, Msg::Exclamation, kNoData);
    return false;
}

void frmPrint::cmdPrint_Click()
{
    setCursor(Qt::WaitCursor);
    // Without the takeLink hook an empty hold is used; the wait cursor shows only while the hold
    // is being taken.
    PollGate::Hold hold = m_services.takeLink ? m_services.takeLink() : PollGate::Hold();
    unsetCursor();
    const ReportContent content = choices().content;
    if (m_optOutput[0]->isChecked())
        PrintToFile();
    else if (checkData(content, true))
        printToPrinter(content);
    // The hold is released before the dialog closes. The dialog closes after every Print, whether
    // the report was written, refused for lack of data or its save dialog cancelled.
    hold.release();
    finish();
}

void frmPrint::printToPrinter(ReportContent content)
{
    // The surface is made for the printer chosen in PrintState; no hook or no surface gives the
    // error message and prints nothing.
    std::unique_ptr<PrintSurface> surface = m_services.printer ? m_services.printer(m_printState.printerName) : nullptr;
    if (!surface) {
        m_messages.MsgBoxCentre(QStringLiteral("No Default Printer or Device Driver"), Msg::Exclamation,
                                QStringLiteral("Print Error"));
        return;
    }
    const ReportChoices c = choices();
    const QDate today = m_services.today();
    switch (content) {
    case ReportContent::Summary:
        ItemSummaryReport::layout(m_sources.itemRows(), c, today).print(*surface);
        break;
    case ReportContent::Details:
        ItemDetailsReport::print(*surface, m_sources.itemRows(), c, today, CvCatalogue::shared());
        break;
    case ReportContent::Routes:
        // With Current Selection chosen, the route list takes only the selected macros.
        ListReports::routeMacros(m_sources.macroGrid(), c.a4, c.items == ItemChoice::Selection, today).print(*surface);
        break;
    case ReportContent::Allocations:
        ListReports::aiuAllocations(m_sources.aiuData(), c.a4, today).print(*surface);
        break;
    case ReportContent::Turnouts:
        ListReports::turnouts(m_sources.turnouts(), c.a4, m_sources.mimicSetFile(), today).print(*surface);
        break;
    case ReportContent::TrackBlocks:
        ListReports::trackBlocks(m_sources.blocks(), c.a4, m_sources.mimicSetFile(), today).print(*surface);
        break;
    }
    // Errors the surface met while printing are shown once, after the whole report.
    if (!surface->error().isEmpty())
        m_messages.MsgBoxCentre(surface->error(), Msg::Exclamation, QStringLiteral("Print Error"));
}

void frmPrint::PrintToFile()
{
    const ReportContent content = choices().content;
    // Only these two contents are checked for data before a file is written; the others write
    // whatever their sources hold.
    if ((content == ReportContent::Routes || content == ReportContent::Allocations) && !checkData(content, false))
        return;
    SaveRequest request;
    request.title = QStringLiteral("Morvane - Print to File");
    request.filter = QStringLiteral("Rich Text Format Files (*.rtf)|*.rtf|Comma-Separated Values Files (*.csv)|*.csv|"
                                    "Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    request.defaultExt = QStringLiteral("rtf");
    const QFileInfo proposed(m_printPath);
    request.initialDir = proposed.path();
    // The last four characters are dropped, so the dialog shows "Item-Summary-dd-MMM-yy" without
    // ".rtf". A path saved before, ending ".csv", loses that extension just the same, and a name
    // shorter than four characters becomes empty.
    request.fileName = proposed.fileName().chopped(qMin<qsizetype>(4, proposed.fileName().size()));
    const QString path = FileDialogs::savePath(*this, request);
    if (path.isEmpty())
        return;
    m_printPath = path;
    // The folder is remembered as soon as a name is chosen, before the report is written.
    m_settings.SaveSetting(kSection, QStringLiteral("LastSaved"), path);
    // The new file replaces an old one only once it is written whole.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ReportFile file(out);
    // The last three characters of the chosen path pick the format.
    writeFile(content, file, path.right(3));
    const WholeFileResult written = file.failed() ? WholeFileResult{57, QStringLiteral("the report was not built")}
                                                  : WholeFile::write(path, out.data());
    if (!written.ok()) {
        // Worded as every other writer words a device fault or a full disk.
        const QString text = written.cannotCreate()
                                 ? QStringLiteral("Error %1\r\nInvalid Filename").arg(written.errorNumber)
                                 : QStringLiteral("Device I/O Error or Disk Full");
        m_messages.MsgBoxCentre(text, Msg::Exclamation, QStringLiteral("Print Error"));
    }
}

void frmPrint::writeFile(ReportContent content, ReportFile &file, const QString &kind)
{
    // The extension is compared exactly: "rtf" and "csv" pick those formats, and anything else,
    // "txt" or "RTF" among them, gives plain text.
    const bool rtf = kind == QLatin1String("rtf"), csv = kind == QLatin1String("csv");
    const ReportChoices c = choices();
    const QDate today = m_services.today();
    // The paged reports are laid out once and written as RTF or as plain text from the same
    // layout.
    auto paged = [&](const PagedReport &r) {
        if (rtf)
            r.writeRtf(file);
        else
            r.writeText(file);
    };
    switch (content) {
    case ReportContent::Summary:
        if (csv)
            ItemSummaryReport::writeCsv(file, m_sources.itemRows(), c, today);
        else
            paged(ItemSummaryReport::layout(m_sources.itemRows(), c, today));
        break;
    case ReportContent::Details: {
        const ItemRows rows = m_sources.itemRows();
        const CvCatalogue &catalogue = CvCatalogue::shared();
        // The details report has a writer of its own for each of the three formats.
        if (rtf)
            ItemDetailsReport::writeRtf(file, rows, c, today, catalogue);
        else if (csv)
            ItemDetailsReport::writeCsv(file, rows, c, today, catalogue);
        else
            ItemDetailsReport::writeText(file, rows, c, today, catalogue);
        break;
    }
    case ReportContent::Routes: {
        const bool selection = c.items == ItemChoice::Selection;
        if (csv)
            ListReports::routeMacrosCsv(file, m_sources.macroGrid(), selection, today);
        else
            paged(ListReports::routeMacros(m_sources.macroGrid(), c.a4, selection, today));
        break;
    }
    case ReportContent::Allocations:
        if (csv)
            ListReports::aiuAllocationsCsv(file, m_sources.aiuData(), today);
        else
            paged(ListReports::aiuAllocations(m_sources.aiuData(), c.a4, today));
        break;
    case ReportContent::Turnouts:
        if (csv)
            ListReports::turnoutsCsv(file, m_sources.turnouts(), m_sources.mimicSetFile(), today);
        else
            // The plain-text list names the item list it was made from.
            paged(ListReports::turnouts(m_sources.turnouts(), c.a4,
                                        rtf ? m_sources.mimicSetFile() : m_sources.itemRows().itemListFile, today));
        break;
    case ReportContent::TrackBlocks:
        if (csv)
            ListReports::trackBlocksCsv(file, m_sources.blocks(), m_sources.mimicSetFile(), today);
        else
            paged(ListReports::trackBlocks(m_sources.blocks(), c.a4, m_sources.mimicSetFile(), today));
        break;
    }
}

void frmPrint::cmdCancel_Click()
{
    // The flag makes saveSettings skip storing; reject then goes through done.
    bPrintCancelled = true;
    reject();
}

void frmPrint::finish() { accept(); }

void frmPrint::saveSettings()
{
    // done and closeEvent both call this, and closing from the title bar passes through both;
    // m_saved lets only the first call store anything, for the lifetime of the dialog.
    if (m_saved)
        return;
    m_saved = true;
    if (!bPrintCancelled) {
        for (const auto &[key, value] :
             {std::pair{"Report", m_report}, std::pair{"AllCVs", m_allCVs}, std::pair{"SelCVs", m_selCVs},
              std::pair{"Blocks", m_blocks}, std::pair{"Select", m_select}, std::pair{"Output", m_output},
              std::pair{"PageSz", m_pageSz}, std::pair{"Orient", m_orient}})
            m_settings.SaveSetting(kSection, QLatin1String(key), value);
    }
    // The cancel is spent here, so it cannot suppress saving at a later close.
    bPrintCancelled = false;
}

void frmPrint::done(int result)
{
    saveSettings();
    QDialog::done(result);
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QDialog::closeEvent(event);
}

void frmPrint::keyPressEvent(QKeyEvent *event)
{
    // Pause runs the emergency stop and is swallowed, whatever control has focus.
    if (event->key() == Qt::Key_Pause && m_services.emergencyStop) {
        m_services.emergencyStop();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through cmdCancel_Click rather than the dialog's own reject, so the choices
        // are not saved.
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
