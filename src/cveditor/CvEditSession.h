// The CV editor's working copy of one item (EditItem) and what every page does to it: the load from
// the item list, the marks of an edit, the type changes, and the commit back to the list as a new
// entry. No window: the editor window shows this state and forwards the user's edits.
#pragma once

#include "core/clsItem.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgramCommands.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class CvCatalogue;

class CvEditSession
{
public:
    // Loads the entry with row key `key` ("L" + number) of `list`; nothing when the key names no entry.
    static std::optional<CvEditSession> load(const std::vector<clsItem> &list, const QString &key);

    clsItem EditItem;
    int ItemIndex = 0;
    bool bCVsChanged = false;
    bool bBlankConsist = false;
    QString sCnAddrStatus;
    CvGrids grids;
    // The address the decoder answers to on the main line: its CV1, CV17, CV18 and CV29 as the item was when the
    // editor opened, not as edited since; a write the decoder took (or a read of them) moves it on.
    ProgramCommands::LocoTrackAddress trackAddress;

    QChar profile() const { return EditItem.profile(); }
    bool isAccessory() const { return EditItem.ItemType() == clsItem::TypeAccessory; }
    bool isConsist() const { return EditItem.ItemType() == clsItem::TypeConsist; }
    bool bNMRAIndex() const { return EditItem.IndexPages() != 0 && profile() != u'3'; }
    // The block list that names each grid for this item (the load table, then the view rule).
    int initialDescList() const;
    int descListFor(int grid, bool susiSound) const;

    // Takes the track address from the working copy as it stands (the editor's load).
    void captureTrackAddress();
    // A CV of the decoder now holds `value` (written and taken, or read): the track address follows CV1, CV17,
    // CV18 and CV29 of a locomotive decoder.
    void noteDecoderCV(int cv, quint8 value);

    // Marks the copy edited: "E" in flags character 2, and "P" in character 3 for a CV change.
    void markEdited(bool cvChange);

    void setDescription(const QString &text);
    // Stores a CV shown at position k of a grid; marks the cell and the copy when the value differs.
    bool setCV(int grid, int k, quint8 value, bool showAcsyCVs);
    // Stores a main-page CV (1-256) edited by a page control, marking its grid cell.
    bool setMainCV(int cv, quint8 value);
    // CV 29 bit 7 says which kind of decoder the CVs are for: set for an accessory decoder, clear for a
    // multifunction one. The working copy is put right for its item type without counting as an edit, so the
    // editor never shows, nor programs, a locomotive's CV 29 as an accessory's or the other way round. A manual
    // accessory keeps the exact CV 29 that making it manual gave it.
    void normaliseDecoderKind();

    // Type changes from a blank item; each marks the copy edited. The consist change takes the highest
    // free consist address from `cnstStatus` (1-127); with none free it changes nothing and says why.
    void changeToLoco();
    std::optional<QString> changeToConsist(const QString &cnstStatus);
    void changeToAccessory();

    // A QSI item stored without index pages gets four, and its main-page CVs 97-256 move into them
    // (marked edited). False, and nothing changes, for any other item.
    bool relocateQsiCVs();
    static int qsiRelocatedCount();

    // The addresses shown on the identity page.
    int primaryAddress() const { return EditItem.MainCV(0); }
    int extendedAddress() const { return (EditItem.MainCV(16) & 0x3F) * 256 + EditItem.MainCV(17); }
    int consistAddress() const { return EditItem.MainCV(18) & 0x7F; }
    bool extendedActive() const { return EditItem.MainCV(28) & 0x20; }
    // An accessory's address: decoder address, or the first output address with output addressing; never negative.
    int accessoryAddress() const;

    // Commits the copy to `list`: a new entry at the end, the opened entry marked deleted. Refused, with the
    // text to show, when the opened entry has been deleted since (another editor committed or re-appended
    // it, or the list deleted it), so that a stale copy never replaces newer data.
    struct Commit {
        bool ok = false;
        int newIndex = -1;
        QString error;
    };
    Commit commit(std::vector<clsItem> &list, bool activated = false);
};
