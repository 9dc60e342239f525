#include "core/state/ConsistRecords.h"

#include "core/MorvaneState.h"

namespace ConsistRecords {

void clearItemListMarks(MorvaneState &state)
{
    for (QChar &c : state.consistsOwned().sCnstStatus) {
        if (c == u'A')
            c = u'N';
        else if (c == u'B')
            c = u'C';
    }
}

void markItemListConsist(MorvaneState &state, int consist)
{
    if (consist <= 0 || consist >= state.consists().sCnstStatus.size())
        return;
    QChar &s = state.consistsOwned().sCnstStatus[consist];
    s = s == u'N' ? QChar(u'A') : s == u'C' ? QChar(u'B') : s;
}

void clearStationMarks(MorvaneState &state)
{
    ConsistTables &t = state.consistsOwned();
    for (QChar &c : t.sCnstStatus) {
        if (c == u'C')
            c = u'N';
        else if (c == u'B')
            c = u'A';
    }
    for (auto &row : t.CnstLead)
        row.fill(0);
    for (auto &row : t.CnstRear)
        row.fill(0);
    for (auto &row : t.CnstMids)
        row.fill(0);
}

void setStationStatus(MorvaneState &state, int consist, QChar status)
{
    if (consist <= 0 || consist >= state.consists().sCnstStatus.size())
        return;
    state.consistsOwned().sCnstStatus[consist] = status;
}

void storeSent(MorvaneState &state, int consist, const SentConsist &sent)
{
    if (consist < 0 || consist > 127)
        return;
    ConsistTables &t = state.consistsOwned();
    for (size_t i = 0; i < 2; ++i) {
        t.CnstLead[i][size_t(consist)] = sent.lead[i];
        t.CnstRear[i][size_t(consist)] = sent.rear[i];
    }
    for (size_t i = 0; i < 8; ++i)
        t.CnstMids[i][size_t(consist)] = sent.mids[i];
}

} // namespace ConsistRecords
