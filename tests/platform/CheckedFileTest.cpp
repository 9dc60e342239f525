// Reading a file the user picked or a setting names: what is refused before a byte is read, and why.
#include "platform/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace {

// Returns the path whatever happens, so a case built from it always has a file to point at; empty
// bytes make an empty file.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(CheckedFile, ReadsARegularFileUpToItsCap)
{
    QTemporaryDir dir;
    const QByteArray text = QByteArrayLiteral(">Morvane-AIU\r\n\r\n");
    // The cap equals the text's length, so a file exactly at the cap is read whole; an empty file
    // passes a cap of 16.
    const CheckedRead r = checkedfile::read(write(dir, QStringLiteral("a.abk"), text), text.size());
    ASSERT_TRUE(r.ok()) << r.reason.toStdString();
    EXPECT_EQ(r.bytes, text);
    EXPECT_TRUE(checkedfile::read(write(dir, QStringLiteral("empty.abk"), {}), 16).ok());
}

TEST(CheckedFile, RefusesWhatNoReaderShouldOpen)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.lmd"));
    // A named pipe with no writer would hold a reader that opened it, and the time check below
    // catches that.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char *what;
        QString path;
        int number;
        const char *reason;
    };
    // Anything that exists but is refused gives 75 and a missing file gives 53; the 4097-byte file
    // is one byte over the 4096 cap.
    const Case cases[] = {
        {"a pipe with no writer", fifo, 75, "not a regular file"},
        {"the zero device", QStringLiteral("/dev/zero"), 75, "not a regular file"},
        {"a folder", dir.path(), 75, "not a regular file"},
        {"a file over the cap", write(dir, QStringLiteral("big.abk"), QByteArray(4097, 'x')), 75, "larger than"},
        {"no such file", dir.filePath(QStringLiteral("none.abk")), 53, "does not exist"},
    };
    for (const Case &c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const CheckedRead r = checkedfile::read(c.path, 4096);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.what << " held the caller";
        EXPECT_FALSE(r.ok()) << c.what;
        // A refused read hands back no bytes, not even part of the file.
        EXPECT_TRUE(r.bytes.isEmpty()) << c.what;
        EXPECT_EQ(r.errorNumber, c.number) << c.what;
        EXPECT_TRUE(r.reason.contains(QLatin1String(c.reason))) << c.what << ": " << r.reason.toStdString();
    }
}

TEST(CheckedFile, LoadMessagesSayWhy)
{
    CheckedRead device;
    device.errorNumber = 75;
    device.reason = QStringLiteral("zero is not a regular file (a device, a pipe or a folder).");
    // For 75 the load text is the error line, then the access text, then a blank line, then the
    // reason; for 57 it is the device text alone.
    EXPECT_EQ(checkedfile::loadErrorText(device),
              QStringLiteral("Error 75\r\nBad Filename or Cannot Access Selected File\r\n\r\n") + device.reason);
    CheckedRead broken;
    broken.errorNumber = 57;
    EXPECT_EQ(checkedfile::loadErrorText(broken), QStringLiteral("Device I/O Error"));
}
