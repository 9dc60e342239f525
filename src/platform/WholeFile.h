// The one way the program writes a file: the new bytes go to a fresh file beside the old one, every write is
// checked, the data is flushed to the disk, and only then is the new file renamed over the old one. Any failure on
// the way (a full disk, a quota, an I/O error) removes the new file and leaves the old one as it was.
#pragma once

#include <QByteArray>
#include <QString>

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

    QString m_path;
    QByteArray m_target; // the file finally replaced (a symbolic link's target, not the link)
    QByteArray m_temp;
    int m_fd = -1;
    WholeFileResult m_result;
};
