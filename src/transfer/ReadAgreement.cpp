#include "transfer/ReadAgreement.h"

ReadAgreement::Verdict ReadAgreement::add(const QByteArray &data)
{
    const bool seen = m_reads.contains(data);
    m_reads.append(data);
    if (seen)
        return Verdict::Agreed;
    return m_reads.size() >= kMaxReads ? Verdict::Failed : Verdict::ReadAgain;
}
