#pragma once

#include <QString>

namespace vs {

// Fetches a web address into a file, blocking until the transfer ended.
// True exactly when the resource was stored under that path.
class Fetcher {
public:
    virtual ~Fetcher() = default;
    virtual bool downloadToFile(const QString& address, const QString& file) = 0;
};

}  // namespace vs
