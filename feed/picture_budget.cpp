/*
 * Shares a fixed number of pictures among feeds by counting what each holds and setting room aside
 * for those still refreshing. A caller asks mayTake and records the picture with take, since
 * asking changes nothing.
 */
#include "feed/picture_budget.h"

#include <algorithm>
#include <numeric>

namespace vs {

void PictureBudget::reset(int total, int feeds)
{
    total_ = std::max(0, total);
    // At least one feed is kept, so share never divides by zero.
    held_.assign(std::size_t(std::max(1, feeds)), 0);
    items_.assign(held_.size(), -1);
    coming_.assign(held_.size(), false);
}

void PictureBudget::refreshStarts() { std::fill(coming_.begin(), coming_.end(), true); }

void PictureBudget::begin(int feed)
{
    held_[std::size_t(feed)] = 0;
    coming_[std::size_t(feed)] = true;
}

void PictureBudget::setItems(int feed, int items) { items_[std::size_t(feed)] = std::max(0, items); }

void PictureBudget::end(int feed) { coming_[std::size_t(feed)] = false; }

int PictureBudget::share() const { return total_ / int(held_.size()); }

int PictureBudget::heldInAll() const { return std::accumulate(held_.begin(), held_.end(), 0); }

int PictureBudget::setAsideForOthers(int feed) const
{
    int aside = 0;
    for (std::size_t j = 0; j < held_.size(); ++j) {
        if (int(j) == feed || !coming_[j])
            continue;
        // With a share of 4, a feed known to have 2 items and holding 1 sets aside 1; with its
        // items unknown it sets aside 3.
        const int wants = items_[j] < 0 ? share() : std::min(share(), items_[j]);
        aside += std::max(0, wants - held_[j]);
    }
    return aside;
}

PictureBudget::Answer PictureBudget::mayTake(int feed) const
{
    const int all = heldInAll();
    if (all >= total_)
        return Answer::NoRoom;
    if (held_[std::size_t(feed)] < share() || all + setAsideForOthers(feed) < total_)
        return Answer::Yes;
    return Answer::SetAside;
}

void PictureBudget::giveBack(int feed) { held_[std::size_t(feed)] = std::max(0, held_[std::size_t(feed)] - 1); }

int PictureBudget::mayStillTake(int feed) const
{
    const int free = std::max(0, total_ - heldInAll());
    const int own = std::max(0, share() - held_[std::size_t(feed)]);
    // Own share comes first even when others have room set aside, but never beyond what is free.
    return std::min(free, std::max(own, free - setAsideForOthers(feed)));
}

}  // namespace vs
