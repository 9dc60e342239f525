#include "platform/CheckedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace checkedfile {

namespace {

CheckedRead failed(int number, const QString &reason)
{
    CheckedRead r;
    r.errorNumber = number;
    r.reason = reason;
    return r;
}

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1)
                                : QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

} // namespace

CheckedRead read(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened without waiting, so that a pipe with no writer cannot hold the caller; the descriptor, not the name,
    // is checked, so nothing can swap the file between the check and the read.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            return failed(53, QStringLiteral("The file does not exist."));
        if (e == EACCES || e == EPERM)
            return failed(70, QStringLiteral("Permission to read the file is denied."));
        return failed(75, QStringLiteral("The file cannot be opened."));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failed(75, QStringLiteral("The file cannot be opened."));
    if (!S_ISREG(st.st_mode))
        return failed(
            75,
            QStringLiteral("%1 is not a regular file (a device, a pipe or a folder).").arg(QFileInfo(path).fileName()));
    if (st.st_size > maxBytes)
        return failed(75, QStringLiteral("%1 is %2, larger than any file of this kind can be (at most %3).")
                              .arg(QFileInfo(path).fileName(), sizeText(st.st_size), sizeText(maxBytes)));
    CheckedRead r;
    // Read to the end, not to the size stat gave: a file still growing past the cap is caught too.
    r.bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            if (got > maxBytes)
                return failed(75, QStringLiteral("%1 is larger than any file of this kind can be (at most %2).")
                                      .arg(QFileInfo(path).fileName(), sizeText(maxBytes)));
            r.bytes.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, 2 * got + 4096));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + got, size_t(r.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(57, QStringLiteral("The file could not be read to its end."));
        if (n == 0)
            break;
        got += n;
    }
    r.bytes.truncate(got);
    return r;
}

QString withReason(const QString &text, const CheckedRead &r)
{
    return r.reason.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + r.reason;
}

QString loadErrorText(const CheckedRead &r)
{
    const QString text =
        r.errorNumber == 57
            ? QStringLiteral("Device I/O Error")
            : QStringLiteral("Error %1\r\nBad Filename or Cannot Access Selected File").arg(r.errorNumber);
    return withReason(text, r);
}

} // namespace checkedfile
