#include "backup/DiagnosticViews.h"

#include "core/MorvaneState.h"
#include "core/TextFormat.h"

namespace backup {

namespace {

QString num(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// Cut or filled with blanks to 24 characters.
QString name24(const QString &s) { return s.left(24).leftJustified(24, QLatin1Char(' ')); }

} // namespace

QString aiuInput(int word)
{
    const int aiu = (word / 16) & 63;
    int input = word & 15;
    if (aiu != 0)
        ++input;
    return num(aiu, 2) + QLatin1Char('-') + num(input, 2);
}

QString turnoutView(const MorvaneState &st)
{
    QString text = QStringLiteral("Turnout AIU-I Turnout Name             Linked Dir AIU-I Linked Name") +
                   TextFormat::CrLf + QString(80, QLatin1Char('-')) + TextFormat::CrLf;
    for (int t = 0; t < MorvaneState::Turnouts; ++t) {
        const auto &row = st.turnouts().TurnoutTable[size_t(t)];
        if (row[1] == 0)
            continue;
        const int flags = quint16(row[0]);
        QString line = QStringLiteral("  ") + num(t, 4) + QStringLiteral("  ") + aiuInput(quint16(row[3])) +
                       QLatin1Char(' ') + name24(st.turnouts().OutputNames[size_t(t)]);
        if (flags & 0x1000) {
            const bool far = flags & 0x2000;
            const int linked = far ? t + 3000 : (quint16(row[4]) & 0x7FF);
            const QChar dir = (flags & 0x80)     ? QLatin1Char('T')
                              : (flags & 0x4000) ? QLatin1Char('R')
                                                 : QLatin1Char('N');
            const int input = far ? quint16(row[4]) : quint16(st.turnouts().TurnoutTable[size_t(linked)][3]);
            const QString linkName =
                far ? st.turnouts().LinkNames[size_t(t)] : st.turnouts().OutputNames[size_t(linked)];
            line += QStringLiteral("  ") + num(linked, 4) + QStringLiteral("   ") + dir + QStringLiteral("  ") +
                    aiuInput(input) + QLatin1Char(' ') + name24(linkName);
        }
        text += line + TextFormat::CrLf;
    }
    return text;
}

QString blockView(const MorvaneState &st)
{
    QString text = QStringLiteral("Block  AIU-In   Block Name") + TextFormat::CrLf + QString(53, QLatin1Char('-')) +
                   TextFormat::CrLf;
    for (int b = 0; b < MorvaneState::Turnouts; ++b) {
        const int word = quint16(st.blocks().BlockTable[size_t(b)]);
        if (word == 0 && st.blocks().BlockNames[size_t(b)].isEmpty())
            continue;
        text += QLatin1Char(' ') + num(b, 4) + QStringLiteral("   ") + aiuInput(word) + QStringLiteral("   ") +
                st.blocks().BlockNames[size_t(b)] + TextFormat::CrLf;
    }
    return text;
}

QString adjacencyView(const MorvaneState &st)
{
    QString text;
    for (int b = 0; b < MorvaneState::Turnouts; ++b) {
        if (st.blocks().BlockTable[size_t(b)] == 0)
            continue;
        text += QLatin1Char(' ') + num(b, 4) + QStringLiteral(" - East - ") + st.blocks().BlockEastAdj[size_t(b)] +
                TextFormat::CrLf;
        text += QLatin1Char(' ') + num(b, 4) + QStringLiteral(" - West - ") + st.blocks().BlockWestAdj[size_t(b)] +
                TextFormat::CrLf;
    }
    // Then the cells of each of the same blocks.
    for (int b = 0; b < MorvaneState::Turnouts; ++b) {
        if (st.blocks().BlockTable[size_t(b)] == 0)
            continue;
        text += QLatin1Char(' ') + num(b, 4) + QStringLiteral(" - Elmnts - ") + st.blocks().BlockElements[size_t(b)] +
                TextFormat::CrLf;
    }
    return text;
}

} // namespace backup
