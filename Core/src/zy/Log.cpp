/*
 * Routes log messages from any thread to stderr and to per-name log files, and can raise alerts
 * through a hook. The free functions forward to one Logger in static storage. Its write builds a
 * Message and then takes one of three paths: it prints to stderr when no file is open, hands the
 * message to the outputs under outputsMutex_, or, in asynchronous mode, queues it for a writer
 * thread started on first use. Each Output filters by level bits and source, and can collapse
 * repeated texts into one count line. flush waits until the queue is drained and nothing is being
 * delivered; setOutput, closeOutputs and shutdown call it before touching the outputs.
 */
#include "zy/Log.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <list>
#include <mutex>
#include <new>
#include <semaphore>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "zy/LogFormat.h"
#include "zy/Settings.h"

namespace zy::log {

namespace {

// One open log file. Its path identifies it, so setOutput with the same name replaces it. levels
// is a bit mask tested against the message level with SCRIPT_OUTPUT removed.
struct Output {
    zy::string path;
    std::FILE* file = nullptr;
    unsigned levels = 0;
    zy::string source; // empty: every source
    unsigned flags = 0;
    // Repeat collapsing (COLLAPSE): the last text written and how often it came again since.
    bool hasLast = false;
    zy::string lastText;
    unsigned repeats = 0;
};

// The default alert hook. It returns false, so it never sets alertsIgnored_ and every later alert
// still shows.
bool printAlert(const char* caption, const char* text)
{
    std::fprintf(stderr, "*** %s *** %s\n", caption, text);
    std::fflush(stderr);
    return false;
}

const char* consoleColour(unsigned level)
{
    switch (level) {
    case ALERT: return "\033[35m";      // magenta
    case ERROR: return "\033[91m";      // bright red
    case WARNING: return "\033[93m";    // bright yellow
    case ERROR_ONCE: return "\033[95m"; // bright magenta
    case DEBUG: return "\033[37m";      // white
    default: return "\033[97m";         // bright white
    }
}

// levelName pads most names to seven characters; the alert caption drops that padding, so "INFO
// " becomes "INFO".
zy::string trimmedLevelName(unsigned level)
{
    zy::string name = levelName(level);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Trailing slashes go but a lone root stays. With logname "app", the directory "/logs//" gives
// "/logs/app.log", "/" gives "/app.log" and an empty directory gives "./app.log".
zy::string logFilePath(const char* logname)
{
    zy::string dir = directory();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.empty())
        dir = ".";
    return (dir == "/" ? zy::string() : dir) + "/" + logname + ".log";
}

zy::string utcNow()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    // gmtime_r fills the local parts rather than a shared buffer, which matters because writes
    // come from several threads.
    gmtime_r(&now, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%F %T", &parts);
    return buffer;
}

class Logger {
public:
    // Never destroyed, so that messages written while the process ends stay
    // safe; shutdown() closes the files and stops the writer thread. It lives
    // in static storage and holds no memory once shut down, so a library
    // holding this copy of the runtime leaves nothing behind when unloaded.
    static Logger& instance()
    {
        // The Logger is built on first use, thread-safely as a function-local static, and its
        // destructor never runs.
        alignas(Logger) static unsigned char storage[sizeof(Logger)];
        static Logger* logger = new (storage) Logger;
        return *logger;
    }

    void write(const char* source, unsigned level, const char* text)
    {
        const unsigned plainLevel = level & ~SCRIPT_OUTPUT;
        // The alert decision uses the level as passed, so alerts fire even when no file output is
        // open.
        const bool alert = (plainLevel & alertMask_.load()) && !alertsIgnored_.load();
        if (plainLevel == TRACE && !alert && !hasOutputs_.load())
            return; // the console never shows TRACE: skip building the message
        Message message = makeMessage(source, level, text);
        // Copied now because the message may be moved into the queue below.
        zy::string alertText = alert ? message.text : zy::string();

        if (!hasOutputs_.load()) {
            if (plainLevel != TRACE)
                writeConsole(message);
        } else if (async_.load()) {
            enqueue(std::move(message));
        } else {
            std::lock_guard lock(outputsMutex_);
            deliver(message);
        }
        // The hook runs last, with no logger lock held, after the message is written or queued.
        if (alert)
            showAlert(plainLevel, alertText);
    }

    bool setOutput(const char* logname, const char* source, unsigned levels, unsigned flags)
    {
        if (!logname || !*logname)
            return false;
        // flush must run before outputsMutex_ is taken. It waits for the writer thread, which
        // needs that mutex to deliver, and it may lock the mutex itself to report lost messages.
        flush();
        const zy::string path = logFilePath(logname);
        {
            std::lock_guard lock(outputsMutex_);
            for (auto it = outputs_.begin(); it != outputs_.end();) {
                if (it->path == path) {
                    closeOutput(*it);
                    it = outputs_.erase(it);
                } else {
                    ++it;
                }
            }
            // The previous log of this name is kept as "<name>.log.old". An output on the same
            // path was already closed above, so a failed fopen leaves that name with no output at
            // all.
            std::rename(path.c_str(), (path + ".old").c_str()); // no old file is fine
            std::FILE* file = std::fopen(path.c_str(), "we");
            if (!file) {
                updateOutputState();
                return false;
            }
            Output output;
            output.path = path;
            output.file = file;
            output.levels = levels;
            output.source = source ? source : "";
            // Cut to the same limit as message sources in makeMessage, so the equality test in
            // writeToOutputs still matches long source names.
            cutUtf8(output.source, kMaxSourceBytes);
            output.flags = flags;
            put(output, "=== Log opened UTC " + utcNow() + "\n");
            outputs_.push_back(std::move(output));
            updateOutputState();
        }
        // Changed after the lock is released because setAsynchronous(false) calls flush. With
        // neither flag the current mode stays.
        if (flags & ASYNC)
            setAsynchronous(true);
        else if (flags & IMMEDIATE)
            setAsynchronous(false);
        return true;
    }

    void closeOutputs()
    {
        flush();
        std::lock_guard lock(outputsMutex_);
        for (Output& output : outputs_)
            closeOutput(output);
        outputs_.clear();
        outputs_.shrink_to_fit();
        updateOutputState();
    }

    void setAsynchronous(bool async)
    {
        async_.store(async);
        if (!async)
            flush();
    }

    void flush()
    {
        unsigned lost = 0;
        {
            std::unique_lock lock(queueMutex_);
            // Waits until the writer has taken every queued message and finished delivering the
            // last one. With an empty queue and no delivery running, it returns at once.
            queueChanged_.wait(lock, [this] { return queue_.empty() && !writing_; });
            lost = std::exchange(lost_, 0);
        }
        if (lost) {
            std::lock_guard lock(outputsMutex_);
            reportLost(lost);
        }
    }

    void stopWriter()
    {
        {
            std::lock_guard lock(queueMutex_);
            if (!writer_.joinable())
                return;
            stopWriter_ = true;
        }
        // The extra permit wakes the writer. It still drains queued messages, one per permit, and
        // returns only when it wakes to an empty queue with the flag set.
        pending_.release();
        writer_.join();
    }

    void setAlertHook(AlertHook hook)
    {
        std::lock_guard lock(hookMutex_);
        // A null hook restores the stderr default rather than disabling alerts.
        alertHook_ = hook ? std::move(hook) : AlertHook(printAlert);
    }

    void setAlertMask(unsigned levels) { alertMask_.store(levels); }
    bool alertsSuppressed() const { return alertsIgnored_.load(); }

private:
    Logger() = default;

    Message makeMessage(const char* source, unsigned level, const char* text) const
    {
        Message message;
        message.source = source ? source : "<NULL>";
        cutUtf8(message.source, kMaxSourceBytes);
        message.level = level;
        message.text = text ? text : "<NULL>";
        cutUtf8(message.text, kMaxTextBytes);
        message.time = std::chrono::system_clock::now();
        // Seconds on the steady clock since the Logger was built; unlike the wall-clock stamp,
        // these do not jump when the system time changes.
        message.secondsSinceStart =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        return message;
    }

    void writeConsole(const Message& message)
    {
        zy::string line = formatLine(message, FULL);
        std::lock_guard lock(consoleMutex_);
        if (::isatty(STDERR_FILENO)) {
            line.pop_back(); // the colour ends before the line feed
            line = consoleColour(message.level & ~SCRIPT_OUTPUT) + line + "\033[0m\n";
        }
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }

    void showAlert(unsigned level, const zy::string& text)
    {
        AlertHook hook;
        {
            std::lock_guard lock(hookMutex_);
            // The hook is called outside hookMutex_, so a hook that logs or calls setAlertHook
            // cannot deadlock. Once it returns true, every later alert is suppressed.
            hook = alertHook_;
        }
        try {
            if (hook(trimmedLevelName(level).c_str(), text.c_str()))
                alertsIgnored_.store(true);
        } catch (...) {
            // A failing user interface must not take the caller down with it.
        }
    }

    // --- outputs (outputsMutex_ held) ---

    static void put(Output& output, const zy::string& line)
    {
        std::fwrite(line.data(), 1, line.size(), output.file);
        std::fflush(output.file);
    }

    // A line of the log about itself, at the time of `at` or now.
    Message logNotice(zy::string text, const Message* at) const
    {
        // With `at`, the notice carries that message's timestamps, so a repeat count is stamped at
        // the message that ended the run.
        Message notice = at ? *at : makeMessage(nullptr, 0, nullptr);
        notice.source = "LOG";
        notice.level = WARNING;
        notice.text = std::move(text);
        return notice;
    }

    void flushRepeats(Output& output, const Message* at) const
    {
        if (output.repeats == 0)
            return;
        char text[64];
        std::snprintf(text, sizeof text, "%u duplicate message(s) skipped.", output.repeats);
        output.repeats = 0;
        put(output, formatLine(logNotice(text, at), output.flags));
    }

    // Writes to the outputs, or to the console when they were closed since
    // the caller saw them open: a message racing closeOutputs is not lost.
    void deliver(const Message& message)
    {
        if (outputs_.empty()) {
            if ((message.level & ~SCRIPT_OUTPUT) != TRACE)
                writeConsole(message);
            return;
        }
        writeToOutputs(message);
    }

    void writeToOutputs(const Message& message)
    {
        const unsigned level = message.level & ~SCRIPT_OUTPUT;
        for (Output& output : outputs_) {
            if (!(output.levels & level))
                continue;
            // An empty source filter accepts every source; otherwise the source must match
            // exactly.
            if (!output.source.empty() && output.source != message.source)
                continue;
            if (output.flags & COLLAPSE) {
                // Only the text is compared, not level or source. Writing "A", "A", "A", "B" puts
                // A once, then "2 duplicate message(s) skipped.", then B.
                if (output.hasLast && output.lastText == message.text) {
                    ++output.repeats;
                    continue;
                }
                flushRepeats(output, &message);
                output.hasLast = true;
                output.lastText = message.text;
            }
            put(output, formatLine(message, output.flags));
        }
    }

    void reportLost(unsigned lost)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%u messages lost", lost);
        const Message notice = logNotice(text, nullptr);
        if (outputs_.empty())
            writeConsole(notice);
        for (Output& output : outputs_)
            put(output, formatLine(notice, output.flags));
    }

    void closeOutput(Output& output) const
    {
        // A pending repeat count is written before the closing line, stamped with the current
        // time.
        flushRepeats(output, nullptr);
        put(output, "=== Log closed.\n");
        std::fclose(output.file);
        output.file = nullptr;
    }

    void updateOutputState()
    {
        // One RELIABLE output is enough to make a full queue block writers instead of dropping
        // messages.
        bool reliable = false;
        for (const Output& output : outputs_)
            reliable = reliable || (output.flags & RELIABLE);
        reliable_.store(reliable);
        hasOutputs_.store(!outputs_.empty());
    }

    // --- asynchronous mode ---

    void enqueue(Message message)
    {
        {
            std::unique_lock lock(queueMutex_);
            // The writer starts lazily on the first queued message, and again after stopWriter has
            // joined it.
            if (!writer_.joinable()) {
                stopWriter_ = false;
                writer_ = std::thread([this] { writerLoop(); });
            }
            // Without a RELIABLE output the message is dropped and counted in lost_, which the
            // writer or flush reports later.
            if (queue_.size() >= kQueueCapacity) {
                if (!reliable_.load()) {
                    ++lost_;
                    return;
                }
                queueChanged_.wait(lock, [this] { return queue_.size() < kQueueCapacity; });
            }
            queue_.push_back(std::move(message));
        }
        // One permit per queued message. It is released after unlocking, so the woken writer does
        // not wait on queueMutex_.
        pending_.release();
    }

    void writerLoop()
    {
        for (;;) {
            pending_.acquire();
            std::unique_lock lock(queueMutex_);
            if (queue_.empty()) {
                if (stopWriter_)
                    return;
                continue;
            }
            Message message = std::move(queue_.front());
            queue_.pop_front();
            const unsigned lost = std::exchange(lost_, 0);
            // writing_ keeps flush waiting while this message is delivered outside queueMutex_,
            // even though the queue may already be empty.
            writing_ = true;
            lock.unlock();
            queueChanged_.notify_all(); // room for a waiting RELIABLE writer
            {
                // queueMutex_ was released first, so no thread holds both mutexes and enqueue is
                // not held up by slow file writes.
                std::lock_guard outputsLock(outputsMutex_);
                if (lost)
                    reportLost(lost);
                deliver(message);
            }
            lock.lock();
            writing_ = false;
            if (queue_.empty())
                queueChanged_.notify_all();
        }
    }

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    std::mutex consoleMutex_;

    // Guards outputs_ and each Output's file and repeat state. hasOutputs_ and reliable_ mirror it
    // for lock-free checks and are refreshed by updateOutputState.
    std::mutex outputsMutex_;
    std::vector<Output> outputs_;
    std::atomic<bool> hasOutputs_{false};
    std::atomic<bool> reliable_{false};

    std::atomic<bool> async_{false};
    std::mutex queueMutex_;
    std::condition_variable queueChanged_; // room made, or queue drained
    std::list<Message> queue_; // unlike a deque, holds no memory while empty
    std::counting_semaphore<> pending_{0};
    std::thread writer_;
    bool writing_ = false;
    bool stopWriter_ = false;
    unsigned lost_ = 0;

    std::mutex hookMutex_;
    AlertHook alertHook_ = printAlert;
    // Only ALERT raises the hook until setAlertMask changes the mask.
    std::atomic<unsigned> alertMask_{ALERT};
    std::atomic<bool> alertsIgnored_{false};
};

// Closes the files and stops the writer thread when the process (or the
// library holding this copy of the runtime) ends.
struct ShutdownAtExit {
    ~ShutdownAtExit() { shutdown(); }
} shutdownAtExit;

} // namespace

const char* levelName(unsigned level)
{
    // SCRIPT_OUTPUT is masked off, so script print output gets its plain level's name. ERROR_ONCE
    // is the one name longer than seven characters.
    switch (level & ~SCRIPT_OUTPUT) {
    case ALERT: return "ALERT  ";
    case ERROR: return "ERROR  ";
    case WARNING: return "WARNING";
    case ERROR_ONCE: return "ERROR_ONCE";
    case INFO: return "INFO   ";
    case DEBUG: return "DEBUG  ";
    case TRACE: return "TRACE  ";
    default: return "UNKNOWN";
    }
}

void write(const char* source, unsigned level, const char* text)
{
    Logger::instance().write(source, level, text);
}

void vwritef(const char* source, unsigned level, const char* format, va_list args)
{
    // A null format reaches makeMessage as null text and is logged as "<NULL>".
    if (!format) {
        write(source, level, nullptr);
        return;
    }
    char buffer[kMaxTextBytes];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    write(source, level, buffer);
}

void writef(const char* source, unsigned level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vwritef(source, level, format, args);
    va_end(args);
}

bool setOutput(const char* logname, const char* source, unsigned levels, unsigned flags)
{
    return Logger::instance().setOutput(logname, source, levels, flags);
}

void closeOutputs() { Logger::instance().closeOutputs(); }

void setAsynchronous(bool async) { Logger::instance().setAsynchronous(async); }

void flush() { Logger::instance().flush(); }

zy::string directory() { return settings::logDirectory(); }

void setDirectory(const zy::string& path) { settings::setLogDirectory(path); }

void setAlertHook(AlertHook hook) { Logger::instance().setAlertHook(std::move(hook)); }

void setAlertMask(unsigned levels) { Logger::instance().setAlertMask(levels); }

bool alertsSuppressed() { return Logger::instance().alertsSuppressed(); }

void shutdown()
{
    Logger& logger = Logger::instance();
    // Switching to synchronous drains the queue, so the writer then stops with nothing left.
    // Closing the outputs last sends any later messages to the console.
    logger.setAsynchronous(false);
    logger.stopWriter();
    logger.closeOutputs();
}

} // namespace zy::log
