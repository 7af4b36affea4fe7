#pragma once

namespace vs {

class Cursor;

// The one way a saver run ends, in the program and in the tests alike. Every
// exit rule comes here: every window closes, every window timer stops, the
// cursor comes back if the run hid it, the tracked temporary files go, and
// the event loop returns. From then on ended() is true and every input
// handler returns at once.
class ProgramEnd {
public:
    explicit ProgramEnd(Cursor& cursor) : cursor_(cursor) {}
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // The run's one hide of the cursor, and the one show that undoes it:
    // whichever exit path shows it first, it is shown once.
    void hideCursor();
    void showCursor();

    bool ended() const { return ended_; }
    void end();

private:
    Cursor& cursor_;
    bool cursorHidden_ = false;
    bool ended_ = false;
};

}  // namespace vs
