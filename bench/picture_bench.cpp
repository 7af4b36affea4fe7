// What one hostile picture costs to refuse or decode, alone and six at once
// (the saver decodes on six workers). Prints figures; not a test.
//
//   picture_bench [--runs 3] [NAME-PART]
//
// Each decode runs in a fresh process of its own, so memory that an earlier
// decode freed but the allocator kept cannot hide what this one takes.
// Times are wall clock and the busiest thread's CPU; memory is the growth of
// the peak resident size over the decode. Each figure is the worst of the runs.
#include "feed/fetch/picture_loader.h"
#include "hostile_pictures.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using namespace vs::test;

qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

struct Figures {
    qint64 wallMs = 0;
    qint64 cpuMs = 0;  // of the busiest thread
    qint64 grownMb = 0;
    int shown = 0;
    void worst(const Figures& o)
    {
        wallMs = std::max(wallMs, o.wallMs);
        cpuMs = std::max(cpuMs, o.cpuMs);
        grownMb = std::max(grownMb, o.grownMb);
        shown = o.shown;
    }
};

// The child's side: the image plugins loaded by small pictures first, then
// the file decoded on `threads` threads at once.
int decodeHere(const QString& path, int threads)
{
    QTemporaryDir dir;
    for (const char* format : {"jpg", "png", "webp", "bmp"}) {
        const QString warm = dir.filePath(QStringLiteral("warm.") + QLatin1String(format));
        QFile f(warm);
        if (!f.open(QIODevice::WriteOnly) || !f.write(redBlue(format, {8, 8})))
            return 1;
        f.close();
        vs::LoadPicture(warm);
    }
    ResetPeakResident();
    const qint64 before = PeakResidentBytes();
    std::atomic<int> shown{0};
    std::atomic<qint64> cpu{0};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            const qint64 start = threadCpuMs();
            if (!vs::LoadPicture(path).isNull())
                ++shown;
            const qint64 used = threadCpuMs() - start;
            qint64 seen = cpu;
            while (used > seen && !cpu.compare_exchange_weak(seen, used)) {
            }
        });
    for (auto& w : workers)
        w.join();
    std::printf("%lld %lld %lld %d\n", static_cast<long long>(wall.elapsed()), static_cast<long long>(cpu.load()),
                static_cast<long long>((PeakResidentBytes() - before) / (1024 * 1024)), shown.load());
    return 0;
}

Figures decodeInChild(const QString& path, int threads)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--decode"), path, QString::number(threads)});
    if (!child.waitForFinished(600'000))
        return {};
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 4)
        return {};
    return {f[0].toLongLong(), f[1].toLongLong(), f[2].toLongLong(), f[3].toInt()};
}

const char* outcomeName(Outcome o) { return o == Outcome::Refused ? "refused" : o == Outcome::Shown ? "shown" : "either"; }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--decode")
        return decodeHere(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    int runs = 3;
    QByteArray filter;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else
            filter = argv[i];
    }
    if (!ResetPeakResident())
        std::printf("note: the kernel cannot reset the peak; memory figures are not per decode\n");
    QTemporaryDir dir;
    std::printf("%-36s %9s %8s | %-26s | %-26s\n", "", "", "", "one decode", "six at once");
    std::printf("%-36s %9s %8s | %6s %6s %4s %-7s | %6s %6s %4s %s\n", "picture", "bytes", "expect", "wall", "cpu",
                "MB", "got", "wall", "cpu", "MB", "shown");
    for (const auto& table : {HostileJpegs(), HostilePngs(), HostileGifs(), HostileWebps(), HostileBmps()}) {
        for (const HostilePicture& c : table) {
            if (!filter.isEmpty() && !QByteArray(c.name).contains(filter))
                continue;
            const QString path = dir.filePath(QString::fromLatin1(c.name));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(c.bytes) != c.bytes.size())
                return 1;
            f.close();
            Figures one, six;
            for (int r = 0; r < runs; ++r) {
                one.worst(decodeInChild(path, 1));
                six.worst(decodeInChild(path, 6));
            }
            std::printf("%-36s %9lld %8s | %6lld %6lld %4lld %-7s | %6lld %6lld %4lld %d/6\n", c.name,
                        static_cast<long long>(c.bytes.size()), outcomeName(c.outcome),
                        static_cast<long long>(one.wallMs), static_cast<long long>(one.cpuMs),
                        static_cast<long long>(one.grownMb), one.shown ? "shown" : "refused",
                        static_cast<long long>(six.wallMs), static_cast<long long>(six.cpuMs),
                        static_cast<long long>(six.grownMb), six.shown);
            std::fflush(stdout);
            QFile::remove(path);
        }
    }
    return 0;
}
