// The CV editor's speed: opening an editor on an item with four index pages (target under 300 ms), switching
// the grid or view shown (under 30 ms), and the memory one open editor takes (under 5 MB).
// Run by hand: build with -DMORVANE_BENCHMARKS=ON, then QT_QPA_PLATFORM=offscreen bin/bench_cveditor.
// The memory is given twice: KB_per_editor is what the process grows by (resident pages), which depends on what
// earlier work left free in the allocator, so that it changes with the benchmarks run before it;
// heap_KB_per_editor is the heap the editors hold, the same from run to run, to compare two builds by.
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/frmConfigVars.h"

#include <QApplication>
#include <QFile>

#include <malloc.h>

#include <benchmark/benchmark.h>

namespace {

class QuietHost : public CvEditorHost
{
public:
    std::vector<clsItem> items;
    std::vector<clsItem> &itemList() override { return items; }
    void listCommitted(int) override {}
    void accessoryEditorAdded() override {}
    void setListUpdating(bool) override {}
    Msg::Answer message(const QString &, Msg::Style, const QString &) override { return Msg::OK; }
    bool allIndexCVs() const override { return false; }
    void setAllIndexCVs(bool) override {}
    bool showAcsyCVs() const override { return false; }
    CvClipboard &clipboard() override { return clip; }
    QString consistStatus() const override { return QString(128, u'N'); }
    void storeConsistTables(int, const ConsistCommands::Transfer &) override {}
    bool connected() const override { return false; }
    ConsistCommands::Connection connection() const override { return ConsistCommands::Connection::Serial; }
    bool takeLinkForTransfer() override { return false; }
    bool queueCommands(const std::vector<QByteArray> &) override { return false; }
    bool waitQueueEmpty() override { return false; }
    void giveBackLink() override {}
    CvClipboard clip;
};

QuietHost &host()
{
    static QuietHost h = [] {
        QuietHost q;
        clsItem esu = clsItem::blankTemplate();
        esu.setItemType(clsItem::TypeLoco);
        esu.setDescription(QStringLiteral("ESU LokSound with four index pages"));
        esu.setFlagAt(6, u'6');
        esu.setIndexPages(4);
        for (int p = 1; p <= 4; ++p)
            for (int i = 0; i < 256; ++i)
                esu.setIndexCV(p, i, quint8(i ^ p));
        q.items.push_back(esu);
        return q;
    }();
    return h;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Bytes the heap has handed out and not had back, mapped blocks included.
double heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024;
}

void BM_OpenEditorFourIndexPages(benchmark::State &state)
{
    CvCatalogue::shared();
    for (auto _ : state) {
        auto s = CvEditSession::load(host().items, QStringLiteral("L1"));
        auto *w = new frmConfigVars(host(), CvCatalogue::shared(), std::move(*s));
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorFourIndexPages)->Unit(benchmark::kMillisecond);

void BM_SwitchGridView(benchmark::State &state)
{
    auto s = CvEditSession::load(host().items, QStringLiteral("L1"));
    frmConfigVars w(host(), CvCatalogue::shared(), std::move(*s));
    w.show();
    w.SelectTabCfigVars(4);
    QApplication::processEvents();
    int view = 0;
    for (auto _ : state) {
        view = (view + 1) % 6;
        w.selectView(view, view % 2);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchGridView)->Unit(benchmark::kMillisecond);

void BM_MemoryPerEditor(benchmark::State &state)
{
    constexpr int n = 20;
    const auto openEditors = [](int count) {
        std::vector<frmConfigVars *> open;
        for (int i = 0; i < count; ++i) {
            auto s = CvEditSession::load(host().items, QStringLiteral("L1"));
            open.push_back(new frmConfigVars(host(), CvCatalogue::shared(), std::move(*s)));
            open.back()->show();
        }
        QApplication::processEvents();
        return open;
    };
    const auto closeEditors = [](const std::vector<frmConfigVars *> &open) {
        for (frmConfigVars *w : open)
            delete w;
        QApplication::processEvents();
    };
    // What the first editor of a process fills once (the catalogue, fonts, the style's caches) is not an editor's.
    closeEditors(openEditors(1));
    for (auto _ : state) {
        QApplication::processEvents();
        const long before = residentKb();
        const double heapBefore = heapKb();
        const std::vector<frmConfigVars *> open = openEditors(n);
        state.counters["KB_per_editor"] = double(residentKb() - before) / n;
        state.counters["heap_KB_per_editor"] = (heapKb() - heapBefore) / n;
        closeEditors(open);
    }
}
BENCHMARK(BM_MemoryPerEditor)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
