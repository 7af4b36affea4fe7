#pragma once

#include <QString>

namespace vs {

// Every temporary file of the saver is registered here while it exists, so
// that an end in the middle of a refresh (a key, a signal) can still take it
// away.
//
// The table is a fixed array of byte paths with an atomic state per slot, so
// any thread (the picture workers too) may register and unregister its files
// without a lock.
inline constexpr int kMaxTrackedTempFiles = 8;
inline constexpr int kMaxTrackedPathBytes = 1024;

// The slot the file is tracked in, or -1 when the table is full or the path
// too long; the file is then not tracked, and its owner still deletes it.
int TrackTempFile(const QString& path);
// Frees the slot that TrackTempFile gave; only its owner does, so a slot is
// never taken by another file while its first owner still holds it.
void UntrackTempFile(int slot);
// Deletes every tracked file; their slots stay with their owners until they
// untrack them. Async-signal-safe.
void RemoveTrackedTempFiles() noexcept;
// Files tracked now that no end has deleted yet, also ones being registered
// or removed. Async-signal-safe.
int TrackedTempFileCount() noexcept;

// A folder of the run's own temporary files (the saver's one, or one for each
// feed check of the settings dialog): removed at the end, after its files.
// Set before any download into it starts.
void TrackTempFolder(const QString& path);
// Removes the tracked folders that are empty by now. Async-signal-safe.
void RemoveTrackedTempFolders() noexcept;
// Every end's clean-up: the tracked files, then the folders. Async-signal-safe.
void RemoveTrackedTemporaries() noexcept;

// A temporary file's life within one scope: tracked on creation, deleted and
// untracked when the scope ends, on every path out of it.
//
// Its name is claimed for the scope: two downloads that drew the same name
// (the draws are the clock's and the generator's, and workers run side by
// side) would otherwise write into one file, and one of the two would fail
// or read the other's. A name that is claimed in this process, or whose
// entry exists already (another instance's file, a planted link), gives way
// to the next name of the same form (NextTempName); path() is the one
// claimed. When none of those is free the first is kept, untracked and never
// deleted: it is not this process's, and creating it fails.
class ScopedTempFile {
public:
    explicit ScopedTempFile(QString path);
    ~ScopedTempFile();
    ScopedTempFile(const ScopedTempFile&) = delete;
    ScopedTempFile& operator=(const ScopedTempFile&) = delete;

    const QString& path() const { return path_; }
    // Whether the scope holds a name of its own (see above).
    bool claimed() const { return !foreign_; }
    // Deletes the file now (a missing file is no failure) and stops tracking it.
    void remove();

private:
    QString path_;
    int slot_ = -1;
    bool removed_ = false;
    bool foreign_ = false;
};

// The name after `path` in a walk through the names of TempFileName's form:
// the random characters at the end of the file name's stem counted up in
// base 36 (0-9, then A-Z), the rest kept, so the form and its sweep hold.
// Empty for a path whose stem does not end in such a character.
QString NextTempName(const QString& path);

}  // namespace vs
