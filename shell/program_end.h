#pragma once

namespace vs {

class Cursor;

// How the last step of an end leaves.
enum class EndMode {
    // Every running event loop returns; for runs inside a test process.
    LeaveEventLoops,
    // The process ends right there, so nothing that was half-way through an
    // event pass (a refresh cycle between two pictures) runs on.
    ExitProcess,
};

// The mode every later end uses; LeaveEventLoops until the program sets it.
void SetEndMode(EndMode mode);

// The one way a saver run ends. Every exit rule comes here: every window
// closes, every window timer stops, the cursor comes back if the run hid it,
// the tracked temporary files go, and the program ends. From then on ended()
// is true and every input handler returns at once.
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
