#pragma once

#include "platform/fetcher.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace vs {

// A decoded item picture kept for the next refresh, with what its server
// said of it: the validators to ask whether it changed, and until when it is
// fresh enough not to ask at all.
struct KeptPicture {
    QImage picture;
    FetchValidators validators;
    qint64 freshUntilMs = 0;  // on the clock's monotonic milliseconds
};

// The kept pictures of the last refresh and of the one under way, by trimmed
// address. The new feed takes the last refresh's over one by one as its
// items come; the ones it has not taken yet can be let go, those latest in
// the old feed first, so that both together stay within the refresh's
// budget instead of the old set staying whole until the new one is complete.
class PictureCache {
public:
    // The pictures kept so far become the previous refresh's.
    void beginRefresh();
    // Lets go of the previous refresh's pictures the new feed did not take.
    void endRefresh();
    void clear();

    // Kept by the refresh under way (two items may share an address).
    const KeptPicture* current(const QString& address) const;
    // The previous refresh's picture of that address, taken out of it.
    std::optional<KeptPicture> takePrevious(const QString& address);
    // position: where the address first comes in the feed under way.
    void keep(const QString& address, const KeptPicture& kept, int position);
    // Lets go of the previous refresh's pictures, latest first, until at most count are left.
    void trimPrevious(int count);
    int previousCount() const { return int(previous_.size()); }
    int currentCount() const { return int(current_.size()); }

private:
    struct Entry {
        KeptPicture kept;
        int position = 0;
    };

    QHash<QString, Entry> current_;
    QHash<QString, KeptPicture> previous_;
    QStringList previousOrder_;  // in the old feed's order; may still name addresses taken since
};

}  // namespace vs
