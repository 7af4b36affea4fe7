#include "feed/fetch/picture_cache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vs {

void PictureCache::beginRefresh()
{
    // Pictures arrive in any order; the old feed's own order is what counts.
    std::vector<std::pair<int, QString>> order;
    order.reserve(size_t(current_.size()));
    previous_.clear();
    for (auto it = current_.cbegin(); it != current_.cend(); ++it) {
        order.emplace_back(it->position, it.key());
        previous_.insert(it.key(), it->kept);
    }
    std::sort(order.begin(), order.end());
    previousOrder_.clear();
    for (const auto& [position, address] : order)
        previousOrder_.append(address);
    current_.clear();
}

void PictureCache::endRefresh()
{
    previous_.clear();
    previousOrder_.clear();
}

void PictureCache::clear()
{
    endRefresh();
    current_.clear();
}

const KeptPicture* PictureCache::current(const QString& address) const
{
    const auto it = current_.constFind(address);
    return it == current_.cend() ? nullptr : &it->kept;
}

std::optional<KeptPicture> PictureCache::takePrevious(const QString& address)
{
    const auto it = previous_.find(address);
    if (it == previous_.end())
        return std::nullopt;
    KeptPicture kept = std::move(it.value());
    previous_.erase(it);
    return kept;
}

void PictureCache::keep(const QString& address, const KeptPicture& kept, int position)
{
    current_.insert(address, {kept, position});
}

// A portal lists its newest items first, so the old feed's last items are
// the ones its successor has dropped.
void PictureCache::trimPrevious(int count)
{
    while (previous_.size() > qMax(0, count) && !previousOrder_.isEmpty())
        previous_.remove(previousOrder_.takeLast());
}

}  // namespace vs
