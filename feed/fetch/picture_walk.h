#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QSize>

#include <cstring>

// Every picture's container is walked before a decoder sees a byte of it:
// the header's sizes are checked against the decode bounds, and what the
// decoder would unpack or keep without need (text, colour profiles, other
// frames) is left out. Each walker gives the pieces of the file, in order,
// that the decoder reads as one picture, or none when the file is refused.
namespace vs::walk {

// A file read through one window, so a walk holds 64 KB of it however large
// it is (a mapping would count the whole file in the saver's memory, six
// files at once).
class FileWindow {
public:
    static constexpr qint64 kSize = 64 * 1024;

    explicit FileWindow(QIODevice& file) : file_(file), size_(file.size()) {}
    qint64 size() const { return size_; }
    // The n bytes at pos (n at most kSize), valid until the next call; null
    // when they run past the end or cannot be read.
    const uchar* at(qint64 pos, qint64 n);

private:
    QIODevice& file_;
    const qint64 size_;
    QByteArray window_;
    qint64 start_ = 0;
};

// A range of the file, or bytes written anew (a header with a new size).
struct Piece {
    qint64 from = 0;
    qint64 length = 0;
    QByteArray written;
};
using Pieces = QList<Piece>;

inline Piece Range(qint64 from, qint64 length) { return {from, length, {}}; }
inline Piece Written(const QByteArray& bytes) { return {0, bytes.size(), bytes}; }

// format is the name QImageReader knows it by, size what the decoder will
// draw on; no pieces when the file is refused.
struct Walked {
    QByteArray format;
    Pieces pieces;
    QSize size;
};

// Sniffs the format by its first bytes and walks it.
Walked WalkPicture(FileWindow& file);

Walked WalkJpeg(FileWindow& file);
Walked WalkPng(FileWindow& file);
Walked WalkGif(FileWindow& file);
Walked WalkWebp(FileWindow& file);
Walked WalkBmp(FileWindow& file);

inline bool StartsWith(const uchar* p, const char* tag) { return std::memcmp(p, tag, std::strlen(tag)) == 0; }

inline quint32 Be32(const uchar* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
inline quint32 Le16(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8; }
inline quint32 Le24(const uchar* p) { return Le16(p) | quint32(p[2]) << 16; }
inline quint32 Le32(const uchar* p) { return Le24(p) | quint32(p[3]) << 24; }

// Whole decodes (all but JPEG) hold width x height pixels at once.
bool WithinWholeDecode(qint64 width, qint64 height);

}  // namespace vs::walk
