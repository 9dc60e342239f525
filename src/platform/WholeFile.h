// The one way the program writes a file: the new bytes go to a fresh file beside the old one, every write is
// checked, the data is flushed to the disk, and only then is the new file renamed over the old one. Any failure on
// the way (a full disk, a quota, an I/O error) removes the new file and leaves the old one as it was.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct WholeFileResult {
    // 0 when the file was replaced; else the file-layer number the save messages group by: 75 the file or its
    // folder cannot be created or replaced, 61 the disk (or quota) is full, 57 any other device fault.
    int errorNumber = 0;
    QString reason; // why, for the log or a detail line: empty on success
    bool ok() const { return errorNumber == 0; }
    // The name or access group ("Bad Filename or Cannot Access Selected File"); the others are device faults
    // ("Device I/O Error or Disk Full").
    bool cannotCreate() const { return errorNumber == 75; }
};

class WholeFile
{
public:
    // Writes bytes as the whole new content of path.
    static WholeFileResult write(const QString &path, const QByteArray &bytes);

    // Writes files that belong together (a backup and its raw bytes) as one: every new file is written and
    // flushed beside its old one first; only then are they put in place, in order, and if one cannot be, those
    // already replaced get their old content back. On any failure every file is as it was.
    struct Content {
        QString path;
        QByteArray bytes;
    };
    static WholeFileResult writeTogether(const std::vector<Content> &files);
    // The same for streamed files, each opened and appended to; every one is committed or none is.
    static WholeFileResult commitTogether(const std::vector<WholeFile *> &files);

    // For a writer that streams: open(), append() as often as needed, then commit(). Destroying an uncommitted
    // WholeFile removes the new file.
    explicit WholeFile(QString path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    bool open();
    // False once any write has failed; nothing more is written after that.
    bool append(const char *data, qint64 size);
    bool append(const QByteArray &bytes) { return append(bytes.constData(), bytes.size()); }
    // Flushes, closes and renames over the old file; the result of the first failure of the whole run.
    WholeFileResult commit();
    // Gives up: the new file is removed, the old one stays.
    void discard();
    const WholeFileResult &result() const { return m_result; }

private:
    void fail(int number, int err, const char *step);
    // Flushes and closes the new file, which waits beside the old one to be put in place.
    bool prepare();
    // Puts the prepared file in place; with keepOld, the old content stays under a name of its own until
    // dropOld() or rollBack().
    bool replace(bool keepOld);
    void dropOld();
    void rollBack();
    void syncFolder() const;
    QByteArray freshName(const char *suffix) const;

    QString m_path;
    QByteArray m_target; // the file finally replaced (a symbolic link's target, not the link)
    QByteArray m_temp;
    QByteArray m_old;      // the old content while a group is put in place; empty when there was none
    bool m_placed = false; // the new file is in place (a group may still take it back)
    int m_fd = -1;
    WholeFileResult m_result;
};
