// The output names page of an accessory item as data: per output its 48-character record (name, link
// text), its link slots in the hidden CVs, and what each row of the page shows. Linking reads the turnout
// tables and the item list as last committed; it writes only the working copy. No window.
#pragma once

#include "cveditor/CvEditSession.h"
#include "platform/MessageService.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

struct TurnoutTables;

namespace outputlinks {

// The record of output n, always 48 characters.
QString record(const clsItem &item, int n);
inline QString namePart(const QString &rec) { return rec.left(24); }
inline QString linkPart(const QString &rec) { return rec.mid(24, 24); }
int ownAddress(const clsItem &item, int n);
int linkNumber(const clsItem &item, int n);
// A typed link number: 0-2044 or the output's own address + 3000, never the own address.
bool linkAccepted(int value, int own);

struct Row {
    QString linked = QStringLiteral("0000"); // link box
    QString dir = QStringLiteral("U");       // direction box
    QString nameBox;                         // name box
    QString address;                         // the output's turnout address, four digits
    bool linkName = false;                   // link-name box ticked
    bool nameLocked = false;
    bool nameChanged = false;   // name box coloured "changed"
    bool linkedChanged = false; // link box coloured "changed"
    bool addressFixed = false;  // address boxes held by a link
    bool enabled = false;       // an output of the decoder
    bool linkEnabled = false;   // link, direction and link-name boxes
};

struct Message {
    QString text;
    QString title;
    Msg::Style style;
};

class Page
{
public:
    Page(const std::vector<clsItem> &list, const TurnoutTables &tables) : m_list(list), m_tables(tables) {}

    std::array<Row, 8> rows;
    std::array<QString, 8> sLinkedOrig, sLnkDirOrig, sOpRecordOrig, sLinkedNow, sLnkDirNow, sOpRecordNow;
    // The address page's programming option, and whether its "Program Accs'y" is enabled.
    int progOutput = 0;
    bool progEnabled = true;

    // Fills the rows from the working copy and records both sets of copies.
    void fill(CvEditSession &s);
    // The link-name box clicked to `ticked`.
    void linkNameClicked(CvEditSession &s, int n, bool ticked);
    // A name box validated; a message when the name is too long (the text is then cut to 24 characters).
    std::optional<Message> nameEntered(CvEditSession &s, int n, QString &text);
    // A key released in a link box: the text kept and formatted; a refusal resets the row.
    std::optional<Message> linkTyped(int n, QString &text);
    // The direction box validated: links output n to the turnout in its link box, or releases it.
    std::optional<Message> linkOutputTurnout(CvEditSession &s, int n, const QString &dir, bool keepLinkText);
    // The user left the link box: a changed number on an output with a direction is linked at once, so that
    // the page never shows one link while the working copy holds another. An output without a direction
    // ("U") waits for its direction.
    struct Left {
        bool linked = false; // the link step ran
        std::optional<Message> message;
    };
    Left linkLeft(CvEditSession &s, int n, const QString &dir);

    static QString rangeMessage();

private:
    enum class Pink { Always, UnlessZero, Never };
    void showLinked(CvEditSession &s, int x);
    void release(CvEditSession &s, int x, Pink pink);
    std::optional<Message> releaseLink(CvEditSession &s, int n);
    void setRecord(CvEditSession &s, int n, const QString &rec);
    void complete(CvEditSession &s);
    QString partText(const clsItem &item, int x) const;
    Message missing(int turnout, bool linking) const;

    const std::vector<clsItem> &m_list;
    const TurnoutTables &m_tables;
};

// Update Item's link step: for every output whose link changed on the page, a former partner in another item
// is released and a new partner in another item takes the matching flags, link slots and link text; each
// such item is replaced in the list by an edited copy (the old entry marked deleted).
void completeLinks(const Page &page, CvEditSession &s, std::vector<clsItem> &list, const TurnoutTables &tables);

} // namespace outputlinks
