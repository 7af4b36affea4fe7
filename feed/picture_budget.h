#pragma once

#include <cstddef>
#include <vector>

namespace vs {

// The item pictures the saver holds at once, shared by the feeds of a
// refresh: each is sure of an equal share, a feed takes more where the
// others leave theirs unused, and all together never hold more than the
// whole. With one feed, the share is the whole.
//
// While a feed's refresh runs, its share stays set aside for it, or as much
// of it as its items can use (as many as it had the last time, until its
// feed is read again); once it has ended, what it left unused is the
// others' to take.
class PictureBudget {
public:
    PictureBudget() { reset(0, 1); }
    // Pictures in all, among this many feeds; every feed holds none.
    void reset(int total, int feeds);
    // A refresh of every feed begins: each one's share is set aside.
    void refreshStarts();
    // A feed's take-in begins (the pictures it held went with its items),
    // and it has this many items; its refresh ends.
    void begin(int feed);
    void setItems(int feed, int items);
    void end(int feed);

    enum class Answer { Yes, NoRoom, SetAside };
    // Whether the budget allows `feed` one more picture: no when the whole
    // is held, or when what is left is set aside for feeds still coming in.
    Answer mayTake(int feed) const;
    void take(int feed) { ++held_[std::size_t(feed)]; }
    void giveBack(int feed);
    // How many more `feed` may take as things stand: what it may keep of its
    // last refresh's pictures beside the ones it holds.
    int mayStillTake(int feed) const;
    int held(int feed) const { return held_[std::size_t(feed)]; }

private:
    int share() const;
    int heldInAll() const;
    int setAsideForOthers(int feed) const;

    int total_ = 0;
    std::vector<int> held_;
    std::vector<int> items_;  // of a feed still coming in; -1 while unknown
    std::vector<bool> coming_;
};

}  // namespace vs
