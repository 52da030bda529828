// "Pomieszczenia": one refresh of eight rooms' rows (every row's reading and
// time changed, one state turned), as the program runs it on each reading.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <vector>

#include "app/watch/rooms_overview.h"

namespace kalorvis {
namespace {

std::vector<RoomStatus> eightRooms(std::int32_t step) {
    std::vector<RoomStatus> rooms;
    for (int i = 0; i < 8; ++i) {
        RoomStatus room;
        room.name = "Pomieszczenie " + std::to_string(i + 1);
        room.latestTenths = 40 + i * 3 + step % 7;
        room.latestAtUtc = 1'800'000'000 + step * 4;
        room.limits.lowerTenths = 20;
        room.limits.upperTenths = 80;
        room.condition = (step + i) % 8 == 0 ? RoomCondition::Alarm : RoomCondition::InRange;
        room.alarmSinceUtc = 1'800'000'000;
        room.lastDownloadUtc = 1'799'990'000;
        room.hoursUntilMemoryFull = 60.0;
        rooms.push_back(room);
    }
    return rooms;
}

void refreshEightRooms(benchmark::State& state) {
    RoomsOverview overview(",");
    overview.show();
    std::int32_t step = 0;
    for (auto _ : state) {
        overview.showRooms(eightRooms(++step), 1'800'000'000);
        // Drawn whole, as the screen would get it.
        benchmark::DoNotOptimize(overview.grab());
    }
}
BENCHMARK(refreshEightRooms)->Name("RoomsOverview/refresh8")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalorvis

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
