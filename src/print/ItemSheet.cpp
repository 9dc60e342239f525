/*
 * Builds one item's sheet as a list of styled lines. build picks the type text and tag, then a
 * Builder holding the item and the sheet appends lines in page order: the shared identity, address
 * and configuration lines first, then the tail for the item's kind. CVs are read by their 1-based
 * number through cv(), and the item's other stored values by slot through h(). While the address
 * lines are added, the Builder collects the addresses in use and sets the sheet's active address;
 * build appends those addresses to the footer only after every line, so the address lines must run
 * before the footer is formed.
 */
#include "print/ItemSheet.h"

#include "print/ReportFormat.h"

using namespace report;

// Joins every span's text in order, dropping their bold and italic marks.
QString SheetLine::text() const
{
    QString t;
    for (const Span &s : spans)
        t += s.text;
    return t;
}

namespace {

QString f3(int v) { return zeros(v, 3); }
QString f4(int v) { return zeros(v, 4); }
// Bit b of v as 0 or 1; e.g. bit(0x24, 5) is 1 and bit(0x24, 4) is 0.
bool bit(int v, int b) { return (v >> b) & 1; }

// Alternates the parts between bold labels and regular values, starting with a label, so {label,
// value, label, value} gives the two columns of a sheet line.
SheetLine labelled(std::initializer_list<QString> parts)
{
    SheetLine l;
    bool label = true;
    for (const QString &p : parts) {
        l.spans.append(Span{p, label, false});
        label = !label;
    }
    return l;
}

SheetLine blankLine(int n)
{
    SheetLine l;
    l.form = SheetLine::Form::Blank;
    l.spans.append(Span{blanks(n), false, false});
    return l;
}

SheetLine boldWhole(const QString &text)
{
    SheetLine l;
    l.form = SheetLine::Form::BoldWhole;
    l.spans.append(Span{text, true, false});
    return l;
}

// Holds the item being read, the sheet being filled, and the footer addresses in the order the
// address lines find them.
struct Builder {
    const clsItem &it;
    ItemSheet &s;
    QStringList footerAddresses;

    // CV numbers are 1-based here, so cv(1) reads MainCV(0); h() passes its slot through
    // unchanged.
    int cv(int n) const { return it.MainCV(n - 1); }
    int h(int slot) const { return it.HiddenCV(slot); }
    void add(SheetLine l) { s.lines.append(std::move(l)); }

    // Three status words go at columns 1, 11 and 19 of a 28-character field. Each pair of choices
    // has the same width, so the later words stay in place; e.g. flag 1 'A' gives Active and any
    // other character gives Inactive.
    QString flagsText() const
    {
        QString t = blanks(28);
        put(t, 1, it.flagAt(1) == u'A' ? QStringLiteral("Active  ") : QStringLiteral("Inactive"));
        put(t, 11, it.flagAt(2) == u'E' ? QStringLiteral("Edited") : QStringLiteral("Saved "));
        put(t, 19, it.flagAt(3) == u'P' ? QStringLiteral("NotProg'md") : QStringLiteral("Programmed"));
        return t;
    }

    // Always returns 25 characters. With flag 'A', controllers 8 to 15 are HH with a colour from
    // the six-character table, 17 to 31 are CS numbered from 1, and 32 and above are NC numbered
    // from 0; e.g. 10 gives 'HH 03 ' then 'Green ' at table offset (10-8)*6 = 12. Without 'A', a
    // 'C' flag names controllers above 32 in lower case. Controller 16, 1 to 7, and every other
    // case show None Allocated.
    QString controllerText() const
    {
        const int k = it.Controller();
        const QString flags = it.ItemFlags();
        if (flags.contains(u'A') && k > 7 && k < 16)
            return QStringLiteral("HH ") + zeros(k - 7, 2) + u' ' +
                   QStringLiteral("Red   YellowGreen Blue  VioletGrey  White Black ").mid((k - 8) * 6, 6) + blanks(13);
        if (flags.contains(u'A') && k > 16 && k < 32)
            return QStringLiteral("CS ") + zeros(k - 16, 2) + blanks(20);
        if (flags.contains(u'A') && k >= 32)
            return QStringLiteral("NC ") + zeros(k - 32, 2) + blanks(20);
        if (flags.contains(u'C') && k > 32)
            return QStringLiteral("nc ") + zeros(k - 32, 2) + blanks(20);
        return QStringLiteral("None Allocated           ");
    }

    // Decodes CV27 bits 5, 4, 2, 1 and 0 in that order, each as its name or as dashes of the same
    // width.
    QString autoStop() const
    {
        const int v = cv(27);
        return (bit(v, 5) ? QStringLiteral("Forward-DC ") : QStringLiteral("---        ")) +
               (bit(v, 4) ? QStringLiteral("  Reverse-DC") : QStringLiteral("  ---       ")) +
               (bit(v, 2) ? QStringLiteral("  SignalCtrl") : QStringLiteral("  ---       ")) +
               (bit(v, 1) ? QStringLiteral("  AsymmDCC-L") : QStringLiteral("  ---       ")) +
               (bit(v, 0) ? QStringLiteral("  AsymmDCC-R") : QStringLiteral("  ---       "));
    }

    // Maps the profile characters '0' to ';' onto a maker name. '0' splits on whether the item has
    // index pages, and anything else gives 16 blanks.
    QString maker() const
    {
        switch (it.profile().unicode()) {
        case '0':
            return it.IndexPages() != 0 ? QStringLiteral("Basic + Indexed") : QStringLiteral("Basic / Other");
        case '1':
            return QStringLiteral("SoundTraxx");
        case '2':
            return QStringLiteral("NCE Corporation");
        case '3':
            return QStringLiteral("QSI - Quantum");
        case '4':
            return QStringLiteral("Digitrax Inc");
        case '5':
            return QStringLiteral("Model Rect Corp");
        case '6':
            return QStringLiteral("ESU LokSound");
        case '7':
            return QStringLiteral("Lenz Electronik");
        case '8':
            return QStringLiteral("Train Cntrl Syst");
        case '9':
            return QStringLiteral("Broadway Limited");
        case ':':
            return QStringLiteral("MTH - ProtoSound");
        case ';':
            return QStringLiteral("Zimo Elektronik");
        default:
            return blanks(16);
        }
    }

    // Alternate power shows only when CV29 bit 2 is set, and CV12 must then hold exactly one of
    // the listed values. So 0, or a combination such as 3, falls to DCC only; every text is 25
    // characters wide.
    QString powerText() const
    {
        const int v = bit(cv(29), 2) ? cv(12) : 0;
        switch (v) {
        case 1:
            return QStringLiteral("Analog Power             ");
        case 2:
            return QStringLiteral("Radio                    ");
        case 4:
            return QStringLiteral("Zero-1                   ");
        case 8:
            return QStringLiteral("Trix                     ");
        case 16:
            return QStringLiteral("CTC 16 / RailCommand     ");
        case 32:
            return QStringLiteral("FMZ (Fleischmann)        ");
        default:
            return QStringLiteral("None - DCC Only          ");
        }
    }

    // Writes the primary, consist and extended addresses on one line at fixed widths and marks the
    // address in use with '>'. For a consist, the consist address (CV19 low seven bits) is in use,
    // and the other two fields show '='. For any other item, primary CV1 is in use when there is
    // no consist address and CV29 bit 5 is clear; with bit 5 set, the extended address is in use.
    void addressLine(const ItemRows &)
    {
        const bool consist = s.kind == ItemSheet::Kind::Consist;
        const int consistAddr = cv(19) & 0x7F;
        const bool longAddr = bit(cv(29), 5);
        // This first assignment stays as the active address when neither the lone-primary case nor
        // the extended case below applies.
        if (!consist)
            s.activeAddress = f3(cv(1));
        QString prim;
        if (consist) {
            prim = QStringLiteral("===       ");
        } else if (consistAddr == 0 && !longAddr) {
            prim = u'>' + f3(cv(1)) + blanks(6);
            footerAddresses << f3(cv(1));
            s.activeAddress = f3(cv(1));
        } else {
            prim = f3(cv(1)) + blanks(7);
        }
        QString cons;
        if (consistAddr != 0) {
            cons = u'>' + f3(consistAddr) + blanks(8);
            if (consist) {
                footerAddresses << f3(consistAddr);
                s.activeAddress = f3(consistAddr);
            }
        } else {
            cons = f3(0) + blanks(9);
            if (consist)
                s.activeAddress = f3(0);
        }
        QString ext;
        if (consist) {
            ext = QStringLiteral("====");
        } else {
            // The low six bits of CV17 are the high byte: CV17 = 0xC4 and CV18 = 210 give
            // 4*256+210 = 1234. Results of 10000 and up (at most 16383) show as ====.
            const int a = (cv(17) & 0x3F) * 256 + cv(18);
            ext = a < 10000 ? f4(a) : QStringLiteral("====");
            // The footer and the active address take the four characters before the '>' is put in
            // front.
            if (longAddr) {
                footerAddresses << ext;
                s.activeAddress = ext;
                ext = u'>' + ext;
            }
        }
        add(labelled({QStringLiteral("Prim'y Addr : "), prim, QStringLiteral("Consist Addr : "), cons,
                      QStringLiteral("Extend Addr : "), ext}));
    }

    // Joins CV9's low three bits above CV1's low six: CV1 = 5 and CV9 = 1 give 64 + 5 = 69.
    int decoderAddress() const { return (cv(9) & 7) * 64 + (cv(1) & 0x3F); }
    // The first output of that decoder: CV1 = 5 and CV9 = 1 give 20 + 256 - 3 = 273.
    int baseOutput() const { return (cv(1) & 0x3F) * 4 + (cv(9) & 7) * 256 - 3; }

    // With slot 112 zero, the decoder address is the one in use and the base output is shown.
    // Otherwise slot 114 picks an output k, whose address is slot k+8's low three bits above slot
    // k; e.g. k = 2, slot 10 = 1 and slot 2 = 44 give 300. When both slots are zero, the base
    // output is shown instead.
    void accessoryAddressLine()
    {
        const int a = decoderAddress();
        QString dec, out;
        if (h(112) == 0) {
            dec = u'>' + f4(a) + blanks(20);
            out = f4(baseOutput());
            footerAddresses << f4(a);
            s.activeAddress = f4(a);
        } else {
            dec = f4(a) + blanks(21);
            const int k = h(114) & 7;
            const int hi = h(k + 8) & 7, lo = h(k);
            const int o = hi != 0 || lo != 0 ? hi * 256 + lo : baseOutput();
            out = u'>' + f4(o) + blanks(20);
            footerAddresses << f4(o);
            s.activeAddress = f4(o);
        }
        add(labelled({QStringLiteral("DecoderAddr : "), dec, QStringLiteral("Output Addr : "), out}));
    }

    void locomotiveTail()
    {
        // CV9 packs a five-bit mantissa and a three-bit exponent: CV9 = 67 gives m = 3, e = 2 and
        // a period of 4 * (12 + 131) = 572.
        const int m = cv(9) & 0x1F, e = (cv(9) >> 5) & 7;
        const int pwm = (1 << e) * (4 * m + 131);
        add(labelled({QStringLiteral("Pkt TimeOut : "), f3(cv(11)) + blanks(22), QStringLiteral("PWM Period  : "),
                      zeros(pwm, 3)}));
        add(labelled(
            {QStringLiteral("Acceln Rate : "), f3(cv(3)) + blanks(22), QStringLiteral("Deceln Rate : "), f3(cv(4))}));
        add(labelled(
            {QStringLiteral("Accl Adjust : "), f3(cv(23)) + blanks(22), QStringLiteral("Decl Adjust : "), f3(cv(24))}));
        add(labelled(
            {QStringLiteral("SpdTabl/Mid : "), f3(cv(25)) + blanks(22), QStringLiteral("F'ward Trim : "), f3(cv(66))}));
        add(labelled(
            {QStringLiteral("Kick Start  : "), f3(cv(65)) + blanks(22), QStringLiteral("R'vrse Trim : "), f3(cv(95))}));
        add(blankLine(2));
        add(labelled({QStringLiteral("V Start     : "), f3(cv(2)) + blanks(10), QStringLiteral("V Mid    : "),
                      f3(cv(6)) + blanks(10), QStringLiteral("V High   : "), f3(cv(5))}));
        // Shows speed table CV67 to CV94 in four rows of seven, and each label names its row's
        // first step.
        const char *tableLabels[] = {"Spd Tabl 01 : ", "Spd Tabl 08 : ", "Spd Tabl 15 : ", "Spd Tabl 22 : "};
        for (int r = 0; r < 4; ++r) {
            QString v = blanks(56);
            for (int i = 0; i < 7; ++i)
                put(v, 1 + 8 * i, f3(cv(67 + 7 * r + i)));
            add(labelled({QLatin1String(tableLabels[r]), v}));
        }
        const QString stepValue = QStringLiteral("   Step Value   ");
        // Charts CV67 to CV94 in 16 bands, from 240 down to 0 in steps of 16. Step s gets '^', '-'
        // or '.' in column 2s+3 for the top, middle or bottom of the band its value falls in; e.g.
        // 110 lies in the band from 96 (110 - 96 = 14) and shows '^'. Each value from 0 to 255
        // lands in exactly one band, and the label column spells Step Value downwards.
        for (int r = 0; r < 16; ++r) {
            QString label = blanks(8);
            put(label, 4, stepValue.mid(r, 1));
            const int base = 240 - 16 * r;
            QString row = blanks(63);
            put(row, 1, f3(base));
            put(row, 61, f3(base));
            for (int s = 1; s <= 28; ++s) {
                const int v = cv(66 + s);
                const int col = 2 * s + 3;
                if (v >= base + 10 && v <= base + 15)
                    put(row, col, QStringLiteral("^"));
                else if (v >= base + 5 && v <= base + 9)
                    put(row, col, QStringLiteral("-"));
                else if (v >= base && v <= base + 4)
                    put(row, col, QStringLiteral("."));
            }
            add(labelled({label, row}));
        }
        add(labelled({QStringLiteral("SpeedStep >"),
                      QStringLiteral(" 1 2 3 4 5 6 7 8 9.0.1.2.3.4.5.6.7.8.9:0:1:2:3:4:5:6:7:8 ")}));
        add(blankLine(2));
        // CV13/CV14 and CV21/CV22 each fill two lines through functionLines, the odd CV first.
        functionLines(QStringLiteral("AltPwr Mode : "), QStringLiteral(" Func Enabl : "), cv(13), cv(14));
        functionLines(QStringLiteral("Active Func : "), QStringLiteral(" in Consist : "), cv(21), cv(22));
        const QString outputs = QStringLiteral(" FLF FLR F1  F2  F3  F4  F5  F6  F7  F8  F9  F10 F11 F12 ");
        add(labelled({QStringLiteral("Funct Map >"), outputs}));
        const QString names = QStringLiteral("F12F11F10 F9 F8 F7 F6 F5 F4 F3 F2 F1FLRFLF");
        const QString select = QStringLiteral(" Funct Select ");
        // One row per function, from F12 down to FLF, reading CV46 down to CV33. A set bit i of
        // the map marks column 4i+first, where first is 30 for F12 to F9, 18 for F8 to F4 and 6
        // for F3 to FLF. An empty map still gets a single mark at 58 - 4r, e.g. column 58 for F12
        // and 6 for FLF.
        for (int r = 0; r < 14; ++r) {
            QString label = blanks(8);
            put(label, 4, select.mid(r, 1));
            QString row = blanks(63);
            put(row, 1, names.mid(3 * r, 3));
            put(row, 61, names.mid(3 * r, 3));
            const int map = cv(46 - r);
            const int first = r <= 3 ? 30 : r <= 8 ? 18 : 6;
            for (int i = 0; i < 8; ++i)
                if (bit(map, i))
                    put(row, 4 * i + first, QStringLiteral("#"));
            if (map == 0)
                put(row, 58 - 4 * r, QStringLiteral("#"));
            add(labelled({label, row}));
        }
        add(labelled({QStringLiteral("O/P Active>"), outputs}));
    }

    // The even CV gives FLF and FLR from bits 0 and 1 and F9 to F12 from bits 2 to 5. The odd CV
    // gives F1 to F8 from bits 0 to 7, so odd = 0x81 shows only F1 and F8.
    void functionLines(const QString &label1, const QString &label2, int odd, int even)
    {
        QString one = blanks(56);
        put(one, 1, bit(even, 0) ? QStringLiteral("FLF") : QStringLiteral("---"));
        put(one, 9, bit(even, 1) ? QStringLiteral("FLR") : QStringLiteral("---"));
        for (int f = 1; f <= 5; ++f)
            put(one, 17 + 8 * (f - 1), bit(odd, f - 1) ? QStringLiteral("F%1").arg(f) : QStringLiteral("--"));
        QString two = blanks(56);
        for (int f = 6; f <= 8; ++f)
            put(two, 1 + 8 * (f - 6), bit(odd, f - 1) ? QStringLiteral("F%1").arg(f) : QStringLiteral("--"));
        for (int f = 9; f <= 12; ++f)
            put(two, 25 + 8 * (f - 9), bit(even, f - 7) ? QStringLiteral("F%1").arg(f) : QStringLiteral("--"));
        add(labelled({label1, one}));
        add(labelled({label2, two}));
    }

    // Lists six members from CV pairs 50/51 to 60/61 and looks each one up in the item list by its
    // marked address. With a high byte, the four-digit key is matched against column 4; otherwise
    // the three-digit low byte is matched against column 3. E.g. CV50 = 0xC4 and CV51 = 210 give
    // the key >1234, and bit k of CV62 turns a found member's direction from F to R.
    void consistTail(const ItemRows &rows)
    {
        add(boldWhole(QStringLiteral("       Addr Dir Description")));
        add(blankLine(8));
        for (int k = 0; k < 6; ++k) {
            const int hi = cv(50 + 2 * k), lo = cv(51 + 2 * k);
            // The 14-bit mask drops the top two bits of the high byte, matching the & 0x3F of the
            // key below.
            QString member = f4((hi * 256 + lo) & 0x3FFF) + QStringLiteral("  F  ");
            QString key;
            int column = 0;
            if (hi != 0) {
                key = u'>' + f4((hi & 0x3F) * 256 + lo);
                column = 4;
            } else if (lo != 0) {
                key = u'>' + f3(lo);
                column = 3;
            }
            if (column == 0) {
                member += QStringLiteral("No Locomotive Assigned");
            } else {
                const ListRow *found = nullptr;
                for (const ListRow &row : rows.rows)
                    if (row.cols[size_t(column)] == key) {
                        found = &row;
                        break;
                    }
                if (found) {
                    if (bit(cv(62), k))
                        member[6] = u'R';
                    member += found->text;
                } else {
                    member += QStringLiteral("Item not found in Loaded Item List");
                }
            }
            const QString label = k == 0   ? QStringLiteral("Lead : ")
                                  : k == 5 ? QStringLiteral("Rear : ")
                                           : QStringLiteral("Mid%1 : ").arg(k);
            add(labelled({label, member}));
        }
    }

    // Aux inputs F1 to F8 come from CV2 bits 0 to 7, one every seventh column. The Switch-Kat note
    // and the SnapIt values appear only when slots 116 and 113 are both 1.
    void accessoryTail()
    {
        QString aux = blanks(56);
        for (int n = 1; n <= 8; ++n)
            put(aux, 7 * (n - 1) + 1, bit(cv(2), n - 1) ? QStringLiteral("F%1").arg(n) : QStringLiteral("--"));
        add(labelled({QStringLiteral("Aux I/P Act : "), aux}));
        const bool switchKat = h(116) == 1 && h(113) == 1;
        add(labelled({QStringLiteral("Time-On F1  : "),
                      f3(cv(3)) + (switchKat ? QStringLiteral(" (NCE Switch-Kat)     ") : blanks(22)),
                      QStringLiteral("Time-On F2  : "), f3(cv(4))}));
        add(labelled(
            {QStringLiteral("Time-On F3  : "), f3(cv(5)) + blanks(22), QStringLiteral("Time-On F4  : "), f3(cv(6))}));
        // With slot 112 nonzero, the stored count in slot 113 is shown; otherwise four outputs are
        // shown.
        add(labelled({QStringLiteral("Num O'Puts  : "),
                      (h(112) != 0 ? QString::number(h(113)) : QStringLiteral("4")) + blanks(24),
                      QStringLiteral("Seqnl Addrs : "), h(115) != 0 ? QStringLiteral("Yes") : QStringLiteral("No ")}));
        add(labelled({QStringLiteral("SnapItRechg : "), fit(switchKat ? f3(cv(38)) : QStringLiteral("==="), 25),
                      QStringLiteral("SnapIt Time : "), fit(switchKat ? f3(cv(40)) : QStringLiteral("==="), 25)}));
        add(blankLine(2));
        add(boldWhole(QStringLiteral("Output Addr Name                     Link Addr Name")));
        // A decoder has at most eight outputs, whatever count a foreign or damaged list holds.
        const int outputs = qMin<int>(h(113), 8);
        // At least four rows are drawn, and rows past the stored outputs print as a line of =
        // placeholders.
        s.outputRows = qMax(outputs, 4);
        // With slot 112 zero, each row shows the next consecutive output after the base output.
        // Otherwise row m reads its address from slots m+8 and m, plus the first 24 characters of
        // its function name. If slot 24+m bit 0 is set, a link follows, marked R or N by bit 2,
        // with its address from slots 64+m and 48+m and the name's second 24 characters; unlinked
        // rows show U 0000.
        for (int m = 0; m < s.outputRows; ++m) {
            QString row;
            if (h(112) == 0) {
                row = f4(baseOutput() + m) + blanks(21);
            } else if (m < outputs) {
                const QString rec = it.FunctionName(m).leftJustified(48, u' ');
                row = f4((h(m + 8) & 7) * 256 + h(m)) + u' ' + rec.left(24);
                if (bit(h(24 + m), 0))
                    row += (bit(h(24 + m), 2) ? QStringLiteral("  R   ") : QStringLiteral("  N   ")) +
                           f4((h(64 + m) & 0x0F) * 256 + h(48 + m)) + u' ' + rec.mid(24, 24);
                else
                    row += QStringLiteral("  U   0000 ") + rec.mid(24, 24);
            } else {
                row = QStringLiteral("====                           U   ====");
            }
            SheetLine l;
            l.form = SheetLine::Form::Plain;
            // m stays below eight, so '0' and one digit always give two digits.
            l.spans.append(
                Span{QStringLiteral("  0") + QString::number(m) + QStringLiteral("   ") + row, false, false});
            add(l);
        }
    }
};

} // namespace

// Multiple locomotives and undefined types fall through to the locomotive layout.
ItemSheet::Kind ItemSheet::kindOf(const clsItem &item)
{
    if (item.ItemType() == clsItem::TypeConsist)
        return Kind::Consist;
    if (item.ItemType() == clsItem::TypeAccessory)
        return Kind::Accessory;
    return Kind::Locomotive;
}

ItemSheet ItemSheet::build(const clsItem &item, const ItemRows &rows, const QDate &date)
{
    ItemSheet s;
    s.kind = kindOf(item);
    const QString &type = item.ItemType();
    if (type == clsItem::TypeLoco) {
        s.typeText = QStringLiteral("Locomotive");
        s.tag = QStringLiteral(" Loco");
    } else if (type == clsItem::TypeConsist) {
        s.typeText = QStringLiteral("Consist");
        s.tag = QStringLiteral(" Cnst");
    } else if (type == clsItem::TypeMultiple) {
        // A position mark of L or R names an end; any other mark counts as a middle locomotive.
        const QChar place = item.positionMark();
        s.typeText = place == u'L'   ? QStringLiteral("Multiple - Lead Loco")
                     : place == u'R' ? QStringLiteral("Multiple - Rear Loco")
                                     : QStringLiteral("Multiple - Mid Loco");
        s.tag = place == u'L'   ? QStringLiteral("Mul'L")
                : place == u'R' ? QStringLiteral("Mul'R")
                                : QStringLiteral("Mul'M");
    } else if (type == clsItem::TypeAccessory) {
        s.typeText = QStringLiteral("Accessory");
        s.tag = QStringLiteral(" Acsy");
    } else {
        s.typeText = QStringLiteral("Not Defined");
        s.tag = QStringLiteral(" None");
    }
    s.typeText = fit(s.typeText, 25);

    // b writes into s by reference, so every line added through b lands in the returned sheet.
    Builder b{item, s, {}};
    SheetLine desc;
    desc.form = SheetLine::Form::Description;
    desc.spans = {Span{QStringLiteral("Item Descr  : "), true, false}, Span{item.Description(), true, true}};
    b.add(desc);
    b.add(labelled({QStringLiteral("Type        : "), s.typeText, QStringLiteral("Flags       : "), b.flagsText()}));
    const bool acc = s.kind == Kind::Accessory, consist = s.kind == Kind::Consist;
    const int cv29 = b.cv(29);
    // Accessories decode CV29 bits 5, 6 and 3, locomotives bits 5 down to 0, and consists show no
    // configuration bits.
    if (acc) {
        b.accessoryAddressLine();
        b.add(labelled({QStringLiteral("Configur'n  : "),
                        (bit(cv29, 5) ? QStringLiteral("Extended   ") : QStringLiteral("Basic      ")) +
                            (bit(cv29, 6) ? QStringLiteral("  OutputAddr") : QStringLiteral("  DecoderAdr")) +
                            (bit(cv29, 3) ? QStringLiteral("  BiDirComms") : QStringLiteral("  NoBiDirCom"))}));
        b.add(labelled({blanks(4), blanks(4)}));
        // Unsolicited decoder reports show only when CV29 bit 3 and CV28 bit 0 are both set.
        b.add(labelled(
            {QStringLiteral("BiDir Comms : "),
             (bit(cv29, 3) && bit(b.cv(28), 0) ? QStringLiteral("DecoderUnsol ") : QStringLiteral("---          ")),
             blanks(2), blanks(2)}));
        b.add(labelled({QStringLiteral("Controller  : "), b.controllerText(), blanks(2), blanks(2)}));
    } else {
        b.addressLine(rows);
        if (consist)
            b.add(labelled({QStringLiteral("Configur'n  : "),
                            QStringLiteral("Consist - see Assigned Locomotives for Configuration Parameters")}));
        else
            b.add(labelled({QStringLiteral("Configur'n  : "),
                            (bit(cv29, 5) ? QStringLiteral("Exten'dAddr") : QStringLiteral("Prim'ryAddr")) +
                                (bit(cv29, 4) ? QStringLiteral("  SpeedTable") : QStringLiteral("  NoSpdTable")) +
                                (bit(cv29, 3) ? QStringLiteral("  BiDirComms") : QStringLiteral("  NoBiDirCom")) +
                                (bit(cv29, 2) ? QStringLiteral("  AltPwrConv") : QStringLiteral("  UseOnlyDCC")) +
                                (bit(cv29, 1) ? QStringLiteral("  28SpSteps") : QStringLiteral("  14SpSteps")) +
                                (bit(cv29, 0) ? QStringLiteral("  RevDirn") : QStringLiteral("  FwdDirn"))}));
        b.add(labelled({QStringLiteral("Auto Stop   : "), b.autoStop()}));
        if (consist) {
            b.add(labelled({QStringLiteral("BiDir Comms : "), QStringLiteral("---          ---         ---          "),
                            blanks(2), blanks(2)}));
            b.add(labelled({QStringLiteral("Controller  : "), b.controllerText(), QStringLiteral("Speed Steps : "),
                            QStringLiteral("===          ")}));
        } else {
            // Each CV28 capability shows only while CV29 bit 3 is set.
            const bool bidir = bit(cv29, 3);
            const int v = b.cv(28);
            b.add(labelled(
                {QStringLiteral("BiDir Comms : "),
                 (bidir && bit(v, 2) ? QStringLiteral("SignalCtrl ") : QStringLiteral("---        ")) +
                     (bidir && bit(v, 1) ? QStringLiteral("  Asymm-DCC ") : QStringLiteral("  ---       ")) +
                     (bidir && bit(v, 0) ? QStringLiteral("  DecoderUnsol ") : QStringLiteral("  ---          ")),
                 QStringLiteral("Decoder Mnf : "), b.maker()}));
            b.add(labelled({QStringLiteral("Controller  : "), b.controllerText(), QStringLiteral("Speed Steps : "),
                            zeros(item.SpeedSteps(), 2)}));
        }
    }
    if (consist) {
        b.add(labelled({blanks(14), blanks(2), blanks(14), blanks(2)}));
        b.add(labelled({QStringLiteral("Assigned Locomotives : "), blanks(2), blanks(14), blanks(2)}));
        b.add(labelled({blanks(14), blanks(2), blanks(14), blanks(2)}));
        b.consistTail(rows);
    } else {
        b.add(labelled({QStringLiteral("Manuf Versn : "), f3(b.cv(7)) + blanks(22), QStringLiteral("User ID #1  : "),
                        f3(b.cv(105))}));
        b.add(labelled({QStringLiteral("Manufac ID  : "), f3(b.cv(8)) + blanks(22), QStringLiteral("User ID #2  : "),
                        f3(b.cv(106))}));
        if (acc) {
            b.add(labelled({QStringLiteral("Manuf Prgrm : "),
                            fit(b.h(112) != 0 ? QStringLiteral("Yes") : QStringLiteral("No"), 25),
                            QStringLiteral("NCE Decoder : "),
                            fit(b.h(116) != 0 ? QStringLiteral("Yes") : QStringLiteral("No"), 25)}));
            b.accessoryTail();
        } else {
            b.add(labelled(
                {QStringLiteral("Alt'n Power : "), b.powerText(), QStringLiteral("EMF FBk C/O : "), f3(b.cv(10))}));
            b.locomotiveTail();
        }
    }
    // The footer joins the date, the five-character tag and each collected address in order; e.g.
    // a locomotive using extended address 1234 ends ' Loco 1234'.
    s.footer = QStringLiteral("Page 1                     Printed : ") + printedDate(date) + blanks(22) + s.tag;
    for (const QString &a : b.footerAddresses)
        s.footer += u' ' + a;
    return s;
}
