#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int numberForErrno(int err, bool creating)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 61;
    default:
        return creating ? 75 : 57;
    }
}

} // namespace

WholeFile::WholeFile(QString path) : m_path(std::move(path)) {}

WholeFile::~WholeFile() { discard(); }

void WholeFile::fail(int number, int err, const char *step)
{
    if (m_result.ok()) {
        m_result.errorNumber = number;
        m_result.reason = QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(step), m_path,
                                                          QString::fromLocal8Bit(std::strerror(err)));
    }
}

bool WholeFile::open()
{
    const QFileInfo info(m_path);
    // A link is followed, so that replacing the file leaves the link in place.
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    m_target = QFile::encodeName(target);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile()) {
        fail(75, EISDIR, "cannot replace");
        return false;
    }
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath()) + '/';
    const QByteArray stem = '.' + QFile::encodeName(targetInfo.fileName());
    // O_EXCL under a fresh name: the mode comes from the umask as for any new file, and nothing else's file is
    // ever opened.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        const QByteArray name =
            folder + stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = name;
        } else if (errno != EEXIST) {
            fail(numberForErrno(errno, true), errno, "cannot create a file beside");
            return false;
        }
    }
    if (m_fd < 0) {
        fail(75, EEXIST, "cannot create a file beside");
        return false;
    }
    // A file that is replaced keeps its permissions.
    struct stat old {};
    if (::stat(m_target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool WholeFile::append(const char *data, qint64 size)
{
    if (m_fd < 0 || !m_result.ok())
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            fail(numberForErrno(err, false), err, "cannot write");
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

WholeFileResult WholeFile::commit()
{
    if (m_fd < 0) {
        if (m_result.ok())
            fail(75, EBADF, "not opened");
        return m_result;
    }
    if (m_result.ok() && ::fsync(m_fd) != 0)
        fail(numberForErrno(errno, false), errno, "cannot flush");
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && m_result.ok())
        fail(numberForErrno(errno, false), errno, "cannot close");
    if (m_result.ok() && ::rename(m_temp.constData(), m_target.constData()) != 0)
        fail(75, errno, "cannot replace");
    if (!m_result.ok()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
        return m_result;
    }
    m_temp.clear();
    // The rename itself is made lasting too; a failure here no longer risks the old or the new content.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return m_result;
}

void WholeFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

WholeFileResult WholeFile::write(const QString &path, const QByteArray &bytes)
{
    WholeFile file(path);
    if (file.open())
        file.append(bytes);
    return file.commit();
}
