// settings_writer PATH KEY COUNT: writes KEY = "<KEY> <i>" COUNT times and
// checks after each write that the key reads back; exit 1 at the first miss.
#include "settings/settings_store.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    vs::SettingsStore store(QString::fromLocal8Bit(argv[1]));
    const QString key = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        const QString value = key + u' ' + QString::number(i);
        if (!store.write(key, value) || store.read(key, {}) != value) {
            std::fprintf(stderr, "lost %s at %d\n", argv[2], i);
            return 1;
        }
    }
    return 0;
}
