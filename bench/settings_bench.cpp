// Measures loading and saving the cleaner's settings with many entries, through the real hive files.
//
//   settings_bench [ENTRIES...]        (default 1000 3000 10000)
//
// For each size: "save" writes the whole list (SaveSettings), "load" reads it back (LoadSettings), and
// "add" is what one `scrubline-cli entries add` does: read, append one entry and write, under one lock.
// Each figure is the median of five rounds; linear cost shows as a steady time per entry.
#include "common/clock.h"
#include "common/locale_info.h"
#include "common/posix/hive_file_registry.h"
#include "scrubline/model/settings_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using scrubline::CleanupEntry;
using scrubline::SettingsModel;

constexpr int kRounds = 5;

double medianMs(const std::function<void()>& work) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

SettingsModel modelWith(int entries) {
    SettingsModel model;
    for (int i = 1; i <= entries; ++i)
        model.Entries.append(CleanupEntry{QStringLiteral("C:\\Bench\\Folder %1").arg(i), QStringLiteral("*.%1").arg(i),
                                          QStringLiteral(">=30 Days"), QStringLiteral("> 1,000 KBytes"),
                                          QStringLiteral("Yes"), QStringLiteral(" "), QStringLiteral("Recycle"),
                                          QStringLiteral("Bootup & Manual")});
    return model;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 3000, 10000};

    const common::LocaleInfo locale{QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                    QStringLiteral("PM"), QStringLiteral(".")};
    const common::SystemClock clock;
    std::printf("%8s %10s %10s %10s %14s\n", "entries", "save ms", "load ms", "add ms", "add us/entry");
    for (const int entries : sizes) {
        QTemporaryDir config;
        common::HiveFileRegistry registry(config.path());
        scrubline::SettingsStore store(registry, locale, clock);
        const SettingsModel model = modelWith(entries);
        const double save = medianMs([&] { store.SaveSettings(model); });
        const double load = medianMs([&] { store.LoadSettings(); });
        const double add = medianMs([&] {
            store.changeSettings([](SettingsModel& settings) { settings.Entries.append(settings.Entries.first()); });
        });
        std::printf("%8d %10.1f %10.1f %10.1f %14.2f\n", entries, save, load, add, add * 1000.0 / entries);
    }
    return 0;
}
