// What a news photo costs to load for the card's frame, by its shape: the
// decode at about twice the shown size and the pass to the exact size.
// Prints figures; not a test.
//
//   shown_picture_bench [--runs 20]
//
// Each figure is the median of the runs, in milliseconds of wall clock on
// one thread, at the display pixel ratios 1 and 2; the file is read from a
// temporary folder (in the page cache after the first run).
#include "feed/fetch/picture_loader.h"
#include "photo_jpeg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 20;
    const QStringList args = app.arguments();
    if (const int at = int(args.indexOf("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());
    const struct { const char* name; QSize size; } shapes[] = {
        {"16:9 photo", {1920, 1080}}, {"4:3 photo", {1600, 1200}},  {"frame's own (147:111)", {1470, 1110}},
        {"3:4 portrait", {1200, 1600}}, {"3:1 panorama", {3000, 1000}}, {"small 4:3", {320, 240}},
        {"1:20 strip", {250, 5000}},
    };
    QTemporaryDir dir;
    std::printf("%-24s %11s %9s | %10s %10s\n", "photo", "pixels", "bytes", "ratio 1 ms", "ratio 2 ms");
    for (const auto& shape : shapes) {
        const QByteArray jpeg = PhotoJpeg(7, 85, shape.size);
        const QString path = dir.filePath("photo.jpg");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(jpeg) != jpeg.size())
            return 1;
        f.close();
        double median[2] = {0, 0};
        for (int r = 0; r < 2; ++r) {
            std::vector<double> ms;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                if (vs::LoadPicture(path, vs::kShownPictureSize, r + 1.0).isNull())
                    return 1;
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::sort(ms.begin(), ms.end());
            median[r] = ms[ms.size() / 2];
        }
        std::printf("%-24s %5dx%-5d %9lld | %10.2f %10.2f\n", shape.name, shape.size.width(), shape.size.height(),
                    static_cast<long long>(jpeg.size()), median[0], median[1]);
    }
    return 0;
}
