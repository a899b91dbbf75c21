// A 100,000-row table with a size per row (multi geometry): painting its
// last screenful must cost about what painting its first does (x_start, the
// ratio to the start measured in the same run, at most 1.5), and hitting
// its last row must stay far under 10 us (x_mono: the ratio to the same hit
// test in a table of one fixed row height).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <QPainter>

#include "CXTableArrayStorage.h"
#include "CXTableMonoGeometry.h"
#include "CXTableMultiGeometry.h"
#include "CXTableView.h"

namespace {

constexpr std::uint32_t kRows = 100000;

class NumberTable : public CXTableView {
public:
    explicit NumberTable(bool inMono)
    {
        if (inMono)
            SetTableGeometry(new CXTableMonoGeometry(this, 120, 16));
        else
            SetTableGeometry(new CXTableMultiGeometry(this, 120, 16));
        SetTableStorage(new CXTableArrayStorage(this, sizeof(std::uint32_t)));
        InsertCols(3, 0, nullptr, 0, false);
        InsertRows(kRows, 0, nullptr, 0, false);
        if (!inMono)
            SetRowHeight(20, 10, 20); // a few rows of their own height
        resize(360, 400);
    }
    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override
    {
        ioPainter.drawText(inFrameRect, Qt::AlignLeft | Qt::AlignVCenter, QString::number(inCell.row));
    }
};

double SecondsPerPaint(NumberTable& ioTable, std::int64_t inOrigin, int inRounds)
{
    ioTable.ScrollTo(std::int64_t{0}, inOrigin, false);
    QImage surface(ioTable.size(), QImage::Format_ARGB32_Premultiplied);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < inRounds; ++i) {
        QPainter painter(&surface);
        ioTable.Draw(painter);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / inRounds;
}

void BM_MultiTablePaintAtEnd(benchmark::State& state)
{
    NumberTable table(false);
    const double atStart = SecondsPerPaint(table, 0, 50);
    const std::int64_t end = table.GetImageHeight() - table.height();
    double atEnd = 0.0;
    for (auto _ : state)
        atEnd = SecondsPerPaint(table, end, 10);
    state.counters["start_us"] = atStart * 1e6;
    state.counters["x_start"] = atEnd / atStart;
}
BENCHMARK(BM_MultiTablePaintAtEnd)->Unit(benchmark::kMicrosecond);

double SecondsPerHit(const NumberTable& inTable, int inRounds)
{
    const double y = static_cast<double>(inTable.GetImageHeight()) - 1.0;
    STableCell cell;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < inRounds; ++i) {
        inTable.GetCellHitBy(300.0, y - (i & 7), cell);
        benchmark::DoNotOptimize(cell);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / inRounds;
}

void BM_MultiTableLastRowHit(benchmark::State& state)
{
    const NumberTable mono(true);
    const NumberTable multi(false);
    const double floor = SecondsPerHit(mono, 100000);
    double perHit = 0.0;
    for (auto _ : state)
        perHit = SecondsPerHit(multi, 10000);
    state.counters["hit_ns"] = perHit * 1e9;
    state.counters["x_mono"] = perHit / floor;
    state.counters["x_10us"] = perHit / 10e-6;
}
BENCHMARK(BM_MultiTableLastRowHit)->Unit(benchmark::kMicrosecond);

} // namespace
