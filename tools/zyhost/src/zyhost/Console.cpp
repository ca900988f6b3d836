/*
 * Connects a MemInterface host's progress and user-interface events to an output stream. The
 * constructor clears the Ctrl-C flag, turns off the UI's echo, installs the SIGINT handler and
 * hooks Progress into the host; the destructor restores SIGINT and removes the hook. Progress
 * draws a redrawn bar or prints plain lines, and Flush ends a drawn bar, prints and clears the UI
 * events the host recorded, and notes whether any was an error. The Ctrl-C flag is shared by the
 * whole process and becomes the host's cancel only at the next progress update.
 */
#include "zyhost/Console.h"

#include <csignal>
#include <string>

namespace zyhost {

namespace {

// Set by Ctrl-C; read on the next progress update, which raises the host's cancel.
volatile std::sig_atomic_t interrupted = 0;

// The handler only stores into a sig_atomic_t and resets the disposition; acting on the flag is
// left to Progress.
extern "C" void OnInterrupt(int) {
    interrupted = 1;
    // A second Ctrl-C ends the program the usual way.
    std::signal(SIGINT, SIG_DFL);
}

constexpr int kBarWidth = 30;

} // namespace

Console::Console(MemInterface& host, std::ostream& err, bool terminal) : host_(host), err_(err), terminal_(terminal) {
    // Cleared so that a Ctrl-C seen by an earlier Console does not cancel this one's work.
    interrupted = 0;
    host_.UI().SetEcho(false);
    std::signal(SIGINT, OnInterrupt);
    Attach();
}

Console::~Console() {
    std::signal(SIGINT, SIG_DFL);
    host_.SetProgressHook(nullptr);
}

bool Console::Interrupted() { return interrupted != 0; }

void Console::Attach() {
    host_.SetProgressHook([this](int percent) { Progress(percent); });
}

void Console::Progress(int percent) {
    // The cancel is raised here, on the host's own thread, because the signal handler can only set
    // the flag.
    if (interrupted) host_.SetCancel(TRUE);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const auto& titles = host_.ProgressTitles();
    std::string title = titles.empty() ? std::string("Working") : ToUTF8(titles.back());
    if (terminal_) {
        // Integer division rounds down: 50% fills 15 of the 30 cells, and 33% fills 9 (990 / 100).
        int filled = percent * kBarWidth / 100;
        err_ << '\r' << title << " [" << std::string(std::size_t(filled), '#')
             << std::string(std::size_t(kBarWidth - filled), '.') << "] " << percent << "%" << std::flush;
        barDrawn_ = true;
    } else if (percent != lastPercent_) {
        err_ << title << ": " << percent << "%\n"; // read back by PlainProgressPercent
    }
    lastPercent_ = percent;
}

void Console::Flush() {
    if (barDrawn_) {
        err_ << '\n';
        barDrawn_ = false;
    }
    // Reset so that the first update after a Flush prints even when it repeats the last percent.
    lastPercent_ = -1;
    for (const UiEvent& e : host_.UI().Events()) {
        switch (e.kind) {
        case UiEvent::MessageBoxShown: {
            // The mask keeps the message box flags' icon bits, so any box with the error icon
            // counts, whatever its caption.
            bool error = e.caption == _M("Error") || (e.flags & 0xf0) == MB_ICONERROR;
            errorShown_ = errorShown_ || error;
            err_ << "[" << ToUTF8(e.caption) << "] " << ToUTF8(e.text) << '\n';
            break;
        }
        case UiEvent::DialogClosed: {
            bool error = e.caption == _M("Errors") || e.caption == _M("Error");
            errorShown_ = errorShown_ || error;
            err_ << "[dialog " << ToUTF8(e.caption) << "]\n";
            for (const auto& [id, text] : e.controls)
                if (!text.empty()) err_ << "  " << ToUTF8(text) << '\n';
            break;
        }
        case UiEvent::ShellExecuted:
            err_ << "[run] " << ToUTF8(e.caption) << ' ' << ToUTF8(e.text) << '\n';
            break;
        default:
            break;
        }
    }
    // Cleared so that each event is printed by one Flush only.
    host_.UI().ClearEvents();
    err_.flush();
}

// Reads back the line written by Progress off a terminal. For "Saving: 42%" the last non-digit
// before the '%' is the space at 7, the two characters before the digits are ": ", and the digits
// "42" give 42. "Saving: %" fails because no digit precedes the '%'.
int PlainProgressPercent(std::string_view line) {
    if (line.size() < 4 || line.back() != '%') return -1;
    std::size_t digits = line.find_last_not_of("0123456789", line.size() - 2);
    if (digits == std::string_view::npos || digits + 2 == line.size() || digits < 1 || line.substr(digits - 1, 2) != ": ")
        return -1;
    std::string_view number = line.substr(digits + 1, line.size() - digits - 2);
    // More than three digits cannot be a percent, and the check keeps the loop below from
    // overflowing.
    if (number.size() > 3) return -1;
    int percent = 0;
    for (char c : number) percent = percent * 10 + (c - '0');
    return percent <= 100 ? percent : -1;
}

} // namespace zyhost
