#include "print/ItemDetailsReport.h"

#include "print/CvBlocks.h"
#include "print/ItemSheet.h"
#include "print/PrintSurface.h"
#include "print/ReportFile.h"
#include "print/ReportFormat.h"

using namespace report;

namespace ItemDetailsReport {

namespace {

// What the layout hands each target.
class Target
{
public:
    virtual ~Target() = default;
    virtual void sheetLine(const SheetLine &line) = 0;
    // The end of an accessory's sheet whose CV block follows on the same page.
    virtual void continuationBlank() = 0;
    virtual void fill(int lines) = 0;
    virtual void footer(const QString &text) = 0;
    virtual void cvHead(const QString &title, const QString &heading) = 0;
    virtual void cvRow(const QString &row) = 0;
    // Between two pages; the targets that hold it write it only when another line follows.
    virtual void pageBreak() = 0;
};

// Walks the taken rows, the sheets and the CV block pages. `textLayout`: the plain-text file's
// continued-page allowance (two blank lines under the sheet, a fixed allowance of 26 for the page's fill).
void layout(Target &target, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
            const CvCatalogue &catalogue, bool textLayout)
{
    const int L = pageLength(choices.a4);
    int page = 1;
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const ListRow &row = rows.rows[r];
        if (!rows.taken(row, choices.items))
            continue;
        const clsItem *item = rows.item(row);
        if (!item)
            continue;
        const ItemSheet sheet = ItemSheet::build(*item, rows, date);
        for (const SheetLine &l : sheet.lines)
            target.sheetLine(l);
        const bool accessory = sheet.kind == ItemSheet::Kind::Accessory;
        bool continued = false;
        if (accessory && choices.selCVs) {
            target.continuationBlank();
            continued = true;
        } else {
            target.fill(L - int(sheet.lines.size()));
            target.footer(withPageNumber(sheet.footer, page));
        }
        if (sheet.kind != ItemSheet::Kind::Consist && choices.selCVs) {
            for (int b = 0; b < CvBlocks::Blocks; ++b) {
                if (!choices.blockChosen(b) || !CvBlocks::textApplies(*item, b))
                    continue;
                int next = 0;
                while (next < CvBlocks::Rows) {
                    const int remaining = CvBlocks::Rows - next;
                    if (!continued) {
                        target.pageBreak();
                        ++page;
                    }
                    target.cvHead(CvBlocks::title(*item, b), CvBlocks::columnHeading(*item, b));
                    const int count =
                        continued ? (remaining <= 32 ? remaining : 36 - sheet.outputRows) : qMin(remaining, 54);
                    for (int k = 0; k < count; ++k)
                        target.cvRow(CvBlocks::textRow(*item, b, next + k, catalogue));
                    next += count;
                    if (continued)
                        target.fill(textLayout ? L - count - 26 : L - 58);
                    else
                        target.fill(L - count - 4);
                    target.footer(withPageNumber(sheet.footer, page));
                    continued = false;
                }
            }
        }
        if (r + 1 < rows.rows.size()) {
            target.pageBreak();
            ++page;
        }
    }
}

class TextTarget : public Target
{
public:
    explicit TextTarget(ReportFile &file) : m_file(file) {}
    void sheetLine(const SheetLine &line) override { m_file.line(line.text()); }
    void continuationBlank() override
    {
        m_file.line(QString());
        m_file.line(QString());
    }
    void fill(int lines) override
    {
        for (int i = 0; i < lines; ++i)
            m_file.line(QString());
    }
    void footer(const QString &text) override { m_file.line(text); }
    void cvHead(const QString &title, const QString &heading) override
    {
        m_file.line(title);
        m_file.line(QString());
        m_file.line(heading);
        m_file.line(QString());
    }
    void cvRow(const QString &row) override { m_file.line(row); }
    void pageBreak() override { m_file.line(QString()); }

private:
    ReportFile &m_file;
};

class RtfTarget : public Target
{
public:
    explicit RtfTarget(ReportFile &file) : m_file(file) {}
    void sheetLine(const SheetLine &line) override
    {
        QString out = take();
        switch (line.form) {
        case SheetLine::Form::Description:
            out += QStringLiteral("\\b ") + line.spans[0].text + QStringLiteral("\\i ") +
                   rtfEscape(line.spans[1].text) + QStringLiteral("\\i0\\b0\\par");
            break;
        case SheetLine::Form::Labelled:
            for (int i = 0; i + 1 < line.spans.size(); i += 2)
                out += QStringLiteral("\\b ") + line.spans[i].text + QStringLiteral("\\b0 ") +
                       rtfEscape(line.spans[i + 1].text);
            out += QStringLiteral("\\par");
            break;
        case SheetLine::Form::BoldWhole:
            out += QStringLiteral("\\b ") + line.text() + QStringLiteral("\\b0\\par");
            break;
        case SheetLine::Form::Blank:
        case SheetLine::Form::Plain:
            out += rtfEscape(line.text()) + QStringLiteral("\\par");
            break;
        }
        m_file.line(out);
    }
    void continuationBlank() override { m_file.line(take() + QStringLiteral("\\par")); }
    void fill(int lines) override { m_file.line(take() + QStringLiteral("\\par").repeated(qMax(0, lines))); }
    void footer(const QString &text) override
    {
        m_file.line(take() + QStringLiteral("\\b ") + rtfEscape(text) + QStringLiteral("\\b0\\par"));
    }
    void cvHead(const QString &title, const QString &heading) override
    {
        m_file.line(take() + QStringLiteral("\\b ") + title + QStringLiteral("\\b0\\par\\par\\b ") + heading +
                    QStringLiteral("\\b0\\par\\par"));
    }
    void cvRow(const QString &row) override { m_file.line(take() + rtfEscape(row) + QStringLiteral("\\par")); }
    void pageBreak() override { m_held = QStringLiteral("\\page"); }

private:
    QString take() { return std::exchange(m_held, QString()); }
    ReportFile &m_file;
    QString m_held;
};

class PrinterTarget : public Target
{
public:
    explicit PrinterTarget(PrintSurface &surface) : m_surface(surface) {}
    void sheetLine(const SheetLine &line) override
    {
        breakIfHeld();
        m_surface.printLine(line.spans);
    }
    void continuationBlank() override { line(QString()); }
    void fill(int lines) override
    {
        for (int i = 0; i < lines; ++i)
            line(QString());
    }
    void footer(const QString &text) override { line(text, true); }
    void cvHead(const QString &title, const QString &heading) override
    {
        line(title, true);
        line(QStringLiteral("  "));
        line(heading, true);
        line(QStringLiteral("  "));
    }
    void cvRow(const QString &row) override { line(row); }
    void pageBreak() override { m_held = true; }

private:
    void breakIfHeld()
    {
        if (std::exchange(m_held, false))
            m_surface.newPage();
    }
    void line(const QString &text, bool bold = false)
    {
        breakIfHeld();
        m_surface.printLine(text, bold);
    }
    PrintSurface &m_surface;
    bool m_held = false;
};

} // namespace

void print(PrintSurface &surface, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
           const CvCatalogue &catalogue)
{
    surface.begin(false);
    PrinterTarget target(surface);
    layout(target, rows, choices, date, catalogue, false);
    surface.end();
}

void writeRtf(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
              const CvCatalogue &catalogue)
{
    file.line(rtfPreamble());
    file.line(rtfPaper(choices.a4, false));
    RtfTarget target(file);
    layout(target, rows, choices, date, catalogue, false);
    file.line(QStringLiteral("}"));
}

void writeText(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
               const CvCatalogue &catalogue)
{
    TextTarget target(file);
    layout(target, rows, choices, date, catalogue, true);
}

void writeCsv(ReportFile &file, const ItemRows &rows, const ReportChoices &choices, const QDate &date,
              const CvCatalogue &catalogue)
{
    const QString separator = QStringLiteral(",,,,");
    file.line(QStringLiteral(" , , , , "));
    for (const ListRow &row : rows.rows) {
        if (!rows.taken(row, choices.items))
            continue;
        const clsItem *item = rows.item(row);
        if (!item)
            continue;
        const ItemSheet sheet = ItemSheet::build(*item, rows, date);
        file.line(csvField(rows.itemListFile) + separator);
        file.line(csvField(QStringLiteral("Printed : ") + printedDate(date)) + separator);
        file.line(separator);
        file.line(sheet.tag.trimmed() + QStringLiteral(", >") + sheet.activeAddress + u',' +
                  csvField(item->Description()) + QStringLiteral(",,"));
        file.line(separator);
        if (sheet.kind == ItemSheet::Kind::Consist) {
            file.line(QStringLiteral(",,>>> Consist - See Assigned Locos for CV Values <<<,,"));
            file.line(separator);
            continue;
        }
        if (!choices.selCVs) {
            file.line(separator);
            continue;
        }
        file.line(QStringLiteral("Block-Ref, CV-No,Description,Dec, Binary"));
        bool lightItBaseDone = false;
        for (int b = 0; b < CvBlocks::Blocks; ++b) {
            if (!choices.blockChosen(b) || !CvBlocks::csvApplies(*item, b, lightItBaseDone))
                continue;
            if (CvBlocks::effectiveBlock(*item, b) == 1)
                lightItBaseDone = true;
            for (int i = 0; i < CvBlocks::Rows; ++i)
                file.line(CvBlocks::csvRow(*item, b, i, catalogue));
            file.line(separator);
        }
    }
}

} // namespace ItemDetailsReport
