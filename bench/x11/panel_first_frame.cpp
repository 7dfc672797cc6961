// Times the panel from the X server's side: starts programs, presses each one's shortcut
// through XTest with a selection in another window, and watches the server for the
// MapNotify of the program's new top-level window and its first DAMAGE report.
// Run it through bench/panel_first_frame.sh (Xvfb + openbox), never as a test.
//
//   panel_first_frame [--starts N] [--openings N]
//       --subject LABEL KEY READY [VAR=VALUE...] -- program args...   (one or more)
//
// Each subject is a program with its own Ctrl+Alt+KEY shortcut (a letter), the text it
// writes on standard error once it is ready, and variables added to its environment.
// The subjects take turns, so that a slower or busier moment of the machine falls on
// all of them alike. Cold: the first opening after a start (a new process for each
// start). Warm: later openings in one process per subject (all running side by side),
// each closed by its shortcut again (UnmapNotify) before the next subject's opening.
// Memory: VmRSS five seconds after the program said it is ready (its start-up work done),
// and its growth from the first warm opening to the last. Start to ready: from the start
// of the process to its ready line. On any failure every program started is ended.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A failure ends the run through the stack, so that every started program is ended by
// its owner on the way out (one left running would keep its shortcut grabbed).
struct Failure
{
    std::string why;
};

[[noreturn]] void fail(const std::string &why)
{
    throw Failure{why};
}

// One X connection that sees every window made on the screen from its start on: each new
// top-level window (a child of the root before any reparenting) gets a damage object and
// its structure events.
class Server
{
public:
    Server()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("no X server");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE");
        m_damageEvent = damage->first_event;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_symbols = xcb_key_symbols_alloc(m_connection);
        xcb_flush(m_connection);
    }
    ~Server()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    struct Event
    {
        enum Kind { map, unmap, damage } kind;
        xcb_window_t window;
        Clock::time_point at;
    };

    // Waits up to `timeoutMs` for the next map, unmap or damage of a tracked window.
    std::optional<Event> next(int timeoutMs)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point at = Clock::now();
                std::optional<Event> seen = handle(event, at);
                free(event);
                if (seen)
                    return seen;
            }
            if (xcb_connection_has_error(m_connection))
                fail("lost the X server");
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            if (left <= 0)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, std::min(left, 50));
        }
    }

    // The process that made a window (_NET_WM_PID), 0 when it does not say.
    pid_t ownerOf(xcb_window_t window)
    {
        const xcb_atom_t atom = internAtom("_NET_WM_PID");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    // Presses and releases Ctrl+Alt+`key` through XTest; the time the key went down.
    // (The MapNotify of a window found mapped as it was made may still follow: `open`
    // takes the first of the two.)
    Clock::time_point pressShortcut(xcb_keysym_t key)
    {
        const xcb_keycode_t control = keycode(XK_Control_L);
        const xcb_keycode_t alt = keycode(XK_Alt_L);
        const xcb_keycode_t letter = keycode(key);
        fake(XCB_KEY_PRESS, control);
        fake(XCB_KEY_PRESS, alt);
        xcb_aux_sync();
        const Clock::time_point at = Clock::now();
        fake(XCB_KEY_PRESS, letter);
        xcb_flush(m_connection);
        fake(XCB_KEY_RELEASE, letter);
        fake(XCB_KEY_RELEASE, alt);
        fake(XCB_KEY_RELEASE, control);
        xcb_flush(m_connection);
        return at;
    }

private:
    std::optional<Event> handle(xcb_generic_event_t *event, Clock::time_point at)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == m_root && !created->override_redirect && track(created->window))
                return Event{Event::map, created->window, at};
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (mapped->event == mapped->window && m_damage.count(mapped->window))
                return Event{Event::map, mapped->window, at};
        } else if (type == XCB_UNMAP_NOTIFY) {
            const auto *unmapped = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
            if (unmapped->event == unmapped->window && m_damage.count(unmapped->window))
                return Event{Event::unmap, unmapped->window, at};
        } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            // Empties the damage so that the next drawing reports again.
            xcb_damage_subtract(m_connection, damaged->damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_connection);
            return Event{Event::damage, damaged->drawable, at};
        }
        return std::nullopt;
    }

    // Watches a new window; true when it turns out to be mapped already. A window mapped
    // at once after it was made can map before this client's request to hear of it
    // reaches the server: its MapNotify then never comes, and the time it is found mapped
    // here stands for the time it mapped (a little late, never early).
    bool track(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        m_damage[window] = damage;
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        free(attributes);
        return mapped;
    }

    xcb_atom_t internAtom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    xcb_keycode_t keycode(xcb_keysym_t symbol)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        if (!codes || codes[0] == XCB_NO_SYMBOL)
            fail("no keycode for a shortcut key");
        const xcb_keycode_t code = codes[0];
        free(codes);
        return code;
    }

    void fake(uint8_t type, xcb_keycode_t code)
    {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    void xcb_aux_sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_damageEvent = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damage;
};

// A started program with its standard error on a pipe.
class Program
{
public:
    Program(const std::vector<std::string> &command, const std::vector<std::string> &addedEnvironment)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            fail("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::vector<char *> argv;
        for (const std::string &part : command)
            argv.push_back(const_cast<char *>(part.c_str()));
        argv.push_back(nullptr);
        // The added variables replace any of the same name.
        std::vector<std::string> names;
        for (const std::string &assignment : addedEnvironment)
            names.push_back(assignment.substr(0, assignment.find('=') + 1));
        std::vector<char *> envp;
        for (char **variable = environ; *variable; ++variable) {
            const std::string entry = *variable;
            if (std::none_of(names.cbegin(), names.cend(), [&](const std::string &name) { return entry.rfind(name, 0) == 0; }))
                envp.push_back(*variable);
        }
        for (const std::string &assignment : addedEnvironment)
            envp.push_back(const_cast<char *>(assignment.c_str()));
        envp.push_back(nullptr);
        started = Clock::now();
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            fail("cannot start " + command.front());
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        m_err = pipeEnds[0];
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;
    ~Program()
    {
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(50000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(m_err);
    }

    // Reads standard error until a line holds `text`; false after `timeoutMs`.
    bool waitForLine(const std::string &text, int timeoutMs)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            size_t end;
            while ((end = m_buffer.find('\n')) != std::string::npos) {
                const std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                echo(line);
                if (line.find(text) != std::string::npos)
                    return true;
            }
            pollfd fd{m_err, POLLIN, 0};
            if (poll(&fd, 1, 50) > 0) {
                char chunk[4096];
                const ssize_t got = read(m_err, chunk, sizeof chunk);
                if (got <= 0)
                    return false;
                m_buffer.append(chunk, size_t(got));
            }
        }
        return false;
    }
    // Drops what the program wrote so far (so that its pipe never fills).
    void drain()
    {
        pollfd fd{m_err, POLLIN, 0};
        char chunk[4096];
        ssize_t got;
        while (poll(&fd, 1, 0) > 0 && (got = read(m_err, chunk, sizeof chunk)) > 0)
            m_buffer.append(chunk, size_t(got));
        size_t end;
        while ((end = m_buffer.find('\n')) != std::string::npos) {
            echo(m_buffer.substr(0, end));
            m_buffer.erase(0, end + 1);
        }
    }

    double residentMB() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atof(line.c_str() + 6) / 1024;
        }
        return 0;
    }

    pid_t pid = 0;
    Clock::time_point started;

private:
    // PANEL_BENCH_ECHO=1 passes the program's lines on, with the time since its start.
    void echo(const std::string &line) const
    {
        static const bool enabled = std::getenv("PANEL_BENCH_ECHO") != nullptr;
        if (enabled)
            std::fprintf(stderr, "[%8.1f] %s\n", msSince(started), line.c_str());
    }

    int m_err = -1;
    std::string m_buffer;
};

struct Opening
{
    xcb_window_t window = XCB_NONE;
    double mapped = 0;
    double firstFrame = 0;
};

// Presses the shortcut and waits for a window of `program` to map and then draw.
std::optional<Opening> open(Server &server, Program &program, xcb_keysym_t key, std::set<xcb_window_t> &own)
{
    const Clock::time_point pressed = server.pressShortcut(key);
    std::optional<Opening> result;
    xcb_window_t window = XCB_NONE;
    while (const std::optional<Server::Event> event = server.next(10000)) {
        if (event->kind == Server::Event::map && window == XCB_NONE) {
            if (!own.count(event->window) && server.ownerOf(event->window) != program.pid)
                continue;
            own.insert(event->window);
            window = event->window;
            result = Opening{window, std::chrono::duration<double, std::milli>(event->at - pressed).count(), 0};
        } else if (event->kind == Server::Event::damage && window != XCB_NONE && event->window == window) {
            result->firstFrame = std::chrono::duration<double, std::milli>(event->at - pressed).count();
            return result;
        }
    }
    return std::nullopt;
}

// Presses the shortcut again and waits for the window to unmap.
bool closeAgain(Server &server, xcb_keysym_t key, xcb_window_t window)
{
    server.pressShortcut(key);
    while (const std::optional<Server::Event> event = server.next(10000)) {
        if (event->kind == Server::Event::unmap && event->window == window)
            return true;
    }
    return false;
}

// Lets whatever the program draws after its first frame arrive and go.
void settle(Server &server, int ms)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until)
        server.next(int(std::max(1.0, -msSince(until))));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool startReady(Program &program, const std::string &ready, double &readyMs)
{
    if (!program.waitForLine(ready, 30000))
        return false;
    readyMs = msSince(program.started);
    return true;
}

// One program under measurement and what was measured of it.
struct Subject
{
    std::string label;
    xcb_keysym_t key = XK_y;
    std::string ready;
    std::vector<std::string> environment;
    std::vector<std::string> command;

    std::vector<double> coldMapped, coldFrame, readyTimes, rssStart, warmMapped, warmFrame;
    double rssFirst = 0;
    double rssAfter = 0;

    std::unique_ptr<Program> start() const { return std::make_unique<Program>(command, environment); }
};

std::vector<Subject> parse(int argc, char **argv, int &starts, int &openings)
{
    std::vector<Subject> subjects;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--starts" && i + 1 < argc) {
            starts = std::atoi(argv[++i]);
        } else if (arg == "--openings" && i + 1 < argc) {
            openings = std::atoi(argv[++i]);
        } else if (arg == "--subject" && i + 3 < argc) {
            Subject subject;
            subject.label = argv[++i];
            const std::string key = argv[++i];
            if (key.size() != 1 || key[0] < 'a' || key[0] > 'z')
                fail("a subject's key is one letter from a to z");
            subject.key = xcb_keysym_t(XK_a + (key[0] - 'a'));
            subject.ready = argv[++i];
            while (++i < argc && std::string(argv[i]) != "--")
                subject.environment.emplace_back(argv[i]);
            while (++i < argc && std::string(argv[i]) != "--subject")
                subject.command.emplace_back(argv[i]);
            --i;
            if (subject.command.empty())
                fail(subject.label + " has no program");
            subjects.push_back(std::move(subject));
        } else {
            fail("unknown argument " + arg);
        }
    }
    if (subjects.empty())
        fail("usage: panel_first_frame [--starts N] [--openings N] --subject LABEL KEY READY [VAR=VALUE...] -- "
             "program args... [--subject ...]");
    return subjects;
}

// The order of the subjects in round `round`: each goes first in turn.
std::vector<Subject *> turn(std::vector<Subject> &subjects, int round)
{
    std::vector<Subject *> order;
    for (size_t i = 0; i < subjects.size(); ++i)
        order.push_back(&subjects[(i + size_t(round)) % subjects.size()]);
    return order;
}

void measure(std::vector<Subject> &subjects, int starts, int openings)
{
    Server server;
    for (int start = 0; start < starts; ++start) {
        for (Subject *subject : turn(subjects, start)) {
            const std::unique_ptr<Program> program = subject->start();
            std::set<xcb_window_t> own;
            double readyMs = 0;
            if (!startReady(*program, subject->ready, readyMs))
                fail(subject->label + " did not say it is ready");
            subject->readyTimes.push_back(readyMs);
            settle(server, 5000);
            program->drain();
            subject->rssStart.push_back(program->residentMB());
            const std::optional<Opening> cold = open(server, *program, subject->key, own);
            if (!cold)
                fail(subject->label + ": no window mapped and drew after the shortcut");
            subject->coldMapped.push_back(cold->mapped);
            subject->coldFrame.push_back(cold->firstFrame);
            settle(server, 300);
        }
    }

    // Warm: every subject runs, each on its own shortcut; their openings alternate.
    std::vector<std::unique_ptr<Program>> programs;
    std::vector<std::set<xcb_window_t>> own(subjects.size());
    for (Subject &subject : subjects) {
        programs.push_back(subject.start());
        double readyMs = 0;
        if (!startReady(*programs.back(), subject.ready, readyMs))
            fail(subject.label + " did not say it is ready");
    }
    settle(server, 1000);
    for (int opening = 0; opening <= openings; ++opening) {
        for (Subject *subject : turn(subjects, opening)) {
            const size_t index = size_t(subject - subjects.data());
            Program &program = *programs[index];
            const std::optional<Opening> result = open(server, program, subject->key, own[index]);
            if (!result)
                fail(subject->label + ": no window mapped and drew after the shortcut");
            settle(server, 250);
            for (const std::unique_ptr<Program> &each : programs)
                each->drain();
            if (opening == 0) {
                subject->rssFirst = program.residentMB();
            } else {
                subject->warmMapped.push_back(result->mapped);
                subject->warmFrame.push_back(result->firstFrame);
            }
            if (!closeAgain(server, subject->key, result->window))
                fail(subject->label + ": the shortcut did not close the window again");
            settle(server, 100);
        }
    }
    settle(server, 1000);
    for (size_t i = 0; i < subjects.size(); ++i)
        subjects[i].rssAfter = programs[i]->residentMB();
}

void report(const std::vector<Subject> &subjects, int starts, int openings)
{
    for (const Subject &s : subjects) {
        std::printf("%-14s cold mapped %7.1f ms  cold first frame %7.1f ms  (median of %d starts)\n", s.label.c_str(),
                    median(s.coldMapped), median(s.coldFrame), starts);
        std::printf("%-14s warm mapped %7.1f ms  warm first frame %7.1f ms  (median of %d openings)\n",
                    s.label.c_str(), median(s.warmMapped), median(s.warmFrame), openings);
        std::printf("%-14s start to ready %7.1f ms  RSS after start %6.1f MB  growth over %d openings %+6.1f MB\n",
                    s.label.c_str(), median(s.readyTimes), median(s.rssStart), openings, s.rssAfter - s.rssFirst);
    }
    // The last subject against each of the others, in this one run.
    const Subject &last = subjects.back();
    for (size_t i = 0; i + 1 < subjects.size(); ++i) {
        const Subject &floor = subjects[i];
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%s / %s: cold first frame %.2fx  warm first frame %.2fx  RSS after start %.2fx\n",
                    last.label.c_str(), floor.label.c_str(), ratio(median(last.coldFrame), median(floor.coldFrame)),
                    ratio(median(last.warmFrame), median(floor.warmFrame)),
                    ratio(median(last.rssStart), median(floor.rssStart)));
    }
    for (const Subject &s : subjects)
        std::printf("RESULT %s %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", s.label.c_str(), median(s.coldMapped),
                    median(s.coldFrame), median(s.warmMapped), median(s.warmFrame), median(s.readyTimes),
                    median(s.rssStart), s.rssAfter - s.rssFirst);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        int starts = 5;
        int openings = 100;
        std::vector<Subject> subjects = parse(argc, argv, starts, openings);
        measure(subjects, starts, openings);
        report(subjects, starts, openings);
        return 0;
    } catch (const Failure &failure) {
        // Every program started has been ended by now.
        std::fprintf(stderr, "panel_first_frame: %s\n", failure.why.c_str());
        return 1;
    }
}
