// The consist page's edits of the six member slots (Lead, Mid 1-4, Rear) in the working copy, with the record
// of which listed locomotives were added, removed or moved by Auto Assign, which the consist commit brings up
// to date in the list. No window: frmConfigVars shows the slots and asks the questions.
#pragma once

#include "cveditor/CvEditSession.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

class ConsistEdit
{
public:
    static QString positionName(int slot);
    // The slot bytes of a typed address: above 127, or typed with four digits, is a long address.
    static std::pair<quint8, quint8> bytesOf(int address, bool fourDigits);
    static int addressOf(quint8 hi, quint8 lo) { return (hi & 0x3F) * 256 + lo; }
    // The listed, not deleted item that answers to a member address, or -1.
    static int findItem(const std::vector<clsItem> &list, quint8 hi, quint8 lo);
    // The type text the item list shows for an item ("Mult'Lead" for the lead of a consist).
    static QString typeText(const clsItem &item);

    // The consist as shown: every occupied slot a member of it. Each member's direction is its own: CV62 is
    // rebuilt from the members' CV19 bit 7 (a member not in the list runs forward), without an edit mark.
    void start(clsItem &consist, const std::vector<clsItem> &list);

    // An address typed for a slot, checked before it is added.
    struct Check {
        enum Kind { Ok, Refused, NotFound } kind = Ok;
        QString title, message;
        int found = -1; // the list entry of the locomotive
    };
    Check check(const CvEditSession &s, const std::vector<clsItem> &list, int address, bool fourDigits) const;
    // Adds the checked address (`found`: its list entry, -1 for one not in the list). With Auto Assign an empty
    // Lead, else an empty Rear, takes the locomotive in place of the Mid chosen. Returns the slot used.
    int add(CvEditSession &s, int slot, int address, bool fourDigits, bool reversed, bool autoAssign, int found);
    // Removes the member of a slot; with Auto Assign the next member moves into an emptied Lead (from Mid 1 on)
    // or Rear (from Mid 4 down).
    void remove(CvEditSession &s, int slot, bool autoAssign);

    // The commit's member pass: removed members become plain locomotives (CV19 0), moved ones take their new
    // position, added ones become members ("Multiple", CV19 the consist address, reversed bit 7). Returns the
    // removed members' new entries.
    std::vector<int> updateMembers(const CvEditSession &s, std::vector<clsItem> &list, bool activated) const;

private:
    void move(CvEditSession &s, int from, int to);

    std::array<int, 6> m_added{{-1, -1, -1, -1, -1, -1}};   // list entry of a locomotive added to the slot
    std::array<int, 6> m_removed{{-1, -1, -1, -1, -1, -1}}; // list entry of a shown member removed from it
    std::array<int, 6> m_shown{{-1, -1, -1, -1, -1, -1}};   // list entry of the member when the page was shown
    // Per slot: 'N' empty, 'A' a shown member, 'F'/'R' added forward/reversed in this editor.
    std::array<QChar, 6> m_dirn{{u'N', u'N', u'N', u'N', u'N', u'N'}};
    // Per slot: 'N' none, 'A' a shown member in place, 'S' a shown member moved here, 'D' removed or moved away.
    std::array<QChar, 6> m_state{{u'N', u'N', u'N', u'N', u'N', u'N'}};
};
