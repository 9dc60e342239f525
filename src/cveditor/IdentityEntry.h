// The Identity page's entries as data: the primary address (a locomotive's CV1, or an accessory's decoder or
// output address with the per-output addresses and a Light-It's CV143/CV144), the extended and consist
// addresses and the user identifiers, each checked against its range while it is typed and when it is left;
// and the Manual box, which makes a new accessory a manual one. No window: frmConfigVars shows the refusals.
#pragma once

#include "cveditor/CvEditSession.h"

#include <QString>

namespace identity {

enum class Field { Primary, Extended, Consist, UserId };

// What an entry ends with: the text the field shows, and a refusal box to show first (empty title: none).
struct Entry {
    QString text;
    QString title;
    QString message;
    bool changed = false; // the working copy was written
    bool refused() const { return !title.isEmpty(); }
};

// While typing: the rightmost digits of the field's width are kept; a value above the field's limit is refused
// (the text then shows what the refusal resets it to). An empty text is left alone.
Entry typing(const CvEditSession &s, Field field, const QString &text);

// Leaving the field: the value checked, written to the working copy when it differs (cells and copy marked).
Entry primaryAddress(CvEditSession &s, const QString &text);
Entry extendedAddress(CvEditSession &s, const QString &text);
// `cnstStatus`: one letter per consist address, "N" free; the new address must be free.
Entry consistAddress(CvEditSession &s, const QString &text, const QString &cnstStatus);
Entry userId(CvEditSession &s, int index, const QString &text);

// The Manual box clicked on a new accessory: it becomes a manual accessory (profile "M") addressed output by
// output, its outputs numbered from the decoder address unless they already hold addresses.
void toggleManual(CvEditSession &s);

} // namespace identity
