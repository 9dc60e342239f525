// Small helpers shared by the files of the CV editor window: colours, number texts, fields, buttons and
// the maker list of the Pages tab.
#pragma once

#include "platform/SelectOnFocus.h"

#include <QColor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QString>

#include <algorithm>
#include <iterator>

namespace cvui {

// The grid's colours are stored as 0x00BBGGRR.
inline QColor bgr(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

inline QString d3(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }
inline QString d4(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

// The maker list of the Pages tab: text and the profile character it stores.
struct Maker {
    const char *text;
    char profile;
    int pages;
};
inline constexpr Maker kMakers[] = {
    {"Basic / Other (NMRA CV Definitions)", '0', 0},
    {"Broadway Limited - Paragon 2/3", '9', 0},
    {"Digitrax Inc", '4', 0},
    {"ESU LokSound", '6', 4},
    {"Lenz Elektronik", '7', 0},
    {"Model Rectifier Corporation (MRC)", '5', 0},
    {"MTH Electric Trains - Proto-Sound 3", ':', 0},
    {"NCE Corporation", '2', 0},
    {"QSI Solutions - Quantum", '3', 4},
    {"SoundTraxx", '1', 3},
    {"Train Control Systems (TCS)", '8', 0},
    {"Zimo Elektronik", ';', 0},
};
inline constexpr int kMakerCount = int(std::size(kMakers));

inline QLineEdit *numberField(int digits, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // Never narrower than its digits (or its "=" fill) at the user's font, however tight the page.
    const QFontMetrics fm(e->font());
    const int text = std::max(fm.horizontalAdvance(QString(digits, QLatin1Char('0'))),
                              fm.horizontalAdvance(QString(digits, QLatin1Char('='))));
    const int least = text + 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) + 12;
    e->setMinimumWidth(least);
    e->setMaximumWidth(std::max(least, 16 + 10 * digits));
    e->setAlignment(Qt::AlignCenter);
    SelectOnFocus::install(e);
    return e;
}

inline QPushButton *button(const char *text, const char *name, const char *tip, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

} // namespace cvui
