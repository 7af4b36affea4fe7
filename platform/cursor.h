#pragma once

namespace vs {

// Counted show/hide requests: the cursor is hidden while the count is below 0.
class Cursor {
public:
    virtual ~Cursor() = default;
    // +1 for show, -1 for hide; returns the new count.
    int show(bool visible);
    int count() const { return count_; }

protected:
    virtual void apply(bool hidden) = 0;

private:
    int count_ = 0;
};

// Blanks the cursor over every window of the application.
class AppCursor final : public Cursor {
protected:
    void apply(bool hidden) override;

private:
    bool hidden_ = false;
};

}  // namespace vs
