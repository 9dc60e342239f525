// Whether repeated reads of the same command-station data agree. NCE replies carry no checksum, so a byte
// garbled on the line is only caught by reading again: the first read is compared with a second, and while they
// differ the data are read again, up to three more times; they are taken as soon as any two reads agree.
#pragma once

#include <QByteArray>
#include <QList>

class ReadAgreement
{
public:
    static constexpr int kMaxReads = 5;

    enum class Verdict { ReadAgain, Agreed, Failed };

    // Starts afresh for new data.
    void restart() { m_reads.clear(); }
    // One more read of the data; Agreed once this read equals an earlier one, Failed when the last allowed read
    // matched none.
    Verdict add(const QByteArray &data);
    int reads() const { return int(m_reads.size()); }

private:
    QList<QByteArray> m_reads;
};
