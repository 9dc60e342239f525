#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <memory>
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
    // O_EXCL under a fresh name: the mode comes from the umask as for any new file, and nothing else's file is
    // ever opened.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        const QByteArray name = freshName(".new");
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

QByteArray WholeFile::freshName(const char *suffix) const
{
    const QFileInfo targetInfo(QFile::decodeName(m_target));
    return QFile::encodeName(targetInfo.absolutePath()) + "/." + QFile::encodeName(targetInfo.fileName()) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix;
}

bool WholeFile::prepare()
{
    if (m_fd < 0) {
        // Prepared already, or never opened.
        if (!m_temp.isEmpty() && m_result.ok())
            return true;
        if (m_result.ok())
            fail(75, EBADF, "not opened");
        discard();
        return false;
    }
    if (m_result.ok() && ::fsync(m_fd) != 0)
        fail(numberForErrno(errno, false), errno, "cannot flush");
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && m_result.ok())
        fail(numberForErrno(errno, false), errno, "cannot close");
    if (!m_result.ok()) {
        discard();
        return false;
    }
    return true;
}

bool WholeFile::replace(bool keepOld)
{
    struct stat old {};
    if (keepOld && ::lstat(m_target.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            fail(75, EISDIR, "cannot replace");
            discard();
            return false;
        }
        // A second name keeps the old content; a folder that takes none (a FAT stick) has it moved aside.
        for (int attempt = 0; attempt < 16 && m_old.isEmpty(); ++attempt) {
            const QByteArray name = freshName(".old");
            if (::link(m_target.constData(), name.constData()) == 0 ||
                (errno != EEXIST && ::rename(m_target.constData(), name.constData()) == 0)) {
                m_old = name;
            } else if (errno != EEXIST) {
                fail(numberForErrno(errno, true), errno, "cannot keep the old content of");
                discard();
                return false;
            }
        }
        if (m_old.isEmpty()) {
            fail(75, EEXIST, "cannot keep the old content of");
            discard();
            return false;
        }
    }
    if (::rename(m_temp.constData(), m_target.constData()) != 0) {
        fail(75, errno, "cannot replace");
        discard();
        if (!m_old.isEmpty())
            rollBack();
        return false;
    }
    m_temp.clear();
    m_placed = true;
    syncFolder();
    return true;
}

void WholeFile::rollBack()
{
    if (!m_old.isEmpty()) {
        // Over the new file in one step; a second name of the same file is only dropped.
        (void)::rename(m_old.constData(), m_target.constData());
        (void)::unlink(m_old.constData());
        m_old.clear();
    } else if (m_placed) {
        (void)::unlink(m_target.constData());
    }
    m_placed = false;
    syncFolder();
}

void WholeFile::dropOld()
{
    if (!m_old.isEmpty())
        (void)::unlink(m_old.constData());
    m_old.clear();
}

void WholeFile::syncFolder() const
{
    // The rename itself is made lasting too; a failure here no longer risks the old or the new content.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

WholeFileResult WholeFile::commit()
{
    if (prepare())
        replace(false);
    return m_result;
}

WholeFileResult WholeFile::commitTogether(const std::vector<WholeFile *> &files)
{
    WholeFileResult failed;
    for (WholeFile *f : files) {
        if (!f->prepare()) {
            failed = f->m_result;
            break;
        }
    }
    std::size_t placed = 0;
    for (; failed.ok() && placed < files.size(); ++placed) {
        if (!files[placed]->replace(true))
            failed = files[placed]->m_result;
    }
    if (failed.ok()) {
        for (WholeFile *f : files)
            f->dropOld();
        return failed;
    }
    // The one that failed has put its own file back; those before it go back to their old content.
    for (std::size_t k = placed > 0 ? placed - 1 : 0; k-- > 0;)
        files[k]->rollBack();
    for (WholeFile *f : files)
        f->discard();
    return failed;
}

WholeFileResult WholeFile::writeTogether(const std::vector<Content> &files)
{
    std::vector<std::unique_ptr<WholeFile>> owned;
    std::vector<WholeFile *> group;
    for (const Content &c : files) {
        owned.push_back(std::make_unique<WholeFile>(c.path));
        WholeFile &f = *owned.back();
        if (f.open())
            f.append(c.bytes);
        group.push_back(&f);
    }
    return commitTogether(group);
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
