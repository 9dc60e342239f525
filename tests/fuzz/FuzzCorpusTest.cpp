// Every file reader's fuzz entry over its seed files and a fixed set of mutations of each: bytes replaced by
// the characters and values that readers trip over (signs, blanks, line ends, the edges of signed counts), files
// cut short, lines swapped, repeated or dropped, and line ends broken. Deterministic, so a failure repeats; the
// sanitizer build of the suite turns any out-of-bounds index or overflow in a reader into a failure here.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Seeds per target: files of the source tree, relative to its root.
const std::map<std::string, std::vector<const char *>> kSeeds = {
    {"itemlist", {"tests/fuzz/corpus/itemlist/loco-and-accessory.itl"}},
    {"mimicset", {"data/Example_Item_Lists/VudoVizid-MimicList-Demo-44.lmd"}},
    {"allocation", {"data/Example_Item_Lists/AIU-Allocation-Demo-44.abk", "tests/fuzz/corpus/allocation/two-aius.abk"}},
    {"macrofile",
     {"data/Example_Item_Lists/RouteList-000-063-Demo-44.rbk", "tests/transfer/golden/powerpro-macro-064-127.mbk",
      "tests/fuzz/corpus/macrofile/route-001.rbk", "tests/fuzz/corpus/macrofile/plain-c800.mbk"}},
    {"consistbackup", {"tests/transfer/golden/powerpro-consist.mbk", "tests/transfer/golden/usb-consist.mbk"}},
    {"restore",
     {"tests/transfer/golden/powercab-system.mbk", "tests/transfer/golden/powerpro-system.mbk",
      "tests/transfer/golden/powercab-combo.cbk", "tests/transfer/golden/usb-consist.mbk"}},
};

QByteArray readSeed(const char *relative)
{
    QFile f(QDir(QStringLiteral(MORVANE_SOURCE_DIR)).filePath(QString::fromLatin1(relative)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Offsets where a mutation is tried: the head, an even spread, and the first characters of the first lines.
std::set<qsizetype> positions(const QByteArray &seed)
{
    std::set<qsizetype> at;
    const qsizetype n = seed.size();
    for (qsizetype k = 0; k < std::min<qsizetype>(n, 16); ++k)
        at.insert(k);
    for (qsizetype k = 0; k < 24 && n > 0; ++k)
        at.insert(k * n / 24);
    qsizetype line = 0;
    for (int lines = 0; lines < 6 && line < n; ++lines) {
        for (qsizetype k = 0; k < 6 && line + k < n; ++k)
            at.insert(line + k);
        const qsizetype next = seed.indexOf('\n', line);
        if (next < 0)
            break;
        line = next + 1;
    }
    return at;
}

QList<QByteArray> lines(const QByteArray &seed)
{
    QList<QByteArray> out = seed.split('\n');
    for (QByteArray &l : out)
        l += '\n';
    out.last().chop(1);
    return out;
}

QList<QByteArray> mutants(const QByteArray &seed)
{
    QList<QByteArray> out;
    const qsizetype n = seed.size();
    static const char kBytes[] = {'\x00', '\xFF', '\x80', '\x7F', '-', '+', ' ', '\r', '\n', '0', '9', 'F', 'G', ':'};
    for (qsizetype p : positions(seed)) {
        for (char b : kBytes) {
            QByteArray m = seed;
            m[p] = b;
            out << m;
        }
        QByteArray inserted = seed;
        inserted.insert(p, '-');
        out << inserted;
    }
    // Signed 32-bit counts at their edges, little-endian, over the binary heads.
    static const char kWords[][4] = {{'\xFF', '\xFF', '\xFF', '\xFF'},
                                     {'\x00', '\x00', '\x00', '\x80'},
                                     {'\xFF', '\xFF', '\xFF', '\x7F'},
                                     {'\x00', '\x00', '\x00', '\x00'},
                                     {'\x01', '\x00', '\x00', '\x00'}};
    for (qsizetype p = 0; p + 4 <= n && p < 24; ++p)
        for (const auto &w : kWords) {
            QByteArray m = seed;
            m.replace(p, 4, QByteArray(w, 4));
            out << m;
        }
    for (int k = 0; k < 16; ++k)
        out << seed.left(k * n / 16);
    out << seed.left(n - 1) << seed.left(n - 2) << seed + seed.left(std::min<qsizetype>(n, 64));
    // Line-wise damage of text files.
    const QList<QByteArray> ls = lines(seed);
    const qsizetype count = ls.size();
    for (qsizetype i : {qsizetype(0), qsizetype(1), qsizetype(2), count / 2, count - 3, count - 2}) {
        if (i < 0 || i + 1 >= count)
            continue;
        QList<QByteArray> swapped = ls, dropped = ls, doubled = ls;
        std::swap(swapped[i], swapped[i + 1]);
        dropped.removeAt(i);
        doubled.insert(i, ls[i]);
        out << swapped.join() << dropped.join() << doubled.join();
    }
    for (int k = 0, found = 0; found < 4 && k < n; ++k) {
        if (seed.at(k) != '\r' || k + 1 >= n || seed.at(k + 1) != '\n')
            continue;
        ++found;
        QByteArray bareCr = seed, bareLf = seed;
        bareCr.remove(k + 1, 1);
        bareLf.remove(k, 1);
        out << bareCr << bareLf;
    }
    return out;
}

class FileReaderFuzz : public ::testing::TestWithParam<fuzz::Target>
{};

TEST_P(FileReaderFuzz, SeedsAndTheirMutationsKeepTheReadersPromises)
{
    const fuzz::Target target = GetParam();
    const auto seeds = kSeeds.at(target.name);
    int failures = 0;
    for (const char *path : seeds) {
        const QByteArray seed = readSeed(path);
        ASSERT_FALSE(seed.isEmpty()) << path;
        const QString onSeed = target.run(seed);
        EXPECT_TRUE(onSeed.isEmpty()) << path << ": " << onSeed.toStdString();
        const QList<QByteArray> all = mutants(seed);
        for (qsizetype k = 0; k < all.size() && failures < 5; ++k) {
            const QString wrong = target.run(all[k]);
            if (wrong.isEmpty())
                continue;
            ++failures;
            ADD_FAILURE() << path << ", mutant " << k << ": " << wrong.toStdString()
                          << "\n  input: " << all[k].left(120).toHex(' ').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FileReaderFuzz, ::testing::ValuesIn(fuzz::kTargets),
                         [](const ::testing::TestParamInfo<fuzz::Target> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
