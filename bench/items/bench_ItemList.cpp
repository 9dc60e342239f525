// Opening and showing a list of 32,000 items, and sorting it (targets: under 1 s and under 200 ms); selecting,
// inverting the selection and inverting the check marks of all 32,000 rows of the shown list (under 50 ms each).
// Run by hand: build with -DMORVANE_BENCHMARKS=ON, then QT_QPA_PLATFORM=offscreen bin/bench_items.
#include "core/MorvaneState.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "items/ItemListHost.h"
#include "items/ItemListView.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

class QuietHost : public ItemListHost
{
public:
    Msg::Answer MsgBoxCentre(const QString &, Msg::Style, const QString &) override { return Msg::OK; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    void setStatusPanel(int, const QString &) override {}
    QString statusPanel(int) const override { return {}; }
};

QString bigList(QTemporaryDir &dir)
{
    std::vector<clsItem> items;
    items.reserve(32000);
    for (int i = 0; i < 32000; ++i) {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(i % 10 == 0 ? clsItem::TypeAccessory : clsItem::TypeLoco);
        it.setDescription(QStringLiteral("Item %1 of the big layout").arg((i * 7919) % 32000));
        it.setMainCV(0, quint8(i % 127 + 1));
        it.setMainCV(8, quint8(i % 8));
        if (i % 10 == 0) {
            for (int n = 0; n < 8; ++n)
                it.setFunctionName(n, QString(48, u' '));
            it.setItemFlags(QStringLiteral("__P_N00Y__"));
        }
        items.push_back(it);
    }
    const QString path = dir.filePath(QStringLiteral("Big.itl"));
    ItemListFile::write(path, items);
    return path;
}

struct Bench {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("b.conf")), QSettings::IniFormat};
    MorvaneState shared;
    ItemListState state{shared};
    QuietHost host;
    ItemListController controller{state, host, settings};
    QString path = bigList(dir);
};

void OpenAndShow32000(benchmark::State &st)
{
    Bench b;
    ItemListView view(b.controller);
    view.resize(1000, 600);
    view.show();
    for (auto _ : st) {
        b.controller.OpenItemList(b.path);
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.detailsView()->model()->rowCount());
    }
}
BENCHMARK(OpenAndShow32000)->Unit(benchmark::kMillisecond)->Iterations(5);

void Read32000(benchmark::State &st)
{
    Bench b;
    for (auto _ : st)
        benchmark::DoNotOptimize(ItemListFile::read(b.path, ItemListState::MaxItems).items.size());
}
BENCHMARK(Read32000)->Unit(benchmark::kMillisecond)->Iterations(5);

void Parse32000(benchmark::State &st)
{
    Bench b;
    QFile f(b.path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : st)
        benchmark::DoNotOptimize(ItemListFile::parse(bytes, ItemListState::MaxItems).items.size());
}
BENCHMARK(Parse32000)->Unit(benchmark::kMillisecond)->Iterations(5);

void Refresh32000(benchmark::State &st)
{
    Bench b;
    b.controller.OpenItemList(b.path);
    for (auto _ : st)
        b.controller.RefreshItemList();
}
BENCHMARK(Refresh32000)->Unit(benchmark::kMillisecond)->Iterations(5);

void Sort32000ByDescription(benchmark::State &st)
{
    Bench b;
    b.controller.OpenItemList(b.path);
    for (auto _ : st)
        b.controller.SortItemsByColumn(0); // ascending and descending in turn
}
BENCHMARK(Sort32000ByDescription)->Unit(benchmark::kMillisecond)->Iterations(10);

void Sort32000ByExtendedAddress(benchmark::State &st)
{
    Bench b;
    b.controller.OpenItemList(b.path);
    for (auto _ : st)
        b.controller.SortItemsByColumn(4);
}
BENCHMARK(Sort32000ByExtendedAddress)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each run acts on the rows of the shown list through the Edit menu's command, as the user's menu pick does.
template <void (ItemListController::*Command)()>
void WholeList32000(benchmark::State &st)
{
    Bench b;
    ItemListView view(b.controller);
    view.resize(1000, 600);
    view.show();
    b.controller.OpenItemList(b.path);
    QApplication::processEvents();
    for (auto _ : st) {
        (b.controller.*Command)();
        QApplication::processEvents();
    }
    st.counters["selected"] = double(view.detailsView()->selectionModel()->selectedRows().size());
}
BENCHMARK(WholeList32000<&ItemListController::mnuEditSelectAll>)
    ->Name("SelectAll32000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(WholeList32000<&ItemListController::mnuEditInvertSelection>)
    ->Name("InvertSelection32000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(WholeList32000<&ItemListController::mnuEditInvertChecked>)
    ->Name("InvertChecked32000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
